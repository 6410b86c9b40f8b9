// What the hammer costs a frame: the belt and hammer parts of the start scene
// with a row of pieces on the carrier, the belt running and the hammer
// striking under a long press (gestures, machine, timers, controller, trigger
// detection and the strike's contacts all live), against a frame of an empty
// world, stepped side by side in the same iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "data/data_center.h"
#include "data/records.h"
#include "framework/event_center.h"
#include "framework/testing_reset.h"
#include "gameplay/conveyor_control.h"
#include "gameplay/hammer_control.h"
#include "gameplay/interactive_extension.h"
#include "host/core/catalogue.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/prefs.h"
#include "host/io/storage.h"
#include "host/systems/collider.h"
#include "host/testing/test_world.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDt = 1.0 / 60;
constexpr int kBatch = 32;

// Swallows the log lines (the press gesture logs one every frame of a hold).
struct QuietSink final : host::LogSink {
    void Write(const host::LogLine&) override {}
};

struct WholeScreen final : host::PointerRouter {
    host::SceneObject* area = nullptr;
    host::SceneObject* HitTest(host::World&, host::Vec2) override { return area; }
};

double StepBatch(host::World& world) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) world.Step(kDt);
    const auto t1 = Clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch;
}

int hits = 0;

// Counts the pieces' contacts with the hammer.
struct HitCounter final : host::Component {
    void OnTriggerEnter(host::BoxCollider& other) override {
        if (other.Object().Name() == "Hammer") ++hits;
    }
};

// Pieces every 0.6 along the carrier, each a root with a "_base" volume, so
// the hammer keeps finding one under it as the belt runs.
void LinePieces(host::World& world, int count) {
    host::SceneObject* carrier = world.Find("ConveyorEnity");
    for (int i = 0; i < count; ++i) {
        host::SceneObject* piece = world.CreateObject("apple", carrier);
        piece->SetLocalPosition({-3.0f + 0.6f * static_cast<float>(i), -0.88f, 0});
        host::SceneObject* base = world.CreateObject("apple_base", piece);
        auto* box = base->AddComponent<host::BoxCollider>();
        box->SetCenter({0, 0.2f, 0});
        box->SetSize({0.45f, 0.4f, 1});
        base->AddComponent<HitCounter>();
    }
}

void BM_HammerStrikingVsEmptyFrame(benchmark::State& state) {
    QuietSink quiet;
    host::log::AddSink(&quiet);
    host::testing::TempDir dataDir("jb-bench-hammer");
    host::data_dir::SetOverride(dataDir.path());
    host::prefs::Reload();
    fw::ResetForTests();
    data::ClearAllHolders();
    data::DataCenter::ResetForTests();
    host::RegisterHostComponents();
    host::Catalogue::Register<gameplay::InteractiveExtension>("InteractiveExtension");
    host::Catalogue::Register<gameplay::HammerControl>("HammerControl");
    host::Catalogue::Register<gameplay::ConveyorControl>("ConveyorControl");
    {
        host::World empty;
        auto game = std::make_unique<host::World>();
        game->MakeCurrent();
        game->CreateObject("DataCenter")->AddComponent<data::DataCenter>();
        game->Instantiate("Scenes/Parts/Belt");
        game->Instantiate("Scenes/Parts/Hammer");
        LinePieces(*game, 40);
        WholeScreen router;
        router.area = game->Find("TouchArea");
        game->PointerInput().SetRouter(&router);
        game->Step(kDt);
        fw::EventCenter::Broadcast<std::string>(fw::EventCode::GameEnter, "进入游戏");
        game->PointerInput().Queue({host::PointerPhase::Down, {1, 1}, 0});
        for (int i = 0; i < 60; ++i) game->Step(kDt);  // past the press threshold, striking
        hits = 0;
        double gameNs = 0, emptyNs = 0;
        for (auto _ : state) {
            gameNs += StepBatch(*game);
            emptyNs += StepBatch(empty);
        }
        const double iters = static_cast<double>(state.iterations());
        state.counters["hammer_ns"] = gameNs / iters;
        state.counters["empty_ns"] = emptyNs / iters;
        state.counters["ratio"] = emptyNs > 0 ? gameNs / emptyNs : 0;
        // Contacts of the hammer with pieces during the timed frames: it did strike.
        state.counters["hits"] = static_cast<double>(hits);
        game->PointerInput().SetRouter(nullptr);
        game.reset();
    }
    fw::ResetForTests();
    data::ClearAllHolders();
    data::DataCenter::ResetForTests();
    host::data_dir::SetOverride(std::nullopt);
    host::prefs::Reload();
    host::log::RemoveSink(&quiet);
}
BENCHMARK(BM_HammerStrikingVsEmptyFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
// The one main of bench_gameplay (every bench/gameplay file registers into it).
BENCHMARK_MAIN();
