// Teardown of an object with many children: the time to destroy the tree
// against the time to build it, measured side by side in each iteration.
// Both are linear, so the ratio stays flat as the child count grows; a
// teardown that searched each child's list entry from the front while freeing
// from the back grew the ratio with the child count.
#include <benchmark/benchmark.h>

#include <chrono>

#include "host/core/world.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_TeardownVsBuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool deferred = state.range(1) != 0;
    host::World world;
    double buildNs = 0, teardownNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        host::SceneObject* parent = world.CreateObject("parent");
        for (int i = 0; i < n; ++i) world.CreateObject("child", parent);
        const auto t1 = Clock::now();
        if (deferred) {
            world.Destroy(parent);
            world.Step(1.0 / 60);
        } else {
            world.DestroyImmediate(parent);
        }
        const auto t2 = Clock::now();
        buildNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        teardownNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["build_ns"] = buildNs / iters;
    state.counters["teardown_ns"] = teardownNs / iters;
    state.counters["ratio"] = buildNs > 0 ? teardownNs / buildNs : 0;
}
BENCHMARK(BM_TeardownVsBuild)
    ->ArgNames({"children", "deferred"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
