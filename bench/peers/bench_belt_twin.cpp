// The project's twin of the Godot 3 belt peer (bench/peers/godot_belt): the
// same scene in this runtime, frame for frame. `pieces` objects with a
// trigger box (0.5 x 0.5) and a shape renderer on a carrier moving left 0.05
// units a frame, 0.8 apart; a limit volume that sends a piece reaching it
// behind the last one; a hammer volume in place 15 frames out of 30; two cup
// volumes the pieces pass through. No draw system, as the headless peer
// renders nothing. Each iteration is one whole world step (every phase);
// the counters are the work done per 1000 measured frames, to compare with
// the peer's (bench/peers/run_godot_peer.sh runs both and prints the ratio).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/core/world.h"
#include "host/draw/renderer.h"
#include "host/systems/collider.h"

namespace {

constexpr float kSpacing = 0.8f;
constexpr float kStep = 0.05f;
constexpr int kWarm = 120;
constexpr int kFrames = 1200;

struct Counters {
    int recycled = 0, cupEntries = 0, strikes = 0;
    bool measuring = false;
};

// What the peer's area_entered handler does for a piece.
struct TwinPiece final : host::Component {
    Counters* counters = nullptr;
    float* tail = nullptr;
    void OnTriggerEnter(host::BoxCollider& other) override {
        const std::string& name = other.Object().Name();
        if (name == "Limit") {
            *tail += kSpacing;
            Object().SetLocalPosition({*tail, 0, 0});
            if (counters->measuring) ++counters->recycled;
        } else if (name == "Hammer") {
            if (counters->measuring) ++counters->strikes;
        } else if (name == "Cup1" || name == "Cup2") {
            if (counters->measuring) ++counters->cupEntries;
        }
    }
};

// What the peer's _physics_process does: the carrier and the hammer move.
struct TwinDriver final : host::Component {
    host::SceneObject* carrier = nullptr;
    host::SceneObject* hammer = nullptr;
    int frame = 0;
    void OnTick() override {
        host::Vec3 p = carrier->LocalPosition();
        p.x -= kStep;
        carrier->SetLocalPosition(p);
        hammer->SetLocalPosition({0, (frame / 15) % 2 == 0 ? 0.f : 100.f, 0});
        ++frame;
    }
};

host::SceneObject* MakeArea(host::World& world, const char* name, float halfW, float halfH, host::Vec3 at,
                            host::SceneObject* parent = nullptr) {
    host::SceneObject* o = world.CreateObject(name, parent);
    o->SetLocalPosition(at);
    auto* box = o->AddComponent<host::BoxCollider>();
    box->SetSize({2 * halfW, 2 * halfH, 1});
    return o;
}

void BM_BeltTwin(benchmark::State& state) {
    const int pieces = static_cast<int>(state.range(0));
    host::World world;
    Counters counters;
    float tail = 1.0f + kSpacing * static_cast<float>(pieces - 1);
    host::SceneObject* carrier = world.CreateObject("carrier");
    for (int i = 0; i < pieces; ++i) {
        host::SceneObject* p =
            MakeArea(world, "piece", 0.25f, 0.25f, {1.0f + kSpacing * static_cast<float>(i), 0, 0}, carrier);
        p->AddComponent<host::ShapeRenderer>()->size = {0.5f, 0.5f};
        auto* piece = p->AddComponent<TwinPiece>();
        piece->counters = &counters;
        piece->tail = &tail;
    }
    MakeArea(world, "Limit", 0.1f, 1.0f, {-8.0f, 0, 0});
    host::SceneObject* hammer = MakeArea(world, "Hammer", 0.25f, 0.15f, {0, 0, 0});
    MakeArea(world, "Cup1", 0.2f, 1.0f, {-3.0f, 0, 0});
    MakeArea(world, "Cup2", 0.2f, 1.0f, {-5.0f, 0, 0});
    auto* driver = world.CreateObject("driver")->AddComponent<TwinDriver>();
    driver->carrier = carrier;
    driver->hammer = hammer;
    constexpr double kDt = 1.0 / 60;
    for (int i = 0; i < kWarm; ++i) world.Step(kDt);
    counters.measuring = true;
    for (auto _ : state) world.Step(kDt);
    const double per = 1000.0 / static_cast<double>(state.iterations());
    state.counters["pieces"] = pieces;
    state.counters["recycled"] = counters.recycled * per;
    state.counters["cup_entries"] = counters.cupEntries * per;
    state.counters["strikes"] = counters.strikes * per;
}
BENCHMARK(BM_BeltTwin)
    ->Arg(50)
    ->Arg(150)
    ->Arg(500)
    ->Arg(2000)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
