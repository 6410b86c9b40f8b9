// Drawing pass costs: building the draw list of a 100-renderer scene against
// stepping the same world one frame (100 ticks; the frame the list is drawn
// after), timed side by side in every iteration; allocations per warm build
// are counted.
#include <benchmark/benchmark.h>

#include <chrono>

#include "host/draw/draw_system.h"
#include "host/draw_scene.h"
#include "host/testing/alloc_counter.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_DrawListBuildVsFrameStep(benchmark::State& state) {
    host::World world;
    bench::BuildDrawScene(world);
    auto& draw = host::DrawSystem::Of(world);
    host::DrawList list;
    world.Step(1.0 / 60);
    draw.Build(list);  // warm: the list's buffers and the text layout at size
    draw.Build(list);
    double buildNs = 0, stepNs = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        world.Step(1.0 / 60);
        const auto t1 = Clock::now();
        const host::testing::AllocationCounter count;
        draw.Build(list);
        allocations += count.Allocations();
        benchmark::DoNotOptimize(list.Size());
        const auto t2 = Clock::now();
        stepNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        buildNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["build_ns"] = buildNs / iters;
    state.counters["step_ns"] = stepNs / iters;
    state.counters["build_over_step"] = stepNs > 0 ? buildNs / stepNs : 0;
    state.counters["commands"] = static_cast<double>(list.Size());
    state.counters["culled"] = static_cast<double>(draw.LastStats().culled);
    state.counters["skipped"] = static_cast<double>(draw.LastStats().skipped);  // subtrees passed over whole
    state.counters["allocs_per_build"] = static_cast<double>(allocations) / iters;
}
BENCHMARK(BM_DrawListBuildVsFrameStep);

}  // namespace
