// Camera shake: it moves only the drawn view, decays to rest at exactly the
// camera within its duration, reduced motion and "off" cut it, and it never
// draws from the world's random source.
#include "host/fx/shake.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/draw/camera.h"
#include "host/draw/draw_system.h"
#include "host/draw/renderer.h"
#include "host/testing/test_world.h"

using host::CameraShake;
using host::DrawSystem;
using host::testing::TestWorld;

TEST(CameraShake, ItDecaysToRestWithinItsDurationAndNeverGrowsOnTheWay) {
    TestWorld tw;
    auto& shake = CameraShake::Of(tw.world());
    shake.Kick(0.2f, 0.3f);
    EXPECT_FALSE(shake.AtRest());
    float last = shake.Strength();
    // Strength is read before the first step, so it must still equal the kicked 0.2 exactly.
    EXPECT_FLOAT_EQ(last, 0.2f);
    // 17 frames is one short of the 18 that 0.3 s takes, so this loop stays inside the shake.
    for (int i = 0; i < 17; ++i) {
        tw.Step();
        const float s = shake.Strength();
        EXPECT_LE(s, last);
        // Strength bounds each axis on its own; the 1e-6 only absorbs float rounding.
        EXPECT_LE(std::abs(shake.Offset().x), s + 1e-6f);
        EXPECT_LE(std::abs(shake.Offset().y), s + 1e-6f);
        last = s;
    }
    tw.Step(2);  // 0.3 s is 18 frames; one more for rounding
    EXPECT_TRUE(shake.AtRest());
    // Exact zeros are asked for, since any remainder would leave the drawn view beside its camera
    // for good.
    EXPECT_EQ(shake.Offset().x, 0.f);
    EXPECT_EQ(shake.Offset().y, 0.f);
}

TEST(CameraShake, OnlyTheDrawnViewMovesAndItComesBackToTheCamera) {
    TestWorld tw;
    host::SceneObject* cam = tw->CreateObject("Main Camera");
    // A camera away from the origin tells a return to the camera from a mere reset to zero.
    cam->SetPosition({1, 2, 0});
    cam->AddComponent<host::Camera>();
    auto& draw = DrawSystem::Of(tw.world());
    auto& shake = CameraShake::Of(tw.world());
    shake.Kick(0.5f, 0.2f);
    tw.Step();
    host::DrawList list;
    draw.Build(list);
    const host::Vec2 moved = draw.Mapping().cameraCentre;
    // One axis may happen to stay put in a given frame, so a change in either is enough.
    EXPECT_TRUE(moved.x != 1.f || moved.y != 2.f);
    EXPECT_EQ(cam->Position().x, 1.f);
    EXPECT_EQ(cam->Position().y, 2.f);
    tw.Advance(0.25);
    draw.Build(list);
    EXPECT_EQ(draw.Mapping().cameraCentre.x, 1.f);
    EXPECT_EQ(draw.Mapping().cameraCentre.y, 2.f);
}

TEST(CameraShake, AWeakerKickDoesNotCutAStrongShakeShort) {
    TestWorld tw;
    auto& shake = CameraShake::Of(tw.world());
    shake.Kick(0.4f, 0.5f);
    tw.Step();
    const float before = shake.Strength();
    // 0.01 is far below what is left of the 0.4 after one frame, so it changes nothing; the 1.0
    // that follows is stronger and takes over at once.
    shake.Kick(0.01f, 0.05f);
    EXPECT_FLOAT_EQ(shake.Strength(), before);
    shake.Kick(1.f, 0.1f);
    EXPECT_FLOAT_EQ(shake.Strength(), 1.f);
}

TEST(CameraShake, ReducedMotionShakesAFifthAndOffNotAtAll) {
    TestWorld tw;
    auto& shake = CameraShake::Of(tw.world());
    shake.SetReducedMotion(true);
    shake.Kick(0.5f, 0.2f);
    // A fifth of 0.5 is 0.1.
    EXPECT_FLOAT_EQ(shake.Strength(), 0.1f);
    // Switching off ends the running shake without a step, and kicks made while it is off are
    // dropped.
    shake.SetEnabled(false);
    EXPECT_TRUE(shake.AtRest());
    shake.Kick(0.5f, 0.2f);
    EXPECT_TRUE(shake.AtRest());
}

TEST(CameraShake, ItLeavesTheWorldsRandomSourceAlone) {
    TestWorld a, b;
    // Only world a is kicked; a single number drawn for the shake would put its source out of step
    // with that of b.
    CameraShake::Of(a.world()).Kick(0.3f, 0.5f);
    a.Step(10);
    b.Step(10);
    EXPECT_EQ(a->Rng().NextU32(), b->Rng().NextU32());
}
