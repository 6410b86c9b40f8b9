// Animator stepping: 1 000 animators, each playing a looping 3-key position
// clip on one child, per frame; against a bare loop that samples the same
// keys and writes the same poses with no world step (its name says so),
// ratio measured side by side, and heap
// allocations per warm frame (expected 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "host/anim/animator.h"
#include "host/core/world.h"
#include "host/testing/alloc_counter.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* kThreeKeys = R"({"states": [{"name": "s", "length": 1, "loop": true, "tracks": [{"path": "Arm",
  "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 2, 0]}, {"time": 1, "value": [0, 0, 0]}]}]}]})";

void BM_AnimatorsVsBareSamplingNoWorldStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto controller =
        std::make_shared<const host::AnimationController>(host::ParseAnimationController(kThreeKeys, "bench"));
    host::World world;
    std::vector<host::SceneObject*> arms;
    for (int i = 0; i < n; ++i) {
        host::SceneObject* o = world.CreateObject("Rig");
        arms.push_back(world.CreateObject("Arm", o));
        o->AddComponent<host::Animator>()->SetController(controller);
    }
    // The bare loop: the same track sampled for the same objects, no component.
    const host::AnimTrack& track = controller->states[0].tracks[0];
    std::vector<host::SceneObject*> bareArms;
    for (int i = 0; i < n; ++i) bareArms.push_back(world.CreateObject("Bare"));
    world.Step(1.0 / 60);
    double t = 0, worldNs = 0, bareNs = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = host::testing::ThreadAllocations();
        const auto t0 = Clock::now();
        world.Step(1.0 / 60);
        const auto t1 = Clock::now();
        allocations += host::testing::ThreadAllocations() - before;
        t += 1.0 / 60;
        if (t >= 1) t -= 1;
        for (host::SceneObject* o : bareArms) o->SetLocalPosition(track.SampleVec(static_cast<float>(t)));
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        worldNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["frame_ns"] = worldNs / iters;
    state.counters["bare_ns"] = bareNs / iters;
    state.counters["ratio"] = bareNs > 0 ? worldNs / bareNs : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iters;
    benchmark::DoNotOptimize(arms.front()->LocalPosition());
}
BENCHMARK(BM_AnimatorsVsBareSamplingNoWorldStep)->Arg(1000);

// Parked (inactive) animators cost no animator work per frame: 1 000 live
// animators plus 10 000 parked objects carrying an animator (1) or a plain
// component of the same size (0), so the world's own per-component cost (its
// tick list walks every created component) is the same in both.
struct Plain : host::Component {
    char pad[sizeof(host::Animator) - sizeof(host::Component)] = {};
};

void BM_ParkedAnimators(benchmark::State& state) {
    const bool animators = state.range(0) != 0;
    auto controller =
        std::make_shared<const host::AnimationController>(host::ParseAnimationController(kThreeKeys, "bench"));
    host::World world;
    for (int i = 0; i < 1000; ++i) {
        host::SceneObject* o = world.CreateObject("Rig");
        world.CreateObject("Arm", o);
        o->AddComponent<host::Animator>()->SetController(controller);
    }
    for (int i = 0; i < 10000; ++i) {
        host::SceneObject* o = world.CreateObject("Parked");
        world.CreateObject("Arm", o);
        if (animators) {
            o->AddComponent<host::Animator>()->SetController(controller);
        } else {
            o->AddComponent<Plain>();
        }
        o->SetActive(false);
    }
    world.Step(1.0 / 60);
    for (auto _ : state) world.Step(1.0 / 60);
}
BENCHMARK(BM_ParkedAnimators)->Arg(0)->Arg(1);

}  // namespace
