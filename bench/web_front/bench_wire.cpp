// What the page's frame costs beside the picture it copies: the draw list's
// wire encoding against building the draw list itself, and a whole page
// frame (one fixed step, the build and the encoding), on the start scene
// during a level run the autoplay plays. Read the figures side by side: the
// encoding should be a small fraction of the build.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "game/game_state.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/draw/draw_system.h"
#include "host/testing/test_world.h"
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
