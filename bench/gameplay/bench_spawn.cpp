// A frame with a full belt: 64 shipped piece templates (animator, renderers,
// striking box and rail, ObjectControl) hanging on "ConveyorEnity" while the
// carrier is translated, with "Limit" and a parked hammer in the scene so the
// overlap detection sees what a level run has, the pieces 0.6 apart in one
// row as play places them (none stacked on another); against a bare loop that
// only writes as many positions and runs no world step (its name says so; a
// floor, not a like-for-like peer), ratio measured side by side, and heap
// allocations per warm frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "framework/pool.h"
#include "gameplay/object_control.h"
#include "gameplay/piece.h"
#include "host/core/world.h"
#include "host/systems/collider.h"
#include "host/testing/alloc_counter.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kNames[] = {"apple",     "orange",     "strawberry", "lemon", "grape", "kiwi",
                              "pineapple", "watermelon", "muban",      "rock",  "bomb"};

void BM_FullBeltFrameVsBarePositionWritesNoWorldStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    fw::PoolManager::ResetForTests();
    host::World world;
    host::SceneObject* carrier = world.CreateObject("ConveyorEnity");
    host::SceneObject* limit = world.CreateObject("Limit");
    limit->SetPosition({-3.4f, -0.7f, 0});
    limit->AddComponent<host::BoxCollider>()->SetSize({0.2f, 2, 2});
    host::SceneObject* hammer = world.CreateObject("Hammer");
    hammer->SetPosition({0, 0.5f, 0});
    auto* head = hammer->AddComponent<host::BoxCollider>();
    head->SetCenter({0, -0.35f, 0});
    head->SetSize({0.5f, 0.3f, 1});
    for (int i = 0; i < n; ++i) {
        host::SceneObject* p = fw::PoolManager::GetInstance().GetFruitObject(kNames[i % 11]);
        if (p == nullptr) {
            state.SkipWithError("piece templates not found under the asset root");
            return;
        }
        gameplay::piece::BaseOf(*p)->AddComponent<gameplay::ObjectControl>();
        // On the belt to the right of "Limit", 0.6 apart in one row (most off
        // screen, as in play; none stacked on another, which play never does).
        p->SetPosition({-2.5f + 0.6f * static_cast<float>(i), -0.88f, 0});
        p->SetParent(carrier, true);
    }
    std::vector<host::SceneObject*> bare;
    for (int i = 0; i < n; ++i) bare.push_back(world.CreateObject("Bare"));
    world.Step(1.0 / 60);

    float x = 0;
    double frameNs = 0, bareNs = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        // The belt moves 1.5 units per second and snaps back before the
        // pieces reach "Limit", so the belt stays full.
        x -= 1.5f / 60;
        if (x < -0.8f) x = 0;
        const std::size_t before = host::testing::ThreadAllocations();
        const auto t0 = Clock::now();
        carrier->SetLocalPosition({x, 0, 0});
        world.Step(1.0 / 60);
        const auto t1 = Clock::now();
        allocations += host::testing::ThreadAllocations() - before;
        for (std::size_t i = 0; i < bare.size(); ++i) {
            bare[i]->SetLocalPosition({x + 0.6f * static_cast<float>(i), -0.88f, 0});
        }
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        frameNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["frame_ns"] = frameNs / iters;
    state.counters["bare_ns"] = bareNs / iters;
    state.counters["ratio"] = bareNs > 0 ? frameNs / bareNs : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iters;
    benchmark::DoNotOptimize(bare.front()->LocalPosition());
    fw::PoolManager::ResetForTests();
}
BENCHMARK(BM_FullBeltFrameVsBarePositionWritesNoWorldStep)->Arg(64)->Arg(128);

}  // namespace
