// The simulated bridge's visible advertisements: a labelled full-screen
// overlay for a rewarded video or an interstitial while its answer is due,
// a labelled strip for a banner until it is closed, on a canvas above the UI
// root; the answers and their timing stay the base bridge's.
#include "platform/simulated_ads.h"

#include <gtest/gtest.h>

#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_text.h"
#include "platform/platform_fixture.h"

namespace {

using platform::AdsType;
using platform::CallBackStatus;
using platform::SimulatedAdBridge;
using platformtest::AdRecorder;

// Gives each test a scene with one touchable element, "Below", and the simulated bridge. The
// helpers accept a missing bridge, overlay or part, so a broken case fails on a readable value
// instead of a null pointer.
class SimulatedAdsTest : public platformtest::PlatformFixture {
protected:
    SimulatedAdsTest() {
        // A full-screen UI element under the overlay, as the HUD's touch area or a panel is.
        tw.Instantiate(R"({"name": "Ui", "components": [{"type": "Canvas", "settings": {"sortOrder": 1}},
            {"type": "RectTransform"}], "children": [{"name": "Below", "components": [
            {"type": "RectTransform", "settings": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "Image"}]}]})");
        pc = MakePlatform(false);  // the configured bridge: simulated
    }
    // Null when the component runs on another kind of bridge.
    SimulatedAdBridge* Bridge() { return dynamic_cast<SimulatedAdBridge*>(&pc->Platform()); }
    host::SceneObject* Part(const char* name) {
        host::SceneObject* root = Bridge() != nullptr ? Bridge()->Overlay() : nullptr;
        return root != nullptr ? root->FindChild(name) : nullptr;
    }
    // Asks for the state in the hierarchy, so a part under a hidden overlay root counts as not
    // shown.
    bool Shown(const char* name) {
        host::SceneObject* o = Part(name);
        return o != nullptr && o->ActiveInHierarchy();
    }
    std::string Label(const char* name) {
        host::SceneObject* l = Part(name) != nullptr ? Part(name)->FindChild("Label") : nullptr;
        return l != nullptr ? l->GetComponent<host::Text>()->GetText() : "<none>";
    }
    // Names the element that would receive a touch at this point, which is how the tests tell
    // whether the overlay blocks the game.
    std::string HitAt(host::Vec2 at) {
        host::SceneObject* hit = host::UiSystem::Of(tw.world()).Router().HitTest(tw.world(), at);
        return hit != nullptr ? hit->Name() : "<none>";
    }
    platform::PlatformComponent* pc = nullptr;
    AdRecorder rec;
};

TEST_F(SimulatedAdsTest, TheConfiguredSimulatedBridgeShowsTheAdvertisements) {
    ASSERT_NE(Bridge(), nullptr);
    EXPECT_EQ(Bridge()->Overlay(), nullptr) << "made on the first request";
}

TEST_F(SimulatedAdsTest, ARewardedVideoShowsALabelledOverlayForItsDelayAndPaysAsBefore) {
    pc->ShowVideo(rec.CallBack());
    tw.Step();
    EXPECT_TRUE(Shown(SimulatedAdBridge::kFullScreenName));
    EXPECT_EQ(Label(SimulatedAdBridge::kFullScreenName), "Video ad");
    // The two advances bracket the delay: nothing is paid after 0.4 seconds, and another 0.15 is
    // enough for the overlay to go and the callback to run.
    tw.Advance(0.4);
    EXPECT_TRUE(Shown(SimulatedAdBridge::kFullScreenName));
    EXPECT_TRUE(rec.calls.empty());
    tw.Advance(0.15);
    EXPECT_FALSE(Shown(SimulatedAdBridge::kFullScreenName));
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0], std::make_pair(4, CallBackStatus::CALL_SUCCESS));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(SimulatedAdsTest, AnInterstitialShowsTheAdLabel) {
    pc->ShowInterstitial();
    tw.Step();
    EXPECT_TRUE(Shown(SimulatedAdBridge::kFullScreenName));
    EXPECT_EQ(Label(SimulatedAdBridge::kFullScreenName), "Ad");
    tw.Advance(0.6);
    EXPECT_FALSE(Shown(SimulatedAdBridge::kFullScreenName));
}

TEST_F(SimulatedAdsTest, AFullScreenAdvertisementTakesEveryTouchWhileShown) {
    // The starting state: without an advertisement the touch reaches the game's element, so the
    // change below is due to the overlay.
    EXPECT_EQ(HitAt({540, 960}), "Below");
    pc->ShowVideo(rec.CallBack());
    tw.Step();
    EXPECT_EQ(HitAt({540, 960}), SimulatedAdBridge::kFullScreenName);
    // A point near the corner, as well as the centre, shows that the blocking covers the screen
    // and not just the label.
    EXPECT_EQ(HitAt({10, 10}), SimulatedAdBridge::kFullScreenName);
    tw.Advance(0.6);
    EXPECT_EQ(HitAt({540, 960}), "Below");
}

TEST_F(SimulatedAdsTest, TheOverlayIsACanvasAboveTheUiRoot) {
    pc->ShowBanner();
    tw.Step();
    ASSERT_NE(Bridge()->Overlay(), nullptr);
    const host::Canvas* canvas = Bridge()->Overlay()->GetComponent<host::Canvas>();
    ASSERT_NE(canvas, nullptr);
    // 1 is the sort order of the fixture's own "Ui" canvas.
    EXPECT_GT(canvas->SortOrder(), 1);
    EXPECT_EQ(host::UiSystem::Of(tw.world()).Canvases().back(), canvas);
}

TEST_F(SimulatedAdsTest, ABannerIsALabelledStripAtTheBottomUntilClosedAndTakesNoTouch) {
    pc->ShowBanner();
    // Two seconds is far beyond the delay of a full-screen advertisement, so a banner that timed
    // out in the same way would be gone by now.
    tw.Advance(2.0);
    ASSERT_TRUE(Shown(SimulatedAdBridge::kBannerName));
    EXPECT_EQ(Label(SimulatedAdBridge::kBannerName), "Ad");
    // The layout must be brought up to date before the rectangle is read.
    host::UiSystem::Of(tw.world()).Refresh();
    const host::Rect r = host::RectTransform::Of(*Part(SimulatedAdBridge::kBannerName))->CanvasRect();
    // y grows upwards, so a lower edge of 0 is the bottom of the canvas. The strip spans its width
    // of 1080, while the height is checked loosely, between 50 and 400.
    EXPECT_FLOAT_EQ(r.min.y, 0);
    EXPECT_FLOAT_EQ(r.min.x, 0);
    EXPECT_FLOAT_EQ(r.max.x, 1080);
    EXPECT_GT(r.max.y, 50);
    EXPECT_LT(r.max.y, 400);
    // The point at y 40 lies inside the strip, whose top is above 50, so reaching "Below" proves
    // that the strip itself receives no touches.
    EXPECT_EQ(HitAt({540, 40}), "Below") << "the game under the strip plays on";
    pc->CloseAd(AdsType::AT_Banner_Bottom);
    tw.Step();
    EXPECT_FALSE(Shown(SimulatedAdBridge::kBannerName));
}

TEST_F(SimulatedAdsTest, ASecondVideoWhileOneShowsKeepsTheOverlayForItsOwnDelay) {
    pc->ShowVideo(rec.CallBack());
    tw.Advance(0.3);
    pc->ShowVideo(rec.CallBack());
    // With a delay of about half a second, the first request ends near 0.5 and the second near
    // 0.8. At 0.6 the overlay must still be up, and at 0.9 it must be gone. Hiding it on the first
    // answer would fail here.
    tw.Advance(0.3);  // the first one's time is up, the second's not
    EXPECT_TRUE(Shown(SimulatedAdBridge::kFullScreenName));
    tw.Advance(0.3);
    EXPECT_FALSE(Shown(SimulatedAdBridge::kFullScreenName));
}

TEST_F(SimulatedAdsTest, OtherBridgesShowNothing) {
    platform::PlatformComponent* java = MakePlatform(true);
    java->ShowVideo(rec.CallBack());
    tw.Step();
    EXPECT_EQ(dynamic_cast<SimulatedAdBridge*>(&java->Platform()), nullptr);
    // Searched in the whole world by name, because this bridge has no Overlay() to ask.
    EXPECT_EQ(tw->Find(SimulatedAdBridge::kOverlayName), nullptr);
}

TEST_F(SimulatedAdsTest, TheOverlayGoesWithThePlatformComponent) {
    pc->ShowVideo(rec.CallBack());
    tw.Step();
    ASSERT_NE(tw->Find(SimulatedAdBridge::kOverlayName), nullptr);
    tw->Destroy(&pc->Object());
    // Runs past the moment the answer was due, so a timer that survived its component would show
    // up as a call or an error.
    tw.Advance(1.0);
    EXPECT_EQ(tw->Find(SimulatedAdBridge::kOverlayName), nullptr);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_TRUE(tw.Errors().empty());
}

}  // namespace
