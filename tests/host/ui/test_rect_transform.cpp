// Rect transforms: anchors, pivot and anchored position; positions written
// by game code survive layout; panels attached under a layer; canvas rects.
#include <gtest/gtest.h>

#include "host/ui_fixture.h"

using host::Rect;
using host::RectTransform;
using host::SceneObject;
using host::UiSystem;
using host::Vec2;
using host::testing::TestWorld;

namespace {

// The expected rects rest on a 1080 x 1920 canvas with its origin at the bottom left. Layout
// results are read after a step.
class RectTest : public ::testing::Test {
protected:
    RectTest() : canvas(ui_fixture::MakeCanvas(tw.world(), "Canvas", 0)) {}
    // The resulting size is the parent's span between the two anchors plus delta, so with equal
    // anchors delta is the size itself. pos is the offset of the pivot from the anchor.
    RectTransform* Make(SceneObject* parent, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos, Vec2 delta) {
        SceneObject* o = tw->CreateObject("E", parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors(amin, amax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(delta);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    // Must stay declared before canvas: members are initialised in declaration order, and canvas
    // is made from this world.
    TestWorld tw;
    SceneObject* canvas;
};

TEST_F(RectTest, StretchedAnchorsFillTheParentLessTheSizeDelta) {
    auto* rt = Make(canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, -100});
    tw.Step();
    EXPECT_EQ(rt->Size(), (Vec2{1000, 1820}));
    // The size is 1080 - 80 by 1920 - 100; centred on (540, 960), that leaves 40 at each side and
    // 50 above and below.
    EXPECT_EQ(rt->CanvasRect(), (Rect{{40, 50}, {1040, 1870}}));
}

TEST_F(RectTest, TheAnchoredPositionPlacesThePivotFromTheAnchor) {
    // Anchored at the top-right corner, pivot top-right, 20 in from each edge.
    auto* rt = Make(canvas, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100});
    tw.Step();
    // The pivot lands on (1080 - 20, 1920 - 20) = (1060, 1900), and the rect extends left and down
    // from it.
    EXPECT_EQ(rt->CanvasRect(), (Rect{{860, 1800}, {1060, 1900}}));
    EXPECT_EQ(rt->AnchoredPosition(), (Vec2{-20, -20}));
}

TEST_F(RectTest, APositionMovedByGameCodeStaysAcrossLayouts) {
    // The loss popup moves its "BgImage" up by 500 when it is created.
    auto* rt = Make(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 600});
    SceneObject& bg = rt->Object();
    // This writes the object's local position, not the anchored position, so the layout has to
    // take the move over instead of resetting it.
    bg.SetLocalPosition(bg.LocalPosition() + host::Vec3{0, 500, 0});
    tw.Step();
    EXPECT_EQ(rt->CanvasRect().Center(), (Vec2{540, 1460}));
    UiSystem::Of(tw.world()).SetScreenSize({1080, 2400});  // taller: a new layout
    tw.Step();
    // The offset of 500 is kept from the new middle: 2400 / 2 + 500 = 1700.
    EXPECT_EQ(rt->CanvasRect().Center(), (Vec2{540, 1700}));
    EXPECT_EQ(rt->AnchoredPosition(), (Vec2{0, 500}));
}

TEST_F(RectTest, APanelAttachedUnderALayerKeepingItsLocalPlacementFillsTheLayer) {
    auto* layer = Make(canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    SceneObject* panel = tw->CreateObject("MainPagePanel");  // instantiated as a root
    auto* prt = panel->AddComponent<RectTransform>();
    prt->SetAnchors({0, 0}, {1, 1});
    prt->SetSizeDelta({0, 0});
    tw.Step();
    // Passing false keeps the local placement, and the stretched anchors are then resolved against
    // the layer instead of no parent.
    panel->SetParent(&layer->Object(), false);
    tw.Step();
    EXPECT_EQ(prt->CanvasRect(), (Rect{{0, 0}, {1080, 1920}}));
}

TEST_F(RectTest, SetSizeGivesThatSizeWhateverTheAnchors) {
    auto* rt = Make(canvas, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 50});
    tw.Step();
    // The width is stretched over 1080 here, so 300 has to come out as the final size and not be
    // added to that span.
    rt->SetSize({300, 80});
    tw.Step();
    EXPECT_EQ(rt->Size(), (Vec2{300, 80}));
}

TEST_F(RectTest, AChildsRectFollowsItsParentsSizeChange) {
    auto* parent = Make(canvas, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 400});
    auto* child = Make(&parent->Object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    tw.Step();
    parent->SetSizeDelta({600, 400});
    tw.Step();
    // The parent grows to the right from its pivot at the origin, and the child keeps its margin
    // of 10 on each side: 600 - 10 = 590.
    EXPECT_EQ(child->CanvasRect(), (Rect{{10, 10}, {590, 390}}));
}

TEST_F(RectTest, ScaleGrowsTheCanvasRectAroundThePivot) {
    auto* rt = Make(canvas, {0, 0}, {0, 0}, {0.5f, 0.5f}, {500, 500}, {100, 100});
    tw.Step();
    rt->Object().SetLocalScale({2, 2, 2});
    // Read without another step, so the scale must count at once: 50 either side of 500 becomes
    // 100.
    EXPECT_EQ(rt->CanvasRect(), (Rect{{400, 400}, {600, 600}}));
}

TEST(RectSettings, ATemplateSetsAnchorsPivotPositionSizeAndClipping) {
    TestWorld tw;
    SceneObject* o = tw.Instantiate(R"({"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
        "children": [{"name": "Box", "components": [{"type": "RectTransform", "settings": {
            "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [10, -10],
            "sizeDelta": [100, 50], "clipChildren": true}}]}]})");
    tw.Step();
    auto* rt = RectTransform::Of(*o->FindChild("Box"));
    ASSERT_NE(rt, nullptr);
    EXPECT_TRUE(rt->ClipChildren());
    // The top-left corner sits at (10, 1920 - 10), and the height of 50 goes down from 1910 to
    // 1860.
    EXPECT_EQ(rt->CanvasRect(), (Rect{{10, 1860}, {110, 1910}}));
}

}  // namespace
