// Runtime frame costs: a frame over N ticking components against a bare loop
// of the same virtual call (ratio measured side by side in each iteration),
// routine resumption per waiting routine, and heap allocations per
// steady-state frame with routines and timers running.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench_targets.h"
#include "host/testing/alloc_counter.h"
#include "host/world.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::BareBase;
using bench::Spin;

void BM_FrameVsBareLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    host::World world;
    for (int i = 0; i < n; ++i) world.CreateObject("o")->AddComponent<Spin>();
    std::vector<std::unique_ptr<BareBase>> bare;
    for (int i = 0; i < n; ++i) bare.push_back(bench::MakeBare());
    world.Step(1.0 / 60);  // first frame: starts
    double worldNs = 0, bareNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        world.Step(1.0 / 60);
        const auto t1 = Clock::now();
        for (auto& b : bare) b->Tick();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        worldNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["world_ns"] = worldNs / iters;
    state.counters["bare_ns"] = bareNs / iters;
    state.counters["ratio"] = bareNs > 0 ? worldNs / bareNs : 0;
}
BENCHMARK(BM_FrameVsBareLoop)->Arg(100)->Arg(1000)->Arg(10000);

host::Routine EveryFrame() {
    while (true) co_await host::NextFrame();
}
host::Routine Sleeper() {
    while (true) co_await host::WaitSeconds(1000);
}

// Cost per routine per frame, for routines resumed every frame and for
// routines whose wait is not due.
void BM_RoutineResume(benchmark::State& state) {
    const bool due = state.range(0) != 0;
    constexpr int kRoutines = 1000;
    host::World world;
    auto* owner = world.CreateObject("runner")->AddComponent<Spin>();
    for (int i = 0; i < kRoutines; ++i) owner->StartRoutine(due ? EveryFrame() : Sleeper());
    world.Step(1.0 / 60);
    for (auto _ : state) world.Step(1.0 / 60);
    state.counters["ns_per_routine"] = benchmark::Counter(
        static_cast<double>(kRoutines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(due ? "resumed every frame" : "waiting, not due");
}
BENCHMARK(BM_RoutineResume)->Arg(1)->Arg(0);

void BM_SteadyStateAllocations(benchmark::State& state) {
    host::World world;
    for (int i = 0; i < 200; ++i) {
        auto* c = world.CreateObject("o")->AddComponent<Spin>();
        c->StartRoutine(EveryFrame());
        c->StartRoutine(Sleeper());
        host::TimerOptions t;
        t.duration = 0.5f;
        t.loop = true;
        t.onComplete = [c] { c->acc += 1; };
        t.onUpdate = [c](float) { c->acc += 1; };
        world.StartTimer(c, std::move(t));
    }
    for (int i = 0; i < 120; ++i) world.Step(1.0 / 60);
    host::testing::AllocationCounter count;
    std::size_t frames = 0;
    for (auto _ : state) {
        world.Step(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(count.Allocations()) / static_cast<double>(frames);
}
BENCHMARK(BM_SteadyStateAllocations);

}  // namespace

BENCHMARK_MAIN();
