// Offscreen rasterisation: painting the 100-renderer scene's draw list
// against painting an empty list (the clear alone), side by side in every
// iteration, at a phone-sized 540 x 960 and the full logical 1080 x 1920.
#include <benchmark/benchmark.h>

#include <chrono>

#include "backend/offscreen.h"
#include "host/draw/draw_system.h"
#include "host/draw_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_OffscreenSceneVsClear(benchmark::State& state) {
    host::World world;
    bench::BuildDrawScene(world);
    world.Step(1.0 / 60);
    host::DrawList list, empty;
    host::DrawSystem::Of(world).Build(list);
    const int width = static_cast<int>(state.range(0));
    backend::OffscreenRenderer shot(width, width * 16 / 9);
    shot.Draw(list);  // warm: textures decoded, glyphs rendered
    double sceneNs = 0, clearNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        shot.Draw(list);
        const auto t1 = Clock::now();
        shot.Draw(empty);
        const auto t2 = Clock::now();
        sceneNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        clearNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["scene_us"] = sceneNs / iters / 1000;
    state.counters["clear_us"] = clearNs / iters / 1000;
    state.counters["scene_over_clear"] = clearNs > 0 ? sceneNs / clearNs : 0;
    state.counters["commands"] = static_cast<double>(list.Size());
}
BENCHMARK(BM_OffscreenSceneVsClear)->Arg(540)->Arg(1080)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
