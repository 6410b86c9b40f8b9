// The loss popup over the shipped template: GamePause while it is created,
// "BgImage" raised in the two old versions, and its continue and close
// buttons pressed through the pointer, writing nothing.
#include <string>
#include <variant>

#include "host/io/app.h"
#include "ui/panel/pop_un_full_panel.h"
#include "ui/panel_fixture.h"

namespace {

using My::UI::UILayer;
using paneltest::PanelTest;
using uitest::Lines;

// Both buttons are children of the card, so they move with it when it is raised, and these paths
// hold in every version.
constexpr const char* kContinue = "Canvas/Layer3/PopUnFullPanel/BgImage/ContinueBtn";
constexpr const char* kClose = "Canvas/Layer3/PopUnFullPanel/BgImage/CloseBtn";
constexpr const char* kCard = "Canvas/Layer3/PopUnFullPanel/BgImage";

class LossTest : public PanelTest {
protected:
    // The last step is the popup's first frame, so tests meet it as the player does.
    void LoseAndShow() {
        StartRun();
        tw.Step();
        Lose();
        tw.Step();
    }
    // The anchored position is in canvas units with y upwards, so a raised card has the larger y.
    host::Vec2 CardPosition() {
        host::UiSystem::Of(tw.world()).Refresh();
        return host::RectTransform::Of(*Find(kCard))->AnchoredPosition();
    }
    void ExpectBackOnLayer2() {
        My::UI::BaseUI* page = ui().GetPanel("MainPagePanel");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->parentLayer, UILayer::Layer2);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(dynamic_cast<uitest::StandInPanel*>(page)->openArg));
        EXPECT_FALSE(ui().IsRecorded("PopUnFullPanel"));
        EXPECT_EQ(Find("Canvas/Layer3/PopUnFullPanel"), nullptr);
    }
};

TEST_F(LossTest, CreatingItBroadcastsGamePauseInsideTheOpen) {
    Build();
    StartRun();
    tw.Step();
    uitest::Journal().clear();
    // Opened by hand and with no frame stepped, so GamePause has to be sent while the popup is
    // being created.
    ui().OpenUI("PopUnFullPanel", UILayer::Layer3, UILayer::Layer3);
    EXPECT_EQ(uitest::Take(), (Lines{"GamePause"}));
}

// The save text is compared whole, and ShowId must still be 1: a loss changes neither the gold nor
// any level.
TEST_F(LossTest, ContinueClosesTheBannerRequestsAnInterstitialAndReturnsOnLayer2WritingNothing) {
    Build();
    Piece("apple");
    LoseAndShow();
    const std::string save = SaveText();
    uitest::Journal().clear();
    Press(kContinue);
    const int banner = LineIndex(kCloseBanner);
    const int interstitial = LineIndex(kShowInterstitial);
    // Without this a banner line that was never logged, having a negative index, would let the
    // order check below pass.
    ASSERT_GE(banner, 0);
    EXPECT_GT(interstitial, banner);
    EXPECT_EQ(uitest::Take(), (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open", "GameExit"}));
    ExpectBackOnLayer2();
    EXPECT_EQ(SaveText(), save);
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 1);
    // The simulated bridge completes the interstitial later; nothing else follows.
    tw.Advance(1.0);
    EXPECT_TRUE(tw.Errors().empty());
}

// The absent interstitial is the only difference from continue: banner, journal, layer and
// untouched save are all the same.
TEST_F(LossTest, CloseDoesTheSameWithoutAnInterstitial) {
    Build();
    LoseAndShow();
    const std::string save = SaveText();
    uitest::Journal().clear();
    Press(kClose);
    EXPECT_TRUE(Logged(kCloseBanner));
    EXPECT_FALSE(Logged(kShowInterstitial));
    EXPECT_EQ(uitest::Take(), (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open", "GameExit"}));
    ExpectBackOnLayer2();
    EXPECT_EQ(SaveText(), save);
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 1);
}

TEST_F(LossTest, TwoPressesOfContinueInOneFrameRequestOneInterstitial) {
    Build();
    LoseAndShow();
    uitest::Journal().clear();
    Press(kContinue, 2);
    int interstitials = 0;
    // Counts over everything logged since the fixture started, so a request made earlier than the
    // presses would fail the test too.
    for (const std::string& l : tw.Infos()) interstitials += l == kShowInterstitial ? 1 : 0;
    EXPECT_EQ(interstitials, 1);
    EXPECT_EQ(uitest::Take(), (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open", "GameExit"}));
}

TEST_F(LossTest, ThePopupBlocksTheTouchAreaEverywhere) {
    Build();
    LoseAndShow();
    host::SceneObject* popup = Find("Canvas/Layer3/PopUnFullPanel");
    for (host::Vec2 at : {host::Vec2{5, 5}, host::Vec2{1075, 1915}, host::Vec2{540, 960}, host::Vec2{540, 100}}) {
        host::SceneObject* hit = TopmostAt(at);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit == popup || hit->IsChildOf(popup)) << at.x << "," << at.y << ": " << hit->Name();
    }
}

// raisedBy is added to the y of the card's shipped position, in canvas units; 0 means the version
// leaves the card alone.
struct VersionCase {
    const char* version;
    float raisedBy;
};

class LossVersion : public LossTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(LossVersion, TheCardSitsHigherOnlyInTheTwoOldVersions) {
    Build();
    const host::Vec2 shipped{0, -220};  // as the template puts it
    // Set after Build but before the loss, since the version is looked at when the popup is
    // created.
    host::app::SetVersion(GetParam().version);
    LoseAndShow();
    // For 1.0.0 this expects -220 + 500 = 280, for 1.1.0 the shipped -220.
    EXPECT_EQ(CardPosition(), (host::Vec2{shipped.x, shipped.y + GetParam().raisedBy}));
    // The buttons ride with the card and still take presses where they now are.
    Press(kClose);
    EXPECT_FALSE(ui().IsRecorded("PopUnFullPanel"));
}

// Only the exact texts "1.0.0" and "1.0.1" raise the card. The near misses, a shorter "1.0" and
// "1.0.1 " with a trailing space, guard against matching by prefix or after trimming.
INSTANTIATE_TEST_SUITE_P(Versions, LossVersion,
                         ::testing::Values(VersionCase{"1.0.0", 500}, VersionCase{"1.0.1", 500},
                                           VersionCase{"1.1.0", 0}, VersionCase{"1.0.2", 0}, VersionCase{"1.0", 0},
                                           VersionCase{"1.0.1 ", 0}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                             // Test names allow no dots or spaces, so each becomes an underscore.
                             // The names stay distinct: "1.0.1" gives v1_0_1 and "1.0.1 " gives
                             // v1_0_1_.
                             std::string name;
                             for (const char ch : std::string(info.param.version)) {
                                 name += (ch >= '0' && ch <= '9') ? ch : '_';
                             }
                             return "v" + name;
                         });

// Reads the version without setting one, so it also depends on no earlier test in the process
// leaving its own version behind.
TEST_F(LossTest, TheBuildShipsAVersionThatLeavesTheCardInPlace) { EXPECT_EQ(host::app::Version(), "1.1.0"); }

TEST_F(LossTest, AWinPopupTemplateWithoutBgImageLogsAnErrorAndStillPauses) {
    // The buttons hang directly on the root, so the card is the only thing missing.
    tw.Asset("UI/PopUnFullPanel.tpl.json", R"({"name": "PopUnFullPanel", "children": [
        {"name": "ContinueBtn", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "CloseBtn", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]})");
    Build();
    // A version that raises the card, so that the popup really looks for BgImage. Not finding it
    // costs one error naming it; the pause is still sent and the popup stays open.
    host::app::SetVersion("1.0.0");
    uitest::Journal().clear();
    ui().OpenUI("PopUnFullPanel", UILayer::Layer3, UILayer::Layer3);
    EXPECT_EQ(uitest::Take(), (Lines{"GamePause"}));
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("BgImage"), std::string::npos);
    EXPECT_TRUE(ui().IsRecorded("PopUnFullPanel"));
}

}  // namespace
