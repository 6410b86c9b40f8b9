// What idle work costs a frame: components that do not tick (disabled, or on
// an inactive object) and routines and timers that wait for a later time,
// each measured against a frame of an empty world in the same iteration. The
// frames are stepped in batches and the clock is read around each batch only.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench_targets.h"
#include "host/core/world.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Spin;

constexpr double kDt = 1.0 / 60;
constexpr int kBatch = 32;

double StepBatch(host::World& world) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) world.Step(kDt);
    const auto t1 = Clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch;
}

host::Routine Sleeper() {
    while (true) co_await host::WaitSeconds(1000);
}

host::Routine RealSleeper() {
    while (true) co_await host::WaitRealSeconds(1000);
}

enum class Parked { Ticking, Disabled, Inactive };

// N tick-overriding components on objects of their own, started, then left
// ticking, disabled or on a deactivated object.
void Populate(host::World& world, int n, Parked how) {
    std::vector<Spin*> made;
    made.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) made.push_back(world.CreateObject("o")->AddComponent<Spin>());
    world.Step(kDt);  // first frame: every component starts and joins the ticks
    for (Spin* s : made) {
        if (how == Parked::Disabled) s->SetEnabled(false);
        if (how == Parked::Inactive) s->Object().SetActive(false);
    }
    world.Step(kDt);
}

// 100 000 disabled tickers, 100 000 waiting routines (game and real time)
// and 100 000 waiting timers against an empty world.
void BM_IdleWorkVsEmptyFrame(benchmark::State& state) {
    constexpr int kN = 100000;
    host::World empty;
    host::World idle;
    Populate(idle, kN, Parked::Disabled);
    auto* owner = idle.CreateObject("runner")->AddComponent<Spin>();
    for (int i = 0; i < kN; ++i) owner->StartRoutine(i % 2 == 0 ? Sleeper() : RealSleeper());
    std::vector<host::TimerHandle> timers;
    timers.reserve(kN);
    for (int i = 0; i < kN; ++i) {
        host::TimerOptions t;
        t.duration = 1000;
        t.realTime = i % 2 != 0;
        t.onComplete = [owner] { owner->acc += 1; };
        timers.push_back(idle.Sched().StartTimer(owner, std::move(t)));
    }
    for (int i = 0; i < 4; ++i) {
        idle.Step(kDt);
        empty.Step(kDt);
    }
    double idleNs = 0, emptyNs = 0;
    for (auto _ : state) {
        idleNs += StepBatch(idle);
        emptyNs += StepBatch(empty);
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["idle_ns"] = idleNs / iters;
    state.counters["empty_ns"] = emptyNs / iters;
    state.counters["ratio"] = emptyNs > 0 ? idleNs / emptyNs : 0;
    // Tear down cheaply whatever the world's per-owner bookkeeping costs.
    owner->StopAllRoutines();
    for (const auto& t : timers) t.Cancel();
    idle.Step(kDt);
}
BENCHMARK(BM_IdleWorkVsEmptyFrame)->Unit(benchmark::kMicrosecond)->Iterations(20);

// N components ticking, disabled, or on inactive objects, and an empty
// world, stepped side by side: ratios to the ticking world.
void BM_TickingVsDisabledVsParked(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    host::World empty, ticking, disabled, parked;
    Populate(ticking, n, Parked::Ticking);
    Populate(disabled, n, Parked::Disabled);
    Populate(parked, n, Parked::Inactive);
    double emptyNs = 0, tickNs = 0, disNs = 0, parkNs = 0;
    for (auto _ : state) {
        tickNs += StepBatch(ticking);
        disNs += StepBatch(disabled);
        parkNs += StepBatch(parked);
        emptyNs += StepBatch(empty);
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["ticking_ns"] = tickNs / iters;
    state.counters["disabled_ns"] = disNs / iters;
    state.counters["parked_ns"] = parkNs / iters;
    state.counters["empty_ns"] = emptyNs / iters;
    state.counters["disabled_ratio"] = tickNs > 0 ? disNs / tickNs : 0;
    state.counters["parked_ratio"] = tickNs > 0 ? parkNs / tickNs : 0;
}
BENCHMARK(BM_TickingVsDisabledVsParked)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
