// Buttons: clicks through the label, releases elsewhere, the pressed tint,
// listener lists changed during a click, and settings.
#include <gtest/gtest.h>

#include "host/ui/button.h"
#include "host/ui/ui_text.h"
#include "host/ui_fixture.h"

using host::Button;
using host::Color;
using host::SceneObject;
using host::Vec2;
using host::testing::TestWorld;

namespace {

// Sends pointer presses and direct clicks to a button and checks what its listeners, tint and
// pressed state do. The fixture builds a canvas, a button with an image and a label stretched over
// it, and adds a counting listener before any other. Pointer tests go through hit testing and need
// a Step to take effect, while the listener list tests mostly call Click() directly. What stays
// fixed throughout is that listeners may change the list, or destroy the button, while a click is
// running.
class ButtonTest : public ::testing::Test {
protected:
    ButtonTest() {
        canvas = ui_fixture::MakeCanvas(tw.world(), "Canvas", 0);
        // Covers x from 100 to 500 and y from 100 to 250, so the point {300, 175} used below is
        // its middle.
        btnObj = ui_fixture::Box(canvas, "StartGameBtn", {100, 100}, {400, 150});
        button = btnObj->AddComponent<Button>();
        label = tw->CreateObject("Label", btnObj);
        auto* rt = label->AddComponent<host::RectTransform>();
        // Anchors at both corners with a size delta of zero stretch the label over the whole
        // button.
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
        label->AddComponent<host::Text>()->SetText("进入游戏");
        // Added first, so it runs before the listeners added in the tests; a later one that throws
        // or destroys the canvas still leaves this click counted.
        button->onClick.Add([this] { ++clicks; });
        tw.Step();
    }
    TestWorld tw;
    SceneObject* canvas;
    SceneObject* btnObj;
    SceneObject* label;
    Button* button;
    int clicks = 0;
};

TEST_F(ButtonTest, PressingTheLabelAndReleasingOnTheImageClicksTheButton) {
    // The label covers the whole button but does not receive: the press on
    // it and the release both resolve to the button's image.
    tw.PointerDown({300, 175});
    // Just inside the button's corner and far from the press, so a click needs the same target,
    // not the same point.
    tw.PointerUp({105, 105});
    tw.Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ATextDoesNotReceiveThePointerByDefault) {
    EXPECT_FALSE(label->GetComponent<host::Text>()->raycastTarget);
    // The label lies on top at this point, yet the button's object is found because the text is
    // passed over.
    EXPECT_EQ(host::UiSystem::Of(tw.world()).Router().TopmostAt({300, 175}), btnObj);
}

TEST_F(ButtonTest, AReleaseOffTheButtonIsNoClick) {
    tw.PointerDown({300, 175});
    tw.PointerUp({900, 900});
    tw.Step();
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, TheImageIsTintedWhileHeldAndRestoredOnRelease) {
    auto* img = btnObj->GetComponent<host::Image>();
    tw.PointerDown({300, 175});
    // The pressed state and tint are read after a frame, with the pointer still down.
    tw.Step();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(img->DrawColor(), button->pressedColor);
    tw.PointerUp({300, 175});
    tw.Step();
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(img->DrawColor(), Color::White());
}

TEST_F(ButtonTest, ANonInteractableButtonShowsItsDisabledColourAndDoesNotClick) {
    button->SetInteractable(false);
    ui_fixture::Tap(tw, {300, 175});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(btnObj->GetComponent<host::Image>()->DrawColor(), button->disabledColor);
}

TEST_F(ButtonTest, AListenerAddedDuringAClickRunsFromTheNextClick) {
    int added = 0;
    button->onClick.Add([&] {
        // A hundred additions make the list grow while one of its entries is running. The first
        // click adds 100 that stay silent; the second runs those, giving 100, and adds another 100
        // that wait in turn.
        for (int i = 0; i < 100; ++i) button->onClick.Add([&] { ++added; });  // grows the list under the call
    });
    button->Click();
    EXPECT_EQ(added, 0);
    EXPECT_EQ(clicks, 1);
    button->Click();
    EXPECT_EQ(added, 100);
}

TEST_F(ButtonTest, AListenerRemovedDuringAClickDoesNotRunAfterwards) {
    host::ClickListeners::Id later = 0;
    int laterRuns = 0;
    // Captures the id by reference because it is only known after the next Add.
    button->onClick.Add([&] { button->onClick.Remove(later); });
    later = button->onClick.Add([&] { ++laterRuns; });
    button->Click();
    button->Click();
    // Zero even for the first click, so a removal takes effect within the click that is already
    // under way.
    EXPECT_EQ(laterRuns, 0);
    EXPECT_EQ(clicks, 2);
    // The fixture's counter and the remover remain; the second click's removal of an id already
    // gone changed nothing.
    EXPECT_EQ(button->onClick.Count(), 2u);
}

TEST_F(ButtonTest, AListenerMayRemoveItselfAndClearTheList) {
    host::ClickListeners::Id self = 0;
    self = button->onClick.Add([&] {
        // Removing the running listener reports success, and its captures must stay usable for the
        // Clear that follows.
        EXPECT_TRUE(button->onClick.Remove(self));
        button->onClick.Clear();
    });
    button->Click();
    EXPECT_EQ(button->onClick.Count(), 0u);
    EXPECT_FALSE(button->onClick.Remove(self));
}

TEST_F(ButtonTest, AListenerMayDestroyTheButtonsPanel) {
    // Destroys the button from inside its own click, so the rest of the click must cope with the
    // panel going away.
    button->onClick.Add([&] { tw->Destroy(canvas); });
    ui_fixture::Tap(tw, {300, 175});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(tw->Find("StartGameBtn"), nullptr);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(ButtonTest, AnErrorInAListenerEndsTheClickAndIsLogged) {
    button->onClick.Add([] { throw host::GameError("bad click"); });
    ui_fixture::Tap(tw, {300, 175});
    // The error ends up in the log instead of leaving Tap, and it is logged once.
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("bad click"), std::string::npos);
    EXPECT_EQ(clicks, 1);
    ui_fixture::Tap(tw, {300, 175});  // the list still works
    EXPECT_EQ(clicks, 2);
}

TEST(ButtonSettings, ATemplateSetsColoursAndTheTargetGraphic) {
    TestWorld tw;
    SceneObject* o = tw.Instantiate(R"({"name": "Btn", "components": [
        {"type": "RectTransform"}, {"type": "Image"},
        {"type": "Button", "settings": {"interactable": false, "pressedColor": [0.5, 0.5, 0.5],
                                         "targetGraphic": {"$component": "Icon", "type": "Image"}}}],
        "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})");
    auto* b = o->GetComponent<Button>();
    EXPECT_FALSE(b->Interactable());
    // Three numbers are given for the colour, and alpha is filled in as 1.
    EXPECT_EQ(b->pressedColor, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(b->TargetGraphic(), o->FindChild("Icon")->GetComponent<host::Image>());
    // The disabled tint lands on the child's image although the button's own object has one too.
    EXPECT_EQ(o->FindChild("Icon")->GetComponent<host::Image>()->Tint(), b->disabledColor);
}

}  // namespace
