// Headless fast-forward of the shipped game with the autoplay at the
// controls (simulated seconds per wall second), side by side in one run:
//   - every shipped level played by the player (a snapshot every 50 ms), the
//     same player looking at every frame, and the replay of the player's
//     recorded run (the same game and pointer input, no player looking):
//     what the player's looking costs over the game itself. Goal: the
//     player's run at 1000x or more.
//   - the first minute of game time (the main page, then level 1's run)
//     with drawing off and with the draw list built and painted offscreen
//     at 540 x 960 every frame, with the build's and the painting's share
//     per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "autoplay/run.h"
#include "backend/offscreen.h"
#include "host/core/world.h"
#include "host/draw/draw_list.h"
#include "host/draw/draw_system.h"
#include "host/testing/test_world.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kSeed = 3;

void BM_AutoplayAllLevelsVsReplay(benchmark::State& state) {
    host::testing::TempDir dir("jb-bench-autoplay");
    double player = 0, everyFrame = 0, replay = 0;
    int won = 0, levels = 0;
    for (auto _ : state) {
        autoplay::AutoplayOptions o;
        o.seed = kSeed;
        o.record = dir.path() / "run.replay";
        const autoplay::AutoplayResult played = autoplay::RunAutoplay(o);
        autoplay::AutoplayOptions eager = o;
        eager.record.clear();
        eager.player.lookSeconds = 0;
        const autoplay::AutoplayResult looking = autoplay::RunAutoplay(eager);
        autoplay::AutoplayOptions r;
        r.replay = o.record;
        const autoplay::AutoplayResult replayed = autoplay::RunAutoplay(r);
        if (!played.ok || !looking.ok || !replayed.ok) {
            state.SkipWithError("a run failed");
            return;
        }
        player += played.Speed();
        everyFrame += looking.Speed();
        replay += replayed.Speed();
        won = played.report.Won();
        levels = static_cast<int>(played.report.rows.size());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["player_speedup"] = player / n;
    state.counters["looking_every_frame_speedup"] = everyFrame / n;
    state.counters["replay_speedup"] = replay / n;
    state.counters["replay_over_player"] = player > 0 ? replay / player : 0;
    state.counters["won"] = won;
    state.counters["runs"] = levels;
}
BENCHMARK(BM_AutoplayAllLevelsVsReplay)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AutoplayDrawingOffVsEveryFrame(benchmark::State& state) {
    constexpr std::uint64_t kFrames = 60 * 60;
    double off = 0, drawing = 0, buildNs = 0, paintNs = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        autoplay::AutoplayOptions o;
        o.seed = kSeed;
        o.levels = 1;
        o.maxFrames = kFrames;
        const autoplay::AutoplayResult plain = autoplay::RunAutoplay(o);

        host::DrawList list;
        backend::OffscreenRenderer shot(540, 960);
        o.frameHook = [&](host::World& world, std::uint64_t) {
            const auto t0 = Clock::now();
            host::DrawSystem::Of(world).Build(list);
            const auto t1 = Clock::now();
            shot.Draw(list);
            const auto t2 = Clock::now();
            buildNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
            paintNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
            ++frames;
        };
        const autoplay::AutoplayResult drawn = autoplay::RunAutoplay(o);
        if (!plain.ok || !drawn.ok) {
            state.SkipWithError("a run failed");
            return;
        }
        off += plain.Speed();
        drawing += drawn.Speed();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["drawing_off_speedup"] = off / n;
    state.counters["drawing_every_frame_speedup"] = drawing / n;
    state.counters["off_over_drawing"] = drawing > 0 ? off / drawing : 0;
    state.counters["build_us"] = frames > 0 ? buildNs / static_cast<double>(frames) / 1000 : 0;
    state.counters["paint_us"] = frames > 0 ? paintNs / static_cast<double>(frames) / 1000 : 0;
}
BENCHMARK(BM_AutoplayDrawingOffVsEveryFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
