// Panel fades: a group alpha fades a whole subtree as drawn, a leaving
// panel's picture stays drawn under the live UI and fades to nothing in game
// time while the panel itself is gone, an entering panel's fade ends on the
// cut's alpha, and reduced motion makes both instant.
#include "host/ui/ui_transition.h"

#include <gtest/gtest.h>

#include "host/anim/tween.h"
#include "host/draw/camera.h"
#include "host/draw/draw_system.h"
#include "host/testing/alloc_counter.h"
#include "host/ui/canvas.h"
#include "host/ui_fixture.h"

using host::Color;
using host::DrawList;
using host::testing::TestWorld;
using ui_fixture::Box;
using ui_fixture::Built;
using ui_fixture::MakeCanvas;
using ui_fixture::Paint;

namespace {

constexpr Color kRed{1, 0, 0, 0.8f};
constexpr Color kBlue{0, 0, 1, 1};

host::UiTransitions& Fades(TestWorld& tw) { return host::UiSystem::Of(tw.world()).Transitions(); }

TEST(UiTransitions, AGroupAlphaFadesItsWholeSubtreeAsDrawnAndZeroDrawsNothingOfIt) {
    TestWorld tw;
    host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 0);
    host::SceneObject* panel = Box(canvas, "Panel", {0, 0}, {500, 500});
    Paint(panel, kBlue);
    Paint(Box(panel, "Child", {10, 10}, {50, 50}), kRed);
    host::RectTransform::Of(*panel)->SetGroupAlpha(0.5f);
    DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_FLOAT_EQ(list.Commands()[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(list.Commands()[1].color.a, 0.4f) << "the child's own alpha times its panel's";
    // At 0 the commands are left out altogether, not drawn with alpha 0, for the child as well as
    // the panel.
    host::RectTransform::Of(*panel)->SetGroupAlpha(0);
    EXPECT_TRUE(Built(tw).Empty());
}

TEST(UiTransitions, ALeavingPanelsPictureFadesUnderTheLiveUiAndIsGoneExactlyAfterItsTime) {
    TestWorld tw;
    // Order 2 rather than 0, so that the check of the command's order below cannot pass on a zero.
    host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 2);
    host::SceneObject* old = Box(canvas, "Old", {0, 0}, {500, 500});
    Paint(old, kRed);
    Paint(Box(canvas, "New", {100, 100}, {50, 50}), kBlue);
    Built(tw);  // the frame a person saw
    // The fade is asked for before the destruction, while the panel still exists, and works from
    // its last drawn picture; the step then completes the removal and moves the fade on.
    Fades(tw).FadeOut(*old);
    tw->Destroy(old);
    tw.Step();
    ASSERT_EQ(tw->Find("Old"), nullptr);

    DrawList list = Built(tw);
    // The red command is the kept picture, since its object is gone; its alpha must have left 0.8
    // but not reached 0.
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Commands()[0].color.r, 1) << "the old picture under the live UI";
    EXPECT_EQ(list.Commands()[0].order, 2) << "with its canvas's key";
    EXPECT_LT(list.Commands()[0].color.a, kRed.a);
    EXPECT_GT(list.Commands()[0].color.a, 0);
    EXPECT_EQ(list.Commands()[1].color, kBlue);

    // Game time: the picture waits while the time scale is 0.
    const float held = list.Commands()[0].color.a;
    tw->SetTimeScale(0);
    tw.Step(5);
    EXPECT_FLOAT_EQ(Built(tw).Commands()[0].color.a, held);
    tw->SetTimeScale(1);

    // A full fade time on top of the step already taken, so the picture must have run out.
    tw.Advance(host::UiTransitions::kDefaultSeconds);
    EXPECT_FALSE(Fades(tw).Leaving());
    list = Built(tw);
    ASSERT_EQ(list.Size(), 1u) << "nothing is left of it";
    EXPECT_EQ(list.Commands()[0].color, kBlue);
}

TEST(UiTransitions, AnEnteringPanelFadesInAndEndsOnTheCutsAlphaWithoutStoppingItsGrowth) {
    TestWorld tw;
    host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 0);
    host::SceneObject* panel = Box(canvas, "Panel", {0, 0}, {500, 500});
    Paint(panel, kBlue);
    host::RectTransform* rt = host::RectTransform::Of(*panel);
    panel->SetLocalScale({0.5f, 0.5f, 0.5f});
    host::Tweens::ScaleTo(*panel, 1, 0.3f);  // a popup's entrance beside its fade
    Fades(tw).FadeIn(*panel);
    // Zero at once, before any step, or the panel could show at full strength for a frame.
    EXPECT_EQ(rt->GroupAlpha(), 0);
    tw.Step(3);
    EXPECT_GT(rt->GroupAlpha(), 0);
    EXPECT_LT(rt->GroupAlpha(), 1);
    // Past the 0.3 s of the growth and the end of the fade; both must land exactly on 1.
    tw.Advance(0.4);
    EXPECT_EQ(rt->GroupAlpha(), 1);
    EXPECT_EQ(panel->LocalScale().x, 1) << "the fade left the scale tween alone";
    EXPECT_EQ(Built(tw).Commands()[0].color, kBlue);
}

TEST(UiTransitions, ReducedMotionMakesBothInstant) {
    TestWorld tw;
    host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 0);
    host::SceneObject* old = Box(canvas, "Old", {0, 0}, {500, 500});
    host::SceneObject* fresh = Box(canvas, "New", {0, 0}, {10, 10});
    // Without a drawn frame FadeOut would keep nothing, and the first check of Leaving() below
    // would prove nothing.
    Built(tw);
    Fades(tw).FadeOut(*old);
    Fades(tw).FadeIn(*fresh);  // a fade under way when the wish arrives ends at once
    Fades(tw).SetReducedMotion(true);
    EXPECT_FALSE(Fades(tw).Leaving());
    // With the setting on, new fades are instant as well: no picture is kept, and the alpha is 1
    // both before and after a step.
    Fades(tw).FadeOut(*old);
    Fades(tw).FadeIn(*fresh);
    EXPECT_FALSE(Fades(tw).Leaving());
    EXPECT_EQ(host::RectTransform::Of(*fresh)->GroupAlpha(), 1);
    tw.Step();
    EXPECT_EQ(host::RectTransform::Of(*fresh)->GroupAlpha(), 1);
}

TEST(UiTransitions, NothingIsKeptBeforeTheFirstDrawnFrameAndAWarmFadeAllocatesNothing) {
    TestWorld tw;
    host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 0);
    host::SceneObject* old = Box(canvas, "Old", {0, 0}, {500, 500});
    host::SceneObject* fresh = Box(canvas, "New", {0, 0}, {10, 10});
    Fades(tw).FadeOut(*old);
    EXPECT_FALSE(Fades(tw).Leaving()) << "a headless run that draws nothing keeps nothing";
    tw->CreateObject("Main Camera")->AddComponent<host::Camera>();  // else the camera is looked for every frame

    // One list is reused throughout, since Built makes a new one for each call and its storage
    // could be counted.
    DrawList list;
    auto& draw = host::DrawSystem::Of(tw.world());
    draw.Build(list);
    // This first round lets both fades run to their end, so that storage has grown to its size
    // before the counter is made. The old panel is not destroyed, so it can be faded again.
    Fades(tw).FadeOut(*old);
    Fades(tw).FadeIn(*fresh);
    tw.Step();
    draw.Build(list);
    tw.Advance(1);
    draw.Build(list);
    host::testing::AllocationCounter count;
    Fades(tw).FadeOut(*old);
    Fades(tw).FadeIn(*fresh);
    for (int i = 0; i < 5; ++i) {
        tw.Step();
        draw.Build(list);
    }
    // Shows that the five counted frames fell within a running fade.
    EXPECT_TRUE(Fades(tw).Leaving());
    EXPECT_EQ(count.Allocations(), 0u);
}

}  // namespace
