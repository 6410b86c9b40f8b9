// The UI pointer router: the topmost receiving element over both canvases,
// blockers and pass-through, clipping, screen scaling, and presses that the
// world turns into clicks.
#include <gtest/gtest.h>

#include "host/ui/ui_pointer_router.h"
#include "host/ui_fixture.h"

using host::SceneObject;
using host::UiSystem;
using host::Vec2;
using host::testing::TestWorld;
using ui_fixture::Box;
using ui_fixture::FullBox;
using ui_fixture::Recorder;

namespace {

// The game's arrangement: the start scene's canvas with the hammer's touch
// area, and the UI root "Canvas" above it with its five layers.
class Stacking : public ::testing::Test {
protected:
    // The scene's canvas has sort order 0 and the UI root 1, so whatever receives in a layer
    // covers the touch area. The layers themselves must not receive, or each would block the whole
    // scene.
    Stacking() {
        scene = ui_fixture::MakeCanvas(tw.world(), "SceneCanvas", 0);
        touchArea = FullBox(scene, "TouchArea", true);
        Watch(touchArea);
        root = ui_fixture::MakeCanvas(tw.world(), "Canvas", 1);
        // Names count from 1 and the vector from 0: layers[2] is "Layer3".
        for (int i = 1; i <= 5; ++i) layers.push_back(FullBox(root, "Layer" + std::to_string(i), false));
        tw.Step();
    }
    // Watched objects share one journal, so the order of hooks across objects can be checked too.
    void Watch(SceneObject* o) { o->AddComponent<Recorder>()->journal = &journal; }
    // Refreshes the UI system before asking, so a test sees a change made since the last step,
    // such as a new sort order, without stepping again.
    SceneObject* Hit(Vec2 at) {
        UiSystem::Of(tw.world()).Refresh();
        return UiSystem::Of(tw.world()).Router().TopmostAt(at);
    }

    TestWorld tw;
    std::vector<std::string> journal;
    SceneObject* scene;
    SceneObject* touchArea;
    SceneObject* root;
    std::vector<SceneObject*> layers;
};

TEST_F(Stacking, WithNoPanelOpenATouchReachesTheTouchArea) {
    // Press and release are both given before the one step, yet all four hooks must arrive, the
    // exit after the click.
    ui_fixture::Tap(tw, {500, 900});
    EXPECT_EQ(journal,
              (std::vector<std::string>{"TouchArea down", "TouchArea up", "TouchArea click", "TouchArea exit"}));
}

TEST_F(Stacking, APanelWithAReceivingBackgroundBlocksTheTouchArea) {
    SceneObject* page = FullBox(layers[1], "MainPagePanel", true);
    tw.Step();
    EXPECT_EQ(Hit({500, 900}), page);
    ui_fixture::Tap(tw, {500, 900});
    // The page has no Recorder, so an empty journal means the touch did not fall through to the
    // area below.
    EXPECT_TRUE(journal.empty());
}

TEST_F(Stacking, TheHudPassesTouchesOutsideItsButtonsToTheTouchArea) {
    SceneObject* hud = FullBox(layers[2], "GamePanel", false);
    // Covers x 20 to 220 and y 1700 to 1820: the tap at (100, 1750) is inside, the one at (500,
    // 900) outside.
    SceneObject* back = Box(hud, "BackBtn", {20, 1700}, {200, 120});
    Watch(back);
    tw.Step();
    ui_fixture::Tap(tw, {500, 900});
    ui_fixture::Tap(tw, {100, 1750});
    EXPECT_EQ(journal, (std::vector<std::string>{"TouchArea down", "TouchArea up", "TouchArea click", "TouchArea exit",
                                                 "BackBtn down", "BackBtn up", "BackBtn click", "BackBtn exit"}));
}

TEST_F(Stacking, AHigherSortOrderIsOnTopWhateverWasMadeFirst) {
    SceneObject* late = ui_fixture::MakeCanvas(tw.world(), "Under", -1);
    SceneObject* under = FullBox(late, "UnderBox", true);
    tw.Step();
    EXPECT_EQ(Hit({10, 10}), touchArea);
    late->GetComponent<host::Canvas>()->SetSortOrder(5);
    EXPECT_EQ(Hit({10, 10}), under);
}

TEST_F(Stacking, ALaterLayerIsAboveAnEarlierOne) {
    SceneObject* low = FullBox(layers[1], "Low", true);
    SceneObject* high = FullBox(layers[3], "High", true);
    tw.Step();
    EXPECT_EQ(Hit({10, 10}), high);
    high->SetActive(false);
    EXPECT_EQ(Hit({10, 10}), low);
}

TEST_F(Stacking, AChildIsAboveItsParentAndALaterSiblingAboveAnEarlierOne) {
    SceneObject* panel = Box(layers[0], "Panel", {0, 0}, {400, 400});
    SceneObject* first = Box(panel, "First", {0, 0}, {200, 200});
    // First covers 0 to 200 and Second 100 to 300 on both axes, so (150, 150) is in both, (50, 50)
    // in First and (350, 350) in the panel alone.
    SceneObject* second = Box(panel, "Second", {100, 100}, {200, 200});
    tw.Step();
    EXPECT_EQ(Hit({50, 50}), first);
    EXPECT_EQ(Hit({150, 150}), second);
    EXPECT_EQ(Hit({350, 350}), panel);
    second->SetAsFirstSibling();
    EXPECT_EQ(Hit({150, 150}), first);
}

TEST_F(Stacking, ANonReceivingOrDisabledGraphicIsTransparent) {
    SceneObject* card = Box(layers[0], "Card", {0, 0}, {400, 400});
    card->GetComponent<host::Image>()->raycastTarget = false;
    EXPECT_EQ(Hit({10, 10}), touchArea);
    card->GetComponent<host::Image>()->raycastTarget = true;
    EXPECT_EQ(Hit({10, 10}), card);
    card->GetComponent<host::Image>()->SetEnabled(false);
    EXPECT_EQ(Hit({10, 10}), touchArea);
}

TEST_F(Stacking, AClippingParentHidesTheOutsideOfItsChildren) {
    SceneObject* view = Box(layers[0], "Viewport", {0, 0}, {300, 300}, false);
    view->GetComponent<host::RectTransform>()->SetClipChildren(true);
    // Twice the viewport's size: (500, 500) is inside the card but outside the 300 x 300 clip.
    SceneObject* big = Box(view, "Card", {0, 0}, {600, 600});
    tw.Step();
    EXPECT_EQ(Hit({100, 100}), big);
    EXPECT_EQ(Hit({500, 500}), touchArea);
}

TEST_F(Stacking, TheHitAreaFollowsTheElementsScale) {
    SceneObject* img = Box(layers[2], "GearImg", {400, 400}, {100, 100});
    auto* rt = img->GetComponent<host::RectTransform>();
    // With the pivot at the centre, the position must be 450 to keep the box at 400 to 500. Scaled
    // by 2.4 about that centre it spans 330 to 570, which takes in x = 510.
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition({450, 450});
    tw.Step();
    EXPECT_EQ(Hit({510, 450}), touchArea);
    img->SetLocalScale({2.4f, 2.4f, 2.4f});
    EXPECT_EQ(Hit({510, 450}), img);
}

TEST_F(Stacking, PointerPositionsAreScreenPixelsScaledToTheCanvas) {
    SceneObject* btn = Box(layers[0], "Btn", {1000, 1800}, {80, 120});
    UiSystem::Of(tw.world()).SetScreenSize({540, 960});  // half the reference: scale 0.5
    tw.Step();
    // (520, 930) divided by 0.5 is (1040, 1860) on the canvas, inside the button's 1000 to 1080 by
    // 1800 to 1920.
    EXPECT_EQ(Hit({520, 930}), btn);
    EXPECT_EQ(Hit({1040, 1860}), nullptr);  // off the screen
}

TEST_F(Stacking, ADestroyedPanelStopsBlockingAtOnce) {
    SceneObject* popup = FullBox(layers[2], "PopFullPanel", true);
    tw.Step();
    tw->Destroy(popup);
    EXPECT_EQ(Hit({10, 10}), touchArea);  // pending destruction already lets go
}

TEST_F(Stacking, TheUiSystemIsTheWorldsPointerRouter) {
    // No release follows, so the press alone must show up, and it comes through the world's input,
    // not a direct call to the router.
    tw.PointerDown({5, 5});
    tw.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"TouchArea down"}));
}

}  // namespace
