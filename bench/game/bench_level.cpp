// What a level run costs on the real start scene with the shipped assets:
//   - a frame with a full belt (60+ pieces on the carrier, the hammer striking
//     under a long press, the cup pouring, the gesture logging, every system
//     on) against a bare loop moving as many transforms, side by side;
//   - heap allocations per frame of that run, with the pool made warm before
//     the run (a parked piece for every placement of the plan) and without;
//   - the full-belt frame drawn with every effect on against the same frame
//     with the effects off, and its allocations;
//   - headless simulation speed of a whole level run (shipped level 1 played
//     by holding the screen, drawing off): simulated seconds per wall second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/records.h"
#include "framework/event_center.h"
#include "game/component_catalogue.h"
#include "game/game_state.h"
#include "gameplay/cup_control.h"
#include "gameplay/scene_control.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/draw/draw_list.h"
#include "host/draw/draw_system.h"
#include "host/fx/particles.h"
#include "host/fx/shake.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"
#include "ui/base_ui.h"
#include "ui/panel_registry.h"
#include "ui/ui_mgr.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kDt = 1.0 / 60;
constexpr int kBatch = 32;

// Swallows the log lines (the press gesture logs one every frame of a hold).
struct QuietSink final : host::LogSink {
    void Write(const host::LogLine&) override {}
};

// Panels reduced to what the flow needs; the start is a broadcast.
struct NoPanel final : My::UI::BaseUI {};

// A world on a copy of the shipped assets, with bare panels and a level of
// long fruit runs (so the belt stays full), or the shipped tables.
class LevelWorld {
public:
    // warmPool: before the run, the pool gets a parked piece for every
    // placement of the benchmark's own level (so no placement makes one).
    explicit LevelWorld(bool shippedLevel, bool warmPool = false) {
        host::log::AddSink(&quiet_);
        host::data_dir::SetOverride(dataDir_.path());
        host::prefs::Reload();
        game::ResetGameState();
        const std::filesystem::path shipped = host::Resources::Root();
        std::filesystem::copy(shipped, assets_.path(), std::filesystem::copy_options::recursive);
        host::Resources::SetRoot(assets_.path());
        for (const char* p : {"MainPagePanel", "GamePanel", "PopFullPanel", "PopUnFullPanel"}) {
            assets_.Write(std::string("UI/") + p + ".tpl.json", std::string(R"({"name": ")") + p + "\"}");
        }
        if (!shippedLevel) {
            assets_.Write("SceneInfo.json", R"([{"ScenesID": 1, "ConveyorID": "1", "CupIDs": "cup100",
              "BackgroundColor": "sky_morning", "ObjectPut": "40,5,1,40,5,3", "GapPut": "80,1,20",
              "CreateInterval": "0.2", "CupWaterColor": "247,171,53,255", "ObjectPutSum": 400, "FixedBonus": 100}])");
            // A cup that is never filled, so the run goes on through the timed frames.
            assets_.Write("CupInfo.json", R"([{"CupID": "cup100", "CupModelType": "jug", "CupMaxCapacity": 100000,
              "CupPassCapacity": 90000}])");
        }
        host::Resources::ClearCache();
        game::RegisterGameComponents();
        for (const char* p : {"MainPagePanel", "GamePanel", "PopFullPanel", "PopUnFullPanel"}) {
            My::UI::PanelRegistry::Register<NoPanel>(p);
        }
        world = std::make_unique<host::World>();
        world->MakeCurrent();
        world->Rng().Seed(5);
        world->Instantiate("Scenes/Start");
        world->Step(kDt);
        if (warmPool && !shippedLevel) {
            // The plan below: 200 "apple" (id 1), 200 "strawberry" (id 3), 80 "muban" (id 20).
            host::SceneObject& carrier = *world->Find("ConveyorEnity");
            gameplay::SceneControl::WarmPool(carrier, "apple", 200);
            gameplay::SceneControl::WarmPool(carrier, "strawberry", 200);
            gameplay::SceneControl::WarmPool(carrier, "muban", 80);
        }
        fw::EventCenter::Broadcast<std::string>(fw::EventCode::GameEnter, "进入游戏");
        world->PointerInput().Queue({host::PointerPhase::Down, {540, 500}, 0});
    }
    ~LevelWorld() {
        world.reset();
        game::ResetGameState();
        host::Resources::ResetRoot();
        host::data_dir::SetOverride(std::nullopt);
        host::prefs::Reload();
        host::log::RemoveSink(&quiet_);
    }
    bool Decided() const {
        return My::UI::UIMgr::Instance().GetPanel("PopFullPanel") != nullptr ||
               My::UI::UIMgr::Instance().GetPanel("PopUnFullPanel") != nullptr;
    }
    // Pieces on the belt (parked ones stay under the carrier, inactive).
    std::size_t Pieces() {
        std::size_t n = 0;
        for (host::SceneObject* p : world->Find("ConveyorEnity")->Children()) n += p->ActiveSelf() ? 1 : 0;
        return n;
    }
    int Pours() {
        host::SceneObject* cups = world->Find("Cups");
        int n = 0;
        for (host::SceneObject* c : cups->Children()) n += c->GetComponent<gameplay::CupControl>()->pourNum;
        return n;
    }

    std::unique_ptr<host::World> world;

private:
    QuietSink quiet_;
    host::testing::TempDir dataDir_{"jb-bench-level-data"};
    host::testing::TempDir assets_{"jb-bench-level-assets"};
};

// The bare loop: as many objects, each moved every frame by a ticking
// component, in a world of their own that steps every phase (the floor of a
// frame that moves that many transforms; the name says "bare" as it has no
// triggers, animators, renderers or game code).
struct BareMover final : host::Component {
    void OnTick() override {
        host::Vec3 p = Object().LocalPosition();
        p.x -= 0.01f;
        Object().SetLocalPosition(p);
    }
};

// The timed parts live in functions of their own (never inlined) so an
// instruction profiler can count them alone, without the set-up and warm-up.
[[gnu::noinline]] void StepTimedFrames(host::World& world, std::size_t* perFrame) {
    for (int i = 0; i < kBatch; ++i) {
        const std::size_t before = host::testing::ThreadAllocations();
        world.Step(kDt);
        if (perFrame != nullptr) perFrame[i] = host::testing::ThreadAllocations() - before;
    }
}
[[gnu::noinline]] void StepBareFrames(host::World& world) {
    for (int i = 0; i < kBatch; ++i) world.Step(kDt);
}
[[gnu::noinline]] void BuildTimedDrawList(host::DrawSystem& draw, host::DrawList& list) { draw.Build(list); }

// Argument 1: the pool warmed before the run; 0: as the game runs, where the
// belt of this level keeps growing, so placements keep making pieces.
void BM_FullBeltFrameVsBareLoop(benchmark::State& state) {
    LevelWorld level(false, state.range(0) != 0);
    host::World& game = *level.world;
    for (int i = 0; i < 60 * 40; ++i) game.Step(kDt);  // 40 s: the belt is full
    const std::size_t pieces = level.Pieces();
    host::World bare;
    for (std::size_t i = 0; i < pieces; ++i) bare.CreateObject("piece")->AddComponent<BareMover>();
    game.MakeCurrent();
    const int poursBefore = level.Pours();
    double gameNs = 0, bareNs = 0;
    std::size_t allocations = 0, frames = 0, allocatingFrames = 0;
    std::size_t perFrame[kBatch];
    for (auto _ : state) {
        auto t0 = Clock::now();
        StepTimedFrames(game, perFrame);
        auto t1 = Clock::now();
        for (const std::size_t n : perFrame) {
            allocations += n;
            allocatingFrames += n != 0 ? 1 : 0;
        }
        frames += kBatch;
        gameNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch;
        t0 = Clock::now();
        StepBareFrames(bare);
        t1 = Clock::now();
        bareNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch;
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["level_us"] = gameNs / iters / 1000;
    state.counters["bare_us"] = bareNs / iters / 1000;
    state.counters["ratio"] = bareNs > 0 ? gameNs / bareNs : 0;
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    // Frames that allocated at all (warm: only the first labels of the run,
    // one placement in 50: their digits' first loads, and lists the runtime
    // recycles from destroyed objects when there are such).
    state.counters["alloc_frames"] = static_cast<double>(allocatingFrames);
    state.counters["pours"] = static_cast<double>(level.Pours() - poursBefore);
    state.counters["decided"] = level.Decided() ? 1 : 0;
    game.MakeCurrent();
}
BENCHMARK(BM_FullBeltFrameVsBareLoop)
    ->ArgName("warm_pool")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(100);

// The draw list of a full belt (scene renderers and both canvases), built
// once a frame as a front end does: time and allocations per build, beside
// the frame's own step.
void BM_FullBeltDrawListBuild(benchmark::State& state) {
    LevelWorld level(false);
    host::World& game = *level.world;
    for (int i = 0; i < 60 * 40; ++i) game.Step(kDt);
    host::DrawList list;
    host::DrawSystem& draw = host::DrawSystem::Of(game);
    // Warm: a second of frames drawn, so the list's buffers are at full size
    // and what the first builds do once (the particles' first contribution
    // loading the font) is not counted as a per-build cost.
    for (int i = 0; i < 60; ++i) {
        game.Step(kDt);
        draw.Build(list);
    }
    double buildNs = 0, stepNs = 0;
    std::size_t allocations = 0, builds = 0, commands = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        game.Step(kDt);
        auto t1 = Clock::now();
        host::testing::AllocationCounter count;
        BuildTimedDrawList(draw, list);
        auto t2 = Clock::now();
        allocations += count.Allocations();
        ++builds;
        commands += list.Commands().size();
        stepNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        buildNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double n = static_cast<double>(builds);
    state.counters["pieces"] = static_cast<double>(level.Pieces());
    state.counters["commands"] = static_cast<double>(commands) / n;
    state.counters["culled"] = static_cast<double>(draw.LastStats().culled);
    state.counters["skipped"] = static_cast<double>(draw.LastStats().skipped);  // subtrees passed over whole
    state.counters["build_us"] = buildNs / n / 1000;
    state.counters["step_us"] = stepNs / n / 1000;
    state.counters["allocs_per_build"] = static_cast<double>(allocations) / n;
    game.MakeCurrent();
}
BENCHMARK(BM_FullBeltDrawListBuild)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The effects' cost: the same full-belt world, drawn every frame as the
// window does (step + draw-list build), in batches with every effect on
// (the crush splashes GameFeel throws, plus an obstacle's dust and shake
// every 20th frame and a full cup's burst every 60th, as the templates do)
// and batches with the particle pool and the shake switched off, side by
// side in one run. Allocations are counted over the frames with effects on,
// after a warm second of them.
void BM_FullBeltFrameEffectsOnVsOff(benchmark::State& state) {
    LevelWorld level(false, true);
    host::World& game = *level.world;
    for (int i = 0; i < 60 * 40; ++i) game.Step(kDt);
    host::DrawList list;
    host::DrawSystem& draw = host::DrawSystem::Of(game);
    host::ParticleSystem& fx = host::ParticleSystem::Of(game);
    host::CameraShake& shake = host::CameraShake::Of(game);
    host::ParticleBurst dust;
    dust.count = 18;
    dust.shape = host::ParticleShape::Square;
    dust.at = {0, -0.5f, 0};
    host::ParticleBurst cup;
    cup.count = 26;
    cup.at = {0, -2, 0};
    std::uint64_t frame = 0;
    auto runFrame = [&](bool effects) {
        if (effects && frame % 20 == 0) {
            fx.Emit(dust);
            shake.Kick(0.14f, 0.32f);
        }
        if (effects && frame % 60 == 0) fx.Emit(cup);
        ++frame;
        game.Step(kDt);
        draw.Build(list);
    };
    for (int i = 0; i < 60; ++i) runFrame(true);  // warm: the pool and the list at full size
    double onNs = 0, offNs = 0, live = 0;
    std::size_t allocations = 0, offAllocations = 0, onFrames = 0;
    for (auto _ : state) {
        fx.SetEnabled(true);
        shake.SetEnabled(true);
        auto t0 = Clock::now();
        const std::size_t before = host::testing::ThreadAllocations();
        for (int i = 0; i < kBatch; ++i) {
            runFrame(true);
            live += static_cast<double>(fx.LiveCount());
        }
        allocations += host::testing::ThreadAllocations() - before;
        auto t1 = Clock::now();
        onFrames += kBatch;
        onNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch;
        fx.SetEnabled(false);
        shake.SetEnabled(false);
        t0 = Clock::now();
        const std::size_t offBefore = host::testing::ThreadAllocations();
        for (int i = 0; i < kBatch; ++i) runFrame(false);
        offAllocations += host::testing::ThreadAllocations() - offBefore;
        t1 = Clock::now();
        offNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch;
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["pieces"] = static_cast<double>(level.Pieces());
    state.counters["live_particles"] = live / static_cast<double>(onFrames);
    state.counters["on_us"] = onNs / iters / 1000;
    state.counters["off_us"] = offNs / iters / 1000;
    state.counters["ratio"] = offNs > 0 ? onNs / offNs : 0;
    // The game's own rare allocations (a label's first digits) fall in both.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(onFrames);
    state.counters["allocs_per_frame_off"] = static_cast<double>(offAllocations) / static_cast<double>(onFrames);
    game.MakeCurrent();
}
BENCHMARK(BM_FullBeltFrameEffectsOnVsOff)->Unit(benchmark::kMicrosecond)->Iterations(100);

// Shipped level 1, held from the start until the win: simulated seconds per
// wall second (drawing off, fixed 1/60 s steps).
void BM_WholeLevelRunSimulationSpeed(benchmark::State& state) {
    double simulated = 0, wall = 0;
    int won = 0;
    for (auto _ : state) {
        LevelWorld level(true);
        host::World& game = *level.world;
        const double start = game.Time();
        const auto t0 = Clock::now();
        while (!level.Decided() && game.Time() - start < 300) game.Step(kDt);
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        simulated += game.Time() - start;
        won += My::UI::UIMgr::Instance().GetPanel("PopFullPanel") != nullptr ? 1 : 0;
    }
    state.counters["simulated_s"] = simulated / static_cast<double>(state.iterations());
    state.counters["speedup"] = wall > 0 ? simulated / wall : 0;
    state.counters["won"] = won;
}
BENCHMARK(BM_WholeLevelRunSimulationSpeed)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
