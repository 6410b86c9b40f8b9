// What the page's frame costs beside the picture it copies: the draw list's
// wire encoding against building the draw list itself, and a whole page
// frame (one fixed step, the build and the encoding), on the start scene
// during a level run the autoplay plays. Read the figures side by side: the
// encoding should be a small fraction of the build.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "game/game_state.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/draw/draw_system.h"
#include "host/testing/test_world.h"
#include "host/ui/canvas.h"
#include "web_front/web_front.h"
#include "web_front/wire.h"

namespace {

// One page front end for the process, a few seconds into the first level run.
struct Page {
    host::testing::TempDir dir;
    host::CaptureSink quiet;
    std::unique_ptr<web_front::WebFront> front;
    Page() {
        host::log::AddSink(&quiet);  // the game's info lines would drown the table
        web_front::FrontSettings fs;
        fs.assets = "";
        fs.dataDir = (dir.path() / "data").string();
        front = std::make_unique<web_front::WebFront>(fs);
        if (front->Init("autoplay=1&seed=5") != 0) return;
        for (int i = 0; i < 60 * 60 && front->StatusValues().screen != "run"; ++i) front->Frame(1.0 / 60);
        for (int i = 0; i < 60 * 5; ++i) front->Frame(1.0 / 60);
        quiet.lines.clear();
    }
    ~Page() {
        front.reset();
        host::log::RemoveSink(&quiet);
    }
    host::World& World() { return front->Session()->World(); }
};

// The main page as the game opens it: its card list (24 groups) at the top.
struct MainPage {
    host::testing::TempDir dir;
    host::CaptureSink quiet;
    std::unique_ptr<web_front::WebFront> front;
    MainPage() {
        host::log::AddSink(&quiet);
        web_front::FrontSettings fs;
        fs.assets = "";
        fs.dataDir = (dir.path() / "data").string();
        front = std::make_unique<web_front::WebFront>(fs);
        if (front->Init("seed=5") != 0) return;
        for (int i = 0; i < 60; ++i) front->Frame(1.0 / 60);
        quiet.lines.clear();
    }
    ~MainPage() {
        front.reset();
        host::log::RemoveSink(&quiet);
    }
    host::World& World() { return front->Session()->World(); }
};

// The main page's draw-list build with the UI's cull of items wholly outside
// their clip on and off in turn, in every iteration: the ratio on/off is
// what leaving out the cards below the list's viewport saves.
void BM_MainPageDrawListCullOnVsOff(benchmark::State& state) {
    auto page = std::make_unique<MainPage>();
    host::World& world = page->World();
    host::UiDraw& ui = host::UiSystem::Of(world).Drawing();
    host::DrawSystem& draw = host::DrawSystem::Of(world);
    host::DrawList on, off;
    using Clock = std::chrono::steady_clock;
    double onNs = 0, offNs = 0;
    constexpr int kBuilds = 20;  // builds of each kind per iteration, so the clock's reads cost little
    for (auto _ : state) {
        ui.SetCullOutsideClip(false);
        const auto a = Clock::now();
        for (int i = 0; i < kBuilds; ++i) draw.Build(off);
        const auto b = Clock::now();
        ui.SetCullOutsideClip(true);
        for (int i = 0; i < kBuilds; ++i) draw.Build(on);
        const auto c = Clock::now();
        offNs += std::chrono::duration<double, std::nano>(b - a).count();
        onNs += std::chrono::duration<double, std::nano>(c - b).count();
        benchmark::DoNotOptimize(on.Size());
    }
    const double n = static_cast<double>(state.iterations()) * kBuilds;
    state.counters["on_us"] = onNs / n / 1000;
    state.counters["off_us"] = offNs / n / 1000;
    state.counters["on/off"] = offNs > 0 ? onNs / offNs : 0;
    state.counters["commands_on"] = static_cast<double>(on.Size());
    state.counters["commands_off"] = static_cast<double>(off.Size());
    page.reset();
    game::ResetGameState();  // the level-run page after it starts afresh
}
BENCHMARK(BM_MainPageDrawListCullOnVsOff)->Unit(benchmark::kMicrosecond);

// Made on first use; ended in main, before static destruction, so the
// session's teardown finds the runtime's registries still there.
std::unique_ptr<Page>& PageSlot() {
    static std::unique_ptr<Page> page;
    return page;
}
Page& ThePage() {
    if (!PageSlot()) PageSlot() = std::make_unique<Page>();
    return *PageSlot();
}

void BM_BuildDrawList(benchmark::State& state) {
    Page& page = ThePage();
    host::DrawList list;
    for (auto _ : state) {
        host::DrawSystem::Of(page.World()).Build(list);
        benchmark::DoNotOptimize(list.Size());
    }
    state.counters["commands"] = static_cast<double>(list.Size());
    state.SetLabel("screen " + page.front->StatusValues().screen);
}
BENCHMARK(BM_BuildDrawList);

void BM_EncodeWire(benchmark::State& state) {
    Page& page = ThePage();
    host::DrawList list;
    host::DrawSystem::Of(page.World()).Build(list);
    web_front::AssetIds textures, fonts;
    std::vector<float> wire;
    for (auto _ : state) {
        web_front::EncodeDrawList(list, textures, fonts, wire);
        benchmark::DoNotOptimize(wire.data());
    }
    state.counters["floats"] = static_cast<double>(wire.size());
}
BENCHMARK(BM_EncodeWire);

void BM_PageFrame(benchmark::State& state) {
    Page& page = ThePage();
    for (auto _ : state) benchmark::DoNotOptimize(page.front->Frame(1.0 / 60));
}
BENCHMARK(BM_PageFrame);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PageSlot().reset();
    game::ResetGameState();
    return 0;
}
