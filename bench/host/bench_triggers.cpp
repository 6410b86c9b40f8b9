// Trigger detection costs on a belt-like layout: N volumes in a row on a
// carrier that moves along x, a static hammer and a static limit; a piece
// that reaches the limit is parked and put back at the end of the row, as
// the pool does. Each iteration times one world frame and, side by side on
// the same volumes, the all-pairs pass the runtime used before the broad
// phase (kept here as the baseline), and reports both and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/world.h"
#include "host/systems/collider.h"
#include "host/testing/alloc_counter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kSpacing = 0.8f;
constexpr float kStep = 0.05f;  // carrier travel per frame

// Parks its piece on reaching "Limit" and puts it back behind the last one.
struct BeltPiece : host::Component {
    float* tail = nullptr;
    int crushes = 0;
    void OnTriggerEnter(host::BoxCollider& other) override {
        if (other.Object().Name() == "Hammer") {
            ++crushes;
        } else if (other.Object().Name() == "Limit") {
            host::SceneObject* piece = Object().Parent();
            piece->SetActive(false);
            *tail += kSpacing;
            piece->SetLocalPosition({*tail, 0, 0});
            piece->SetActive(true);
        }
    }
};

struct Belt {
    host::World world;
    host::SceneObject* carrier = nullptr;
    std::vector<host::BoxCollider*> volumes;
    float tail = 0;

    explicit Belt(int n) {
        carrier = world.CreateObject("ConveyorEnity");
        for (int i = 0; i < n; ++i) {
            host::SceneObject* piece = world.CreateObject("apple", carrier);
            piece->SetLocalPosition({1.0f + kSpacing * static_cast<float>(i), 0, 0});
            host::SceneObject* base = world.CreateObject("apple_base", piece);
            auto* box = base->AddComponent<host::BoxCollider>();
            box->SetSize({0.5f, 0.5f, 1});
            base->AddComponent<BeltPiece>()->tail = &tail;
            volumes.push_back(box);
        }
        tail = 1.0f + kSpacing * static_cast<float>(n - 1);
        host::SceneObject* hammer = world.CreateObject("Hammer");
        hammer->SetPosition({2, 0.2f, 0});
        volumes.push_back(hammer->AddComponent<host::BoxCollider>());
        host::SceneObject* limit = world.CreateObject("Limit");
        limit->SetPosition({-1, 0, 0});
        auto* limitBox = limit->AddComponent<host::BoxCollider>();
        limitBox->SetSize({0.2f, 4, 4});
        volumes.push_back(limitBox);
    }
    void Frame() {
        carrier->SetLocalPosition(carrier->LocalPosition() - host::Vec3{kStep, 0, 0});
        world.Step(1.0 / 60);
    }
};

// The former detection: every pair of live volumes, bounds from two corners.
struct AllPairsBaseline {
    struct Box {
        std::size_t index;
        const host::SceneObject* object;
        host::Vec3 lo, hi;
    };
    std::vector<Box> boxes;
    std::vector<std::pair<std::size_t, std::size_t>> now, before, entered;

    void Run(const std::vector<host::BoxCollider*>& volumes) {
        boxes.clear();
        for (std::size_t i = 0; i < volumes.size(); ++i) {
            const host::BoxCollider* c = volumes[i];
            if (!c->IsActiveAndEnabled() || !c->HasVolume()) continue;
            const host::Vec3 a = c->Object().TransformPoint(c->center - c->size * 0.5f);
            const host::Vec3 b = c->Object().TransformPoint(c->center + c->size * 0.5f);
            boxes.push_back({i,
                             &c->Object(),
                             {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                             {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}});
        }
        now.clear();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& x = boxes[i];
                const Box& y = boxes[j];
                if (x.object == y.object) continue;
                if (x.hi.x <= y.lo.x || y.hi.x <= x.lo.x || x.hi.y <= y.lo.y || y.hi.y <= x.lo.y || x.hi.z <= y.lo.z ||
                    y.hi.z <= x.lo.z) {
                    continue;
                }
                now.emplace_back(x.index, y.index);
            }
        }
        std::sort(now.begin(), now.end());
        entered.clear();
        for (const auto& k : now) {
            if (!std::binary_search(before.begin(), before.end(), k)) entered.push_back(k);
        }
        std::swap(now, before);
        benchmark::DoNotOptimize(entered.data());
    }
};

void BM_TriggersBelt(benchmark::State& state) {
    Belt belt(static_cast<int>(state.range(0)));
    AllPairsBaseline baseline;
    for (int i = 0; i < 120; ++i) {
        belt.Frame();
        baseline.Run(belt.volumes);
    }
    double frameNs = 0, baselineNs = 0;
    host::testing::AllocationCounter count;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        count.Reset();
        belt.Frame();
        allocations += count.Allocations();
        const auto t1 = Clock::now();
        baseline.Run(belt.volumes);
        const auto t2 = Clock::now();
        frameNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        baselineNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["frame_ns"] = frameNs / iters;
    state.counters["all_pairs_ns"] = baselineNs / iters;
    state.counters["all_pairs/frame"] = frameNs > 0 ? baselineNs / frameNs : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iters;
}
BENCHMARK(BM_TriggersBelt)->Arg(60)->Arg(240)->Arg(960)->Arg(3840)->Unit(benchmark::kMicrosecond);

}  // namespace
