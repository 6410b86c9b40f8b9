// The browser's bridge: the simulated advertisements with their overlay and
// their answer after the delay, and a visible failure (error line and a
// failed-to-load report) for what it cannot show.
#include "platform/web_bridge.h"

#include <gtest/gtest.h>

#include "host/io/app.h"
#include "host/ui/ui_text.h"
#include "platform/platform_fixture.h"

namespace {

using platform::AdsType;
using platform::CallBackStatus;
using platform::SimulatedAdBridge;
using platform::WebComponet;
using platformtest::AdRecorder;

// Runs the platform component with the web platform selected. The choice is process-wide state, so
// it is set before the bridge is made and put back when the test ends.
class WebBridgeTest : public platformtest::PlatformFixture {
protected:
    WebBridgeTest() {
        // Must come before MakePlatform: the configured bridge depends on the platform in force at
        // that time.
        host::app::SetPlatform(host::app::kPlatformWeb);
        tw.Instantiate(R"({"name": "Ui", "components": [{"type": "Canvas", "settings": {"sortOrder": 1}},
            {"type": "RectTransform"}]})");
        pc = MakePlatform(false);  // the configured bridge: the page's
    }
    // Without this, later tests in the same binary would get the web bridge as their configured
    // one.
    ~WebBridgeTest() override { host::app::SetPlatform(host::app::kPlatformDesktop); }
    // WebComponet offers the same Overlay() and part names as the simulated bridge, so the checks
    // below mirror that bridge's tests.
    WebComponet* Bridge() { return dynamic_cast<WebComponet*>(&pc->Platform()); }
    bool Shown(const char* name) {
        host::SceneObject* root = Bridge() != nullptr ? Bridge()->Overlay() : nullptr;
        host::SceneObject* o = root != nullptr ? root->FindChild(name) : nullptr;
        return o != nullptr && o->ActiveInHierarchy();
    }
    platform::PlatformComponent* pc = nullptr;
    AdRecorder rec;
};

TEST_F(WebBridgeTest, ThePageUsesTheWebBridge) { ASSERT_NE(Bridge(), nullptr); }

TEST_F(WebBridgeTest, ARewardedVideoShowsTheOverlayAndPaysAfterItsDelay) {
    pc->ShowVideo(rec.CallBack());
    tw.Step();
    EXPECT_TRUE(Shown(SimulatedAdBridge::kFullScreenName));
    const host::SceneObject* label =
        Bridge()->Overlay()->FindChild(SimulatedAdBridge::kFullScreenName)->FindChild("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<host::Text>()->GetText(), "Video ad");
    // The answer falls between 0.4 and about 0.55 seconds, the same window as on the simulated
    // bridge.
    tw.Advance(0.4);
    EXPECT_TRUE(rec.calls.empty()) << "not before the delay";
    tw.Advance(0.15);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0], std::make_pair(4, CallBackStatus::CALL_SUCCESS));
    EXPECT_FALSE(Shown(SimulatedAdBridge::kFullScreenName));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(WebBridgeTest, ABannerShowsTheStripUntilClosed) {
    pc->ShowBanner();
    tw.Step();
    EXPECT_TRUE(Shown(SimulatedAdBridge::kBannerName));
    pc->CloseAd(AdsType::AT_Banner_Bottom);
    tw.Step();
    EXPECT_FALSE(Shown(SimulatedAdBridge::kBannerName));
}

TEST_F(WebBridgeTest, AKindWithNoStandInFailsVisiblyInsteadOfSucceeding) {
    // CheckAd already reports that this kind is unavailable, so a caller that asks first can avoid
    // the failure below.
    EXPECT_FALSE(pc->CheckAd(static_cast<int>(AdsType::AT_Native), "Native"));
    EXPECT_TRUE(pc->CheckAd(static_cast<int>(AdsType::AT_RewardVideo), "Video"));
    // The request is still answered: the callback gets CALL_LOADFALIED, so a caller waiting for a
    // result is not left hanging.
    pc->ShowAd(AdsType::AT_Native, "Native", rec.CallBack(), 0, 0);
    tw.Advance(1.0);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].second, CallBackStatus::CALL_LOADFALIED);
    ASSERT_EQ(tw.Errors().size(), 1u);
    // The error line names the type, which tells the reader of the log what was asked for.
    EXPECT_NE(tw.Errors()[0].find("AT_Native"), std::string::npos) << tw.Errors()[0];
}

TEST(WebBridgeAlone, ARequestNobodyCanAnswerIsAnErrorLine) {
    // This test does not use the fixture, so a platform component published by an earlier test has
    // to be cleared by hand. Otherwise the bridge might find someone to report to.
    platformtest::PlatformFixture::ResetStatics();
    host::ScopedLogCapture log;
    WebComponet bridge;  // no owner, no published platform component
    // With no component to take the report, the request ends at once: one error line, and no
    // overlay is built that nothing could take down again.
    bridge.ShowAd(static_cast<int>(AdsType::AT_RewardVideo), "Video", 0, 0);
    ASSERT_EQ(log.sink.Texts(host::LogLevel::Error).size(), 1u);
    EXPECT_EQ(bridge.Overlay(), nullptr);
}

}  // namespace
