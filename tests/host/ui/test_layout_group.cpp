// Vertical layout groups: stacking with padding and spacing, alignment,
// skipped inactive children, fitted height, cards attached keeping their
// world placement.
#include <gtest/gtest.h>

#include "host/ui/layout_group.h"
#include "host/ui_fixture.h"

using host::HorizontalAlign;
using host::Rect;
using host::RectTransform;
using host::SceneObject;
using host::VerticalLayoutGroup;
using host::testing::TestWorld;

namespace {

// Each test adds cards to a 600 x 1000 box at the canvas origin, steps the world so that the
// layout runs, then reads canvas rects, in which y grows upwards.
class GroupTest : public ::testing::Test {
protected:
    GroupTest() {
        SceneObject* canvas = ui_fixture::MakeCanvas(tw.world(), "Canvas", 0);
        box = ui_fixture::Box(canvas, "Content", {0, 0}, {600, 1000}, false);
        group = box->AddComponent<VerticalLayoutGroup>();
        // The order is left, right, top, bottom; four different values make a mix-up of two sides
        // show in the expected rects.
        group->SetPadding({10, 20, 30, 40});
        group->SetSpacing(5);
    }
    // The position passed here has no effect on the expected rects, since the group places the
    // card; only the size counts.
    RectTransform* Card(float w, float h) {
        SceneObject* c = ui_fixture::Box(box, "Card", {0, 0}, {w, h});
        return c->GetComponent<RectTransform>();
    }
    TestWorld tw;
    SceneObject* box;
    VerticalLayoutGroup* group;
};

TEST_F(GroupTest, ChildrenAreStackedTopToBottomInsideThePadding) {
    auto* a = Card(100, 200);
    auto* b = Card(300, 100);
    tw.Step();
    // Inner width 570 from x 10; centred; top edge at 1000 - 30.
    EXPECT_EQ(a->CanvasRect(), (Rect{{245, 770}, {345, 970}}));
    // One spacing below the first card gives a top of 770 - 5 = 765; the centre is again 10 + 570
    // / 2 = 295.
    EXPECT_EQ(b->CanvasRect(), (Rect{{145, 665}, {445, 765}}));
    EXPECT_TRUE(a->Driven());
}

TEST_F(GroupTest, LeftAlignmentAndControlledWidth) {
    auto* a = Card(100, 200);
    group->SetChildAlignment(HorizontalAlign::Left);
    tw.Step();
    EXPECT_FLOAT_EQ(a->CanvasRect().min.x, 10);
    group->SetControlChildWidth(true);
    tw.Step();
    // The card now spans the whole inner width, 10 to 600 - 20, while its height stays its own
    // 200.
    EXPECT_EQ(a->CanvasRect(), (Rect{{10, 770}, {580, 970}}));
}

TEST_F(GroupTest, AnInactiveChildTakesNoSpace) {
    auto* a = Card(100, 200);
    auto* b = Card(100, 100);
    tw.Step();
    a->Object().SetActive(false);
    tw.Step();
    // The second card moves up from 765 to the first slot; 965 would mean that the hidden card
    // still cost a spacing.
    EXPECT_FLOAT_EQ(b->CanvasRect().max.y, 970);
}

TEST_F(GroupTest, FitHeightSizesTheGroupToItsChildren) {
    Card(100, 200);
    Card(100, 100);
    group->SetFitHeight(true);
    tw.Step();
    // The sum is 375 in place of the initial 1000, with the spacing counted once, between the two
    // cards.
    EXPECT_FLOAT_EQ(box->GetComponent<RectTransform>()->Size().y, 30 + 200 + 5 + 100 + 40);
}

TEST_F(GroupTest, ACardAttachedKeepingItsWorldPlacementIsArrangedAtTheEnd) {
    Card(100, 200);
    tw.Step();
    SceneObject* card = tw->CreateObject("ObjGroupGridPanel");  // instantiated as a root elsewhere
    card->SetLocalPosition({3000, -50, 0});
    auto* rt = card->AddComponent<RectTransform>();
    rt->SetSizeDelta({100, 50});
    card->SetParent(box, true);
    tw.Step();
    // The kept world placement gives way to the next free slot: the first card ends at 770, so
    // this one runs from 765 down to 715.
    EXPECT_EQ(rt->CanvasRect(), (Rect{{245, 715}, {345, 765}}));
}

TEST(GroupSettings, ATemplateSetsPaddingSpacingAlignmentAndFitting) {
    TestWorld tw;
    SceneObject* o = tw.Instantiate(R"({"name": "Content", "components": [{"type": "RectTransform"},
        {"type": "VerticalLayoutGroup", "settings": {"padding": [1, 2, 3, 4], "spacing": 12,
         "childAlignment": "right", "controlChildWidth": true, "fitHeight": true}}]})");
    auto* g = o->GetComponent<VerticalLayoutGroup>();
    EXPECT_FLOAT_EQ(g->Pad().bottom, 4);
    EXPECT_FLOAT_EQ(g->Spacing(), 12);
    EXPECT_EQ(g->ChildAlignment(), HorizontalAlign::Right);
    EXPECT_TRUE(g->ControlChildWidth());
    EXPECT_TRUE(g->FitHeight());
}

}  // namespace
