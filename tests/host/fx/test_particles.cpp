// Particles: the pool stays bounded and is reused, a warm burst and frame
// allocate nothing, they die at the end of their life, reduced motion and
// "off" cut them, they never draw from the world's random source, and they
// reach the draw list in the scene's layer or above the UI.
#include "host/fx/particles.h"

#include <gtest/gtest.h>

#include "host/draw/camera.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

using host::DrawCommand;
using host::DrawKind;
using host::DrawList;
using host::ParticleBurst;
using host::ParticleSpace;
using host::ParticleSystem;
using host::testing::TestWorld;

namespace {

void AddCamera(TestWorld& tw) { tw->CreateObject("Main Camera")->AddComponent<host::Camera>(); }

ParticleBurst Burst(int count, float life = 0.5f) {
    ParticleBurst b;
    b.count = count;
    b.life = life;
    return b;
}

std::size_t CountLayer(const DrawList& list, int layer, DrawKind kind) {
    std::size_t n = 0;
    for (const DrawCommand& c : list.Commands()) n += c.layer == layer && c.kind == kind ? 1 : 0;
    return n;
}

}  // namespace

TEST(Particles, ThePoolNeverHoldsMoreThanItsCapacityAndANewBurstTakesTheOldestSlots) {
    TestWorld tw;
    auto& fx = ParticleSystem::Of(tw.world());
    fx.SetCapacity(16);
    fx.Emit(Burst(10, 5));
    tw.Step(30);  // the first burst is half a second older
    fx.Emit(Burst(10, 0.2f));
    EXPECT_EQ(fx.LiveCount(), 16u);
    // The 4 oldest of the first burst gave way to the second: once the short
    // burst has died, 6 of the first are left.
    tw.Advance(0.3);
    EXPECT_EQ(fx.LiveCount(), 6u);
    EXPECT_EQ(fx.Emit(Burst(100)), 16);
    EXPECT_EQ(fx.LiveCount(), 16u);
}

TEST(Particles, EveryParticleDiesWithinItsLifeAndTheSlotsAreReused) {
    TestWorld tw;
    auto& fx = ParticleSystem::Of(tw.world());
    fx.SetCapacity(32);
    for (int round = 0; round < 5; ++round) {
        fx.Emit(Burst(20, 0.4f));
        EXPECT_EQ(fx.LiveCount(), 20u);
        tw.Advance(0.41);
        EXPECT_EQ(fx.LiveCount(), 0u) << "round " << round;
    }
    fx.EmitText("+50", {}, host::Color::White());
    EXPECT_EQ(fx.LiveTextCount(), 1u);
    tw.Advance(1.0);
    EXPECT_EQ(fx.LiveTextCount(), 0u);
}

TEST(Particles, AWarmPoolEmitsStepsAndDrawsWithoutAllocating) {
    TestWorld tw;
    AddCamera(tw);
    auto& draw = host::DrawSystem::Of(tw.world());
    auto& fx = ParticleSystem::Of(tw.world());
    DrawList list;
    // Warm: the pool, the words' layouts and the list at their working size.
    for (int i = 0; i < 3; ++i) {
        fx.Emit(Burst(400, 2));
        fx.EmitText("+1,234", {}, host::Color::White());
        fx.EmitText("+1,234", {540, 900, 0}, host::Color::White(), ParticleSpace::Screen, 60);
        tw.Step();
        draw.Build(list);
    }
    host::testing::AllocationCounter count;
    for (int i = 0; i < 30; ++i) {
        fx.Emit(Burst(40, 2));
        if (i % 10 == 0) fx.EmitText("+1,234", {}, host::Color::White());
        tw.Step();
        draw.Build(list);
    }
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_GT(list.Size(), 400u);
}

TEST(Particles, ReducedMotionKeepsAQuarterAndOffKeepsNone) {
    TestWorld tw;
    auto& fx = ParticleSystem::Of(tw.world());
    struct Case {
        bool reduced, enabled;
        int count;
        int started;
    };
    const Case cases[] = {{false, true, 20, 20}, {true, true, 20, 5}, {true, true, 2, 1}, {false, false, 20, 0}};
    for (const Case& c : cases) {
        fx.Clear();
        fx.SetReducedMotion(c.reduced);
        fx.SetEnabled(c.enabled);
        EXPECT_EQ(fx.Emit(Burst(c.count)), c.started) << c.reduced << c.enabled << c.count;
        EXPECT_EQ(fx.LiveCount(), static_cast<std::size_t>(c.started));
    }
    fx.SetEnabled(true);
    fx.Emit(Burst(8));
    fx.SetEnabled(false);
    EXPECT_EQ(fx.LiveCount(), 0u);
}

TEST(Particles, BurstsLeaveTheWorldsRandomSourceAlone) {
    TestWorld a, b;
    auto& fx = ParticleSystem::Of(a.world());
    fx.Emit(Burst(50));
    a.Step(10);
    b.Step(10);
    EXPECT_EQ(a->Rng().NextU32(), b->Rng().NextU32());
}

TEST(Particles, WorldBurstsDrawInTheSceneLayerAndScreenOnesAboveTheUi) {
    TestWorld tw;
    AddCamera(tw);
    auto& draw = host::DrawSystem::Of(tw.world());
    auto& fx = ParticleSystem::Of(tw.world());
    fx.Emit(Burst(6, 1));
    ParticleBurst screen = Burst(4, 1);
    screen.space = ParticleSpace::Screen;
    screen.shape = host::ParticleShape::Square;
    screen.at = {540, 960, 0};
    screen.size = 20;
    fx.Emit(screen);
    tw.Step();
    DrawList list;
    draw.Build(list);
    EXPECT_EQ(CountLayer(list, DrawList::kSceneLayer, DrawKind::Shape), 6u);
    EXPECT_EQ(CountLayer(list, DrawList::kOverlayLayer, DrawKind::Shape), 4u);
    for (const DrawCommand& c : list.Commands()) {
        if (c.layer == DrawList::kSceneLayer) {
            // Thrown from the world's origin, the screen's middle, at most a few units in a frame.
            EXPECT_NEAR(c.QuadBounds().x, 540, 200);
            EXPECT_NEAR(c.QuadBounds().y, 960, 200);
        }
    }
    tw.Advance(1.1);
    draw.Build(list);
    EXPECT_EQ(list.Size(), 0u);
}
