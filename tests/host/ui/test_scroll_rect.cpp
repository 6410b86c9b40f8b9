// Scrolling lists: dragging moves the content within its bounds, a drag is
// no click while a tap is, the pressed card lets go when a drag begins, and
// the viewport clips.
#include <gtest/gtest.h>

#include "host/ui/button.h"
#include "host/ui/layout_group.h"
#include "host/ui/scroll_rect.h"
#include "host/ui_fixture.h"

using host::Button;
using host::RectTransform;
using host::SceneObject;
using host::ScrollRect;
using host::Vec2;
using host::testing::TestWorld;

namespace {

// A list of 6 cards 200 high, 20 apart, in a viewport 500 high at (0, 500):
// content height 6 x 200 + 5 x 20 = 1300, so it scrolls by up to 800.
class ListTest : public ::testing::Test {
protected:
    // Builds the list in the order a game screen might: viewport, content with its layout group,
    // then cards moved in one by one. Each card's button records its index in clicked, so a test
    // can tell which card was hit.
    ListTest() {
        SceneObject* canvas = ui_fixture::MakeCanvas(tw.world(), "Canvas", 0);
        viewport = ui_fixture::Box(canvas, "Viewport", {0, 500}, {600, 500});
        viewport->GetComponent<host::Image>()->color = host::Color::Clear();
        list = viewport->AddComponent<ScrollRect>();
        content = tw->CreateObject("Content", viewport);
        auto* crt = content->AddComponent<RectTransform>();
        // Anchors and pivot on the top edge make the content hang from the viewport's top, so a
        // growing height extends it downwards and offset 0 shows the first card.
        crt->SetAnchors({0, 1}, {1, 1});
        crt->SetPivot({0.5f, 1});
        crt->SetSizeDelta({0, 0});
        auto* group = content->AddComponent<host::VerticalLayoutGroup>();
        group->SetSpacing(20);
        group->SetFitHeight(true);
        group->SetControlChildWidth(true);
        list->SetContent(crt);
        for (int i = 0; i < 6; ++i) {
            SceneObject* card = ui_fixture::Box(canvas, "Card" + std::to_string(i), {0, 0}, {600, 200});
            // The card is created under the canvas and attached keeping its world placement; the
            // content's group then arranges it after the cards already there.
            card->SetParent(content, true);
            auto* b = card->AddComponent<Button>();
            // The index is captured by value, because i changes with each turn of the loop and is
            // gone when the click arrives.
            b->onClick.Add([this, i] { clicked.push_back(i); });
            buttons.push_back(b);
        }
        // Lays everything out before a test presses, since hits and scroll bounds depend on the
        // cards' final rects.
        tw.Step();
    }
    TestWorld tw;
    SceneObject* viewport;
    SceneObject* content;
    ScrollRect* list;
    std::vector<Button*> buttons;
    std::vector<int> clicked;
};

TEST_F(ListTest, TheContentFitsItsCardsAndStartsAtTheTop) {
    EXPECT_FLOAT_EQ(content->GetComponent<RectTransform>()->Size().y, 1300);
    EXPECT_FLOAT_EQ(list->MaxOffset(), 800);
    EXPECT_FLOAT_EQ(list->Offset(), 0);
}

TEST_F(ListTest, ATapOnACardClicksIt) {
    ui_fixture::Tap(tw, {300, 900});  // the first card: 1000 down to 800
    EXPECT_EQ(clicked, (std::vector<int>{0}));
}

TEST_F(ListTest, AMoveWithinTheThresholdIsStillATap) {
    // The move is (6, 8), whose length is 10, and it ends inside the same card, which spans 800 to
    // 1000.
    tw.PointerDown({300, 900});
    tw.PointerMove({306, 908});  // 10 units: not more than the threshold
    tw.PointerUp({306, 908});
    tw.Step();
    EXPECT_EQ(clicked, (std::vector<int>{0}));
    EXPECT_FLOAT_EQ(list->Offset(), 0);
}

TEST_F(ListTest, DraggingUpScrollsTheListAndIsNoClick) {
    tw.PointerDown({300, 900});
    tw.PointerMove({300, 950});
    tw.PointerMove({300, 1000});
    tw.PointerUp({300, 1000});
    tw.Step();
    EXPECT_TRUE(clicked.empty());
    // The full 900 to 1000 counts, including the first part of the move that started the drag.
    EXPECT_FLOAT_EQ(list->Offset(), 100);
    // The second card's top (at 780 before) is now at 880.
    ui_fixture::Tap(tw, {300, 870});
    // At offset 0 the same point would hit the first card, so this also shows that hits follow the
    // scrolled content.
    EXPECT_EQ(clicked, (std::vector<int>{1}));
}

TEST_F(ListTest, TheDraggedCardLetsGoOfItsPressedLookWhenTheDragBegins) {
    tw.PointerDown({300, 900});
    tw.Step();
    EXPECT_TRUE(buttons[0]->IsPressed());
    // The pointer is still down here; the drag alone, not a release, must end the pressed state.
    tw.PointerMove({300, 960});
    tw.Step();
    EXPECT_FALSE(buttons[0]->IsPressed());
}

TEST_F(ListTest, TheOffsetIsClampedAtBothEnds) {
    tw.PointerDown({300, 600});
    tw.PointerMove({300, 600 + 5000});
    tw.Step();
    EXPECT_FLOAT_EQ(list->Offset(), 800);
    // The same drag goes on without a release, so one gesture reaches both ends.
    tw.PointerMove({300, 600 - 5000});
    tw.PointerUp({300, 600 - 5000});
    tw.Step();
    EXPECT_FLOAT_EQ(list->Offset(), 0);
}

TEST_F(ListTest, AListThatShrinksScrollsBackWithinItsBounds) {
    list->SetOffset(800);
    // The vector keeps its pointers to the destroyed buttons, so only the first two entries may be
    // used after this.
    for (std::size_t i = 2; i < buttons.size(); ++i) tw->Destroy(&buttons[i]->Object());
    tw.Step(2);
    // The bound stops at 0 and does not become 420 - 500 = -80, and the old offset of 800 has to
    // follow it down.
    EXPECT_FLOAT_EQ(list->MaxOffset(), 0);  // 2 cards: 420, less than the viewport
    EXPECT_FLOAT_EQ(list->Offset(), 0);
}

TEST_F(ListTest, CardsOutsideTheViewportAreClippedForHitsAndDrawing) {
    // The third card (560 to 360 below the viewport's top) is partly below
    // the viewport's bottom at 500.
    SceneObject* third = &buttons[2]->Object();
    // The point lies inside the third card, which spans 360 to 560, but below the viewport's
    // bottom edge, so nothing may be hit.
    EXPECT_EQ(host::UiSystem::Of(tw.world()).Router().TopmostAt({300, 450}), nullptr);
    const auto clip = host::UiSystem::Of(tw.world()).ClipRect(*third);
    ASSERT_TRUE(clip.has_value());
    // The clip is the viewport's whole rect, not its overlap with the card.
    EXPECT_EQ(*clip, (host::Rect{{0, 500}, {600, 1000}}));
}

TEST_F(ListTest, APressOutsideTheListDoesNotDragIt) {
    // The press is outside the viewport, which ends at x = 600 and starts at y = 500; the 500
    // units moved afterwards must not count.
    tw.PointerDown({800, 100});
    tw.PointerMove({800, 600});
    tw.PointerUp({800, 600});
    tw.Step();
    EXPECT_FLOAT_EQ(list->Offset(), 0);
}

TEST(ScrollRectSettings, ATemplateNamesContentViewportAndThreshold) {
    TestWorld tw;
    // The references are paths below the object itself and name children that appear later in the
    // same template.
    SceneObject* o = tw.Instantiate(R"({"name": "ActSV", "components": [{"type": "RectTransform"},
        {"type": "ScrollRect", "settings": {"content": {"$object": "Viewport/Content"},
                                            "viewport": {"$object": "Viewport"}, "dragThreshold": 16}}],
        "children": [{"name": "Viewport", "components": [{"type": "RectTransform"}],
                      "children": [{"name": "Content", "components": [{"type": "RectTransform"}]}]}]})");
    auto* s = o->GetComponent<ScrollRect>();
    EXPECT_EQ(&s->Content()->Object(), o->FindChild("Viewport/Content"));
    EXPECT_EQ(&s->Viewport()->Object(), o->FindChild("Viewport"));
    // The template does not ask for clipping; being named as the viewport is what turns it on.
    EXPECT_TRUE(s->Viewport()->ClipChildren());
    EXPECT_FLOAT_EQ(s->dragThreshold, 16);
}

}  // namespace
