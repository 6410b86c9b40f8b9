// Canvases: scaling to the screen, canvas size, settings, and the layout
// pass that runs only when something changed.
#include <gtest/gtest.h>

#include <cmath>

#include "host/ui_fixture.h"

using host::Canvas;
using host::MatchAxis;
using host::SceneObject;
using host::UiSystem;
using host::Vec2;
using host::testing::TestWorld;

namespace {

// Checks how canvases turn screen pixels into canvas units, when elements are laid out, and how
// safe area insets shrink a canvas. The screen size and insets are set on the world's UiSystem,
// and each canvas derives its scale and size from them. Layout is mostly observed after a Step,
// either by reading rectangles or by comparing the layout count. The remaining tests cover
// template settings and drawing order.
TEST(CanvasScale, MatchingWidthScalesByTheWidthAndGrowsTaller) {
    TestWorld tw;
    auto* c = ui_fixture::MakeCanvas(tw.world(), "Canvas", 0)->GetComponent<Canvas>();
    UiSystem::Of(tw.world()).SetScreenSize({720, 1600});
    // The scale is 720 / 1080 = 2/3, so the width stays 1080 units and the height becomes 1600 /
    // (2/3) = 2400. Screen point {360, 800} then maps to {540, 1200}.
    EXPECT_FLOAT_EQ(c->ScaleFactor(), 720.f / 1080.f);
    EXPECT_FLOAT_EQ(c->Size().x, 1080);
    EXPECT_FLOAT_EQ(c->Size().y, 2400);
    EXPECT_EQ(c->ScreenToCanvas({360, 800}), (Vec2{540, 1200}));
}

TEST(CanvasScale, MatchingHeightScalesByTheHeight) {
    TestWorld tw;
    auto* c = ui_fixture::MakeCanvas(tw.world(), "Canvas", 0)->GetComponent<Canvas>();
    c->SetMatch(MatchAxis::Height);
    // The height equals the reference height of 1920, so the scale is 1 and the extra width shows
    // up as 1440 units instead of 1080.
    UiSystem::Of(tw.world()).SetScreenSize({1440, 1920});
    EXPECT_FLOAT_EQ(c->ScaleFactor(), 1);
    EXPECT_FLOAT_EQ(c->Size().x, 1440);
}

TEST(CanvasScale, WithoutAScreenSizeCanvasUnitsArePixelsOfTheReference) {
    TestWorld tw;
    auto* c = ui_fixture::MakeCanvas(tw.world(), "Canvas", 0)->GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(c->ScaleFactor(), 1);
    EXPECT_EQ(c->Size(), (Vec2{1080, 1920}));
}

TEST(CanvasLayout, NothingIsLaidOutAgainWhenNothingChanged) {
    TestWorld tw;
    SceneObject* canvas = ui_fixture::MakeCanvas(tw.world(), "Canvas", 0);
    ui_fixture::Box(canvas, "A", {0, 0}, {10, 10});
    // The first frame does the layout that the new elements need, so it must run before the count
    // is taken.
    tw.Step();
    const auto before = UiSystem::Of(tw.world()).LayoutCount();
    tw.Step(10);
    EXPECT_EQ(UiSystem::Of(tw.world()).LayoutCount(), before);
}

TEST(CanvasLayout, AScreenSizeChangeLaysTheCanvasOutAgain) {
    TestWorld tw;
    SceneObject* canvas = ui_fixture::MakeCanvas(tw.world(), "Canvas", 0);
    SceneObject* full = ui_fixture::FullBox(canvas, "Full", true);
    tw.Step();
    // The width still matches the reference, so the scale stays 1 and the new height can be
    // compared directly in canvas units.
    UiSystem::Of(tw.world()).SetScreenSize({1080, 2340});
    tw.Step();
    EXPECT_FLOAT_EQ(full->GetComponent<host::RectTransform>()->Size().y, 2340);
}

TEST(CanvasLayout, AnElementAttachedBetweenFramesIsLaidOutBeforeTheNextHitTest) {
    TestWorld tw;
    SceneObject* canvas = ui_fixture::MakeCanvas(tw.world(), "Canvas", 0);
    // Settles the canvas first, so that attaching the panel is the only change still waiting for
    // layout.
    tw.Step();
    SceneObject* panel = tw->CreateObject("Panel");
    auto* rt = panel->AddComponent<host::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    panel->AddComponent<host::Image>();
    // The panel is sized before it has a canvas, so its final rectangle can only be worked out
    // after this call.
    panel->SetParent(canvas, false);
    // No Step comes between, so HitTest itself must bring the layout up to date; otherwise it
    // would miss the panel.
    EXPECT_EQ(UiSystem::Of(tw.world()).Router().HitTest(tw.world(), {5, 5}), panel);
}

TEST(CanvasSafeArea, ASafeAreaCanvasLaysItsChildrenOutInsideTheInsetsAndAnotherKeepsTheScreen) {
    TestWorld tw;
    SceneObject* safe = ui_fixture::MakeCanvas(tw.world(), "Safe", 1);
    safe->GetComponent<Canvas>()->SetSafeArea(true);
    SceneObject* whole = ui_fixture::MakeCanvas(tw.world(), "Whole", 0);
    SceneObject* inside = ui_fixture::FullBox(safe, "Inside", false);
    SceneObject* below = ui_fixture::FullBox(whole, "Below", true);
    // A 390 x 844 phone's screen in pixels, notch 47 and home bar 34 high.
    UiSystem& ui = UiSystem::Of(tw.world());
    ui.SetScreenSize({390, 844});
    // The order is left, bottom, right, top, in screen pixels.
    ui.SetSafeArea({0, 34, 0, 47});
    tw.Step();
    const float k = 390.f / 1080.f;  // screen pixels per canvas unit
    const host::Rect r = inside->GetComponent<host::RectTransform>()->CanvasRect();
    EXPECT_NEAR(r.min.x, 0, 1e-3);
    // With k about 0.361, the bottom inset is 34 / k, about 94.2 units, and the top edge lies at
    // 2337.2 - 130.2, about 2207.1. Insets are divided by the scale just like the screen size.
    EXPECT_NEAR(r.min.y, 34 / k, 1e-2);
    EXPECT_NEAR(r.max.x, 1080, 1e-2);
    EXPECT_NEAR(r.max.y, 844 / k - 47 / k, 1e-2);
    const host::Rect all = below->GetComponent<host::RectTransform>()->CanvasRect();
    // This canvas did not ask for the safe area, so it spans the full height under the same
    // insets.
    EXPECT_NEAR(all.min.y, 0, 1e-3);
    EXPECT_NEAR(all.max.y, 844 / k, 1e-2);
    // The insets going away lays the canvas out again, over the whole screen.
    ui.SetSafeArea({});
    tw.Step();
    EXPECT_NEAR(inside->GetComponent<host::RectTransform>()->CanvasRect().max.y, 844 / k, 1e-2);
}

TEST(CanvasSafeArea, InsetsThatAreNotFiniteOrNegativeCountAsNoneAndAPairNeverCoversTheScreen) {
    TestWorld tw;
    UiSystem& ui = UiSystem::Of(tw.world());
    ui.SetScreenSize({400, 800});
    // Negative, NaN and infinite values each become 0, while the valid 10 beside them is kept, so
    // one bad side does not discard the others.
    ui.SetSafeArea({-5, NAN, INFINITY, 10});
    EXPECT_EQ(ui.SafeAreaInsets(), (UiSystem::Insets{0, 0, 0, 10}));
    // Each pair adds up to more than the screen: 600 of 400 across and 1200 of 800 up. They are
    // cut to at most 360 and 720, which leaves a tenth of each direction free.
    ui.SetSafeArea({300, 600, 300, 600});
    const UiSystem::Insets in = ui.SafeAreaInsets();
    EXPECT_LE(in.left + in.right, 400 * 0.9f + 1e-3f);
    EXPECT_LE(in.bottom + in.top, 800 * 0.9f + 1e-3f);
    // Equal sides remain equal, so the cut is shared and not taken from one side only.
    EXPECT_FLOAT_EQ(in.left, in.right);
}

TEST(CanvasSettings, ATemplateSetsResolutionMatchAndSortOrder) {
    TestWorld tw;
    SceneObject* o = tw.Instantiate(R"({"name": "Canvas", "components": [{"type": "Canvas", "settings":
        {"referenceResolution": [720, 1280], "match": "height", "sortOrder": 3}}]})");
    auto* c = o->GetComponent<Canvas>();
    EXPECT_EQ(c->ReferenceResolution(), (Vec2{720, 1280}));
    EXPECT_EQ(c->Match(), MatchAxis::Height);
    EXPECT_EQ(c->SortOrder(), 3);
}

TEST(CanvasSettings, AnUnknownMatchIsRefusedWithItsKey) {
    TestWorld tw;
    try {
        tw.Instantiate(R"({"name": "Canvas", "components": [{"type": "Canvas", "settings": {"match": "both"}}]})");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        // The message has to name the offending key, so that a bad template can be corrected from
        // the error alone.
        EXPECT_NE(std::string(e.what()).find("match"), std::string::npos) << e.what();
    }
}

TEST(CanvasOrder, CanvasesAreListedInDrawingOrder) {
    TestWorld tw;
    // Created first but with the higher sort order, so a list kept in creation order would fail.
    SceneObject* ui = ui_fixture::MakeCanvas(tw.world(), "Canvas", 1);
    SceneObject* scene = ui_fixture::MakeCanvas(tw.world(), "SceneCanvas", 0);
    const auto& list = UiSystem::Of(tw.world()).Canvases();
    // Stops here on a wrong count, because the lines below index the list.
    ASSERT_EQ(list.size(), 2u);
    // The lowest sort order comes first, so canvases later in the list are drawn over earlier
    // ones.
    EXPECT_EQ(&list[0]->Object(), scene);
    EXPECT_EQ(&list[1]->Object(), ui);
}

}  // namespace
