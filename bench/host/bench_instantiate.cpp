// Making and destroying small object trees while the game runs (a number
// label: an empty holder and three one-component template instances under
// it, destroyed at the end of the frame), against building the same trees
// with bare CreateObject calls, measured side by side in each iteration.
// allocs_per_label counts the heap allocations of one label's life once the
// world's recycled memory is warm.
#include <benchmark/benchmark.h>

#include <chrono>

#include "host/core/world.h"
#include "host/io/template.h"
#include "host/testing/alloc_counter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kDigit =
    R"({"name": "8", "position": [0.25, 0, 0], "components": [{"type": "SpriteRenderer",
        "settings": {"size": [0.2, 0.3], "sortingOrder": 30}}]})";

void BM_LabelInstantiateVsCreateObject(benchmark::State& state) {
    host::World world;
    const host::Template digit = host::ParseTemplate(kDigit, "bench/digit");
    host::SceneObject* piece = world.CreateObject("piece");
    double instNs = 0, bareNs = 0;
    std::size_t allocations = 0;
    auto label = [&](bool fromTemplate) {
        host::SceneObject* holder = world.CreateObject("GameObject");
        holder->SetParent(piece, true);
        for (int d = 0; d < 3; ++d) {
            host::SceneObject* o = fromTemplate ? world.Instantiate(digit) : world.CreateObject("8");
            o->SetParent(holder, true);
        }
        holder->SetName("numParent");
        world.Destroy(holder);
        world.Step(1.0 / 60);
    };
    for (int i = 0; i < 8; ++i) {  // warm: recycled memory, the lists' capacities
        label(true);
        label(false);
    }
    for (auto _ : state) {
        host::testing::AllocationCounter count;
        const auto t0 = Clock::now();
        label(true);
        const auto t1 = Clock::now();
        allocations += count.Allocations();
        label(false);
        const auto t2 = Clock::now();
        instNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["label_ns"] = instNs / iters;
    state.counters["bare_ns"] = bareNs / iters;
    state.counters["ratio"] = bareNs > 0 ? instNs / bareNs : 0;
    state.counters["allocs_per_label"] = static_cast<double>(allocations) / iters;
}
BENCHMARK(BM_LabelInstantiateVsCreateObject);

}  // namespace
