// Runtime frame costs: a frame over N ticking components against a bare loop
// of the same virtual call with no world step (its name says so; ratio
// measured side by side in batches, no clock
// read inside the timed loop),
// routine resumption per waiting routine, and heap allocations per
// steady-state frame with routines and timers running.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "bench_targets.h"
#include "host/core/world.h"
#include "host/testing/alloc_counter.h"

namespace {

using bench::BareBase;
using bench::Spin;

// This thread's CPU time: on a shared machine, wall time also counts the
// other processes' share of the core.
double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// CPU nanoseconds per call of `run`, over a batch timed as a whole.
template <typename F>
double BatchNs(int frames, F&& run) {
    const double t0 = ThreadCpuNs();
    for (int i = 0; i < frames; ++i) run();
    return (ThreadCpuNs() - t0) / frames;
}

// The timed loop steps the world and nothing else, so the benchmark's time is
// one frame. The ratio comes from batches of world frames and bare loops run
// alternately after it (warm), the clock read once per batch; the counters
// are CPU time per frame.
void BM_FrameVsBareVirtualCallsNoWorldStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    host::World world;
    for (int i = 0; i < n; ++i) world.CreateObject("o")->AddComponent<Spin>();
    std::vector<std::unique_ptr<BareBase>> bare;
    for (int i = 0; i < n; ++i) bare.push_back(bench::MakeBare());
    world.Step(1.0 / 60);  // first frame: starts
    const auto stepWorld = [&] { world.Step(1.0 / 60); };
    const auto tickBare = [&] {
        for (auto& b : bare) b->Tick();
        benchmark::ClobberMemory();
    };
    const int batch = std::max(1, 200000 / std::max(n, 1));
    for (auto _ : state) {
        world.Step(1.0 / 60);
    }
    double worldNs = 0, bareNs = 0;
    for (int round = 0; round < 6; ++round) {
        worldNs += BatchNs(batch, stepWorld);
        bareNs += BatchNs(batch, tickBare);
    }
    state.counters["world_ns"] = worldNs / 6;
    state.counters["bare_ns"] = bareNs / 6;
    state.counters["ratio"] = bareNs > 0 ? worldNs / bareNs : 0;
}
BENCHMARK(BM_FrameVsBareVirtualCallsNoWorldStep)->Arg(100)->Arg(1000)->Arg(10000);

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
