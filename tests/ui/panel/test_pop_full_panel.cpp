// The win popup over the shipped template: GamePause while it is created,
// the winnings counted from the carrier on its first frame (tags, active
// flags, 32-bit wrap), and its collect and back buttons pressed through the
// pointer.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "host/io/app.h"
#include "ui/panel/pop_full_panel.h"
#include "ui/panel_fixture.h"

namespace {

using My::UI::UILayer;
using My::UI::Panel::PopFullPanel;
using paneltest::PanelTest;
using paneltest::SceneSetup;
using uitest::Lines;

// The shipped asset root, taken before any fixture moves the root.
const std::filesystem::path kShippedRoot = host::Resources::Root();

// Full paths from the canvas, valid only while the popup is open on Layer3; once it has closed,
// Find returns null for them.
constexpr const char* kCollect = "Canvas/Layer3/PopFullPanel/BgImage/CollectBtn";
constexpr const char* kBack = "Canvas/Layer3/PopFullPanel/BgImage/BackBtn";

// Unless a test changes the setup, the player holds 100 gold, the fixed bonus is 100 and a piece
// earns 20. A filled belt then wins 100 + 7 * 20 = 240 and collecting leaves 340. The belt has to
// be filled before WinAndShow, whose last step is the frame that counts it.
class WinTest : public PanelTest {
protected:
    // Null when the popup is not open, so tests call through it only between WinAndShow and the
    // press that closes it.
    PopFullPanel* Popup() { return dynamic_cast<PopFullPanel*>(ui().GetPanel("PopFullPanel")); }
    std::string TextOf(const char* name) {
        host::SceneObject* o = Find(std::string("Canvas/Layer3/PopFullPanel/BgImage/") + name);
        return o != nullptr ? o->GetComponent<host::Text>()->GetText() : "<none>";
    }
    // Seven uncrushed untagged pieces, and pieces that do not count: crushed,
    // obstacles, parked, and a child of a piece.
    void FillBelt() {
        for (int i = 0; i < 7; ++i) Piece("apple");
        Piece("apple", "objUsed");
        Piece("pear", "objUsed");
        Piece("rock", "zhangai");
        Piece("kiwi", "Untagged", false);
        Piece("pear", "Untagged", false);
        // Hung below the first piece rather than on the carrier: a count that walked deeper than
        // the carrier's direct children would come out above 7.
        tw->CreateObject("Model", carrier->Child(0));
    }
    // The first step lets the run begin before it is won; the second is the popup's first frame,
    // which counts the belt and fills the texts.
    void WinAndShow() {
        StartRun();
        tw.Step();
        Win();
        tw.Step();
    }
    // Tells apart no page, a page opened without an argument and one given a layer. Any other kind
    // of argument makes std::get throw, which fails the test.
    std::string MainPageLayerArg() {
        auto* page = dynamic_cast<uitest::StandInPanel*>(ui().GetPanel("MainPagePanel"));
        if (page == nullptr) return "<no main page>";
        if (std::holds_alternative<std::monostate>(page->openArg)) return "none";
        return My::UI::LayerName(std::get<UILayer>(page->openArg));
    }
};

TEST_F(WinTest, CreatingItBroadcastsGamePauseInsideTheOpen) {
    Build();
    StartRun();
    tw.Step();
    uitest::Journal().clear();
    // Opened directly, with no frame stepped before the journal is read, so the broadcast can only
    // have come from inside OpenUI.
    ui().OpenUI("PopFullPanel", My::UI::kNoArg, UILayer::Layer3);
    EXPECT_EQ(uitest::Take(), (Lines{"GamePause"}));
}

// Of the carrier's twelve direct children only seven count: two are crushed, one is an obstacle
// and two are parked. Nothing is paid yet, so the gold row still shows the 100 held.
TEST_F(WinTest, TheFirstFrameShowsTheBonusTheRemainingPiecesTimesTheEarningAndTheGold) {
    Build();
    FillBelt();
    WinAndShow();
    EXPECT_EQ(TextOf("BonusRow/JucEarTex"), "100");
    EXPECT_EQ(TextOf("FruitRow/BonEarTex"), "7 X 20");
    EXPECT_EQ(TextOf("GoldRow/GoldTex"), "100");
    EXPECT_EQ(Popup()->fixedBonus, 100);
    EXPECT_EQ(Popup()->remainNum, 7);
    EXPECT_EQ(Popup()->upgradeEarning, 20);
    EXPECT_EQ(Popup()->Winnings(), 240);
}

TEST_F(WinTest, CollectingPaysTheWinningsOnceAdvancesBothLevelsAndReturnsToTheMainPageOnLayer3) {
    Build();
    FillBelt();
    WinAndShow();
    uitest::Journal().clear();
    Press(kCollect);
    EXPECT_TRUE(Logged(kCloseBanner));
    EXPECT_EQ(dc().Gold, 340);
    EXPECT_NE(SaveText().find("<PlayerGold>340</PlayerGold>"), std::string::npos) << SaveText();
    EXPECT_EQ(dc().SceneId, "2");
    EXPECT_EQ(dc().ObjGrpID, "11");
    EXPECT_EQ(dc().ShowId, 2);
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 2);
    // The order matters: the main page is created, initialised and opened before GameExit goes
    // out.
    EXPECT_EQ(uitest::Take(), (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open", "GameExit"}));
    EXPECT_EQ(ui().GetPanel("MainPagePanel")->parentLayer, UILayer::Layer3);
    EXPECT_EQ(MainPageLayerArg(), "Layer3");
    EXPECT_FALSE(ui().IsRecorded("PopFullPanel"));
    EXPECT_EQ(Find("Canvas/Layer3/PopFullPanel"), nullptr);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(WinTest, CollectingWritesTheSaveOnceForGoldAndLevelTogether) {
    Build();
    FillBelt();
    WinAndShow();
    // Earlier saves may have logged the same line, so only lines added after this point are
    // counted.
    const std::size_t before = tw.log().Texts(host::LogLevel::Info).size();
    Press(kCollect);
    int writes = 0;
    const auto lines = tw.log().Texts(host::LogLevel::Info);
    for (std::size_t i = before; i < lines.size(); ++i) writes += lines[i] == "XML 已更新";
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(dc().Gold, 340);
    EXPECT_EQ(dc().SceneId, "2");
}

// The second press arrives while the frame that handled the first is still running. Paid twice,
// the gold would be 580, and a second advance would take ShowId to 3.
TEST_F(WinTest, TwoPressesOfCollectInOneFramePayOnce) {
    Build();
    FillBelt();
    WinAndShow();
    uitest::Journal().clear();
    Press(kCollect, 2);
    EXPECT_EQ(dc().Gold, 340);
    EXPECT_EQ(dc().SceneId, "2");
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 2);
    EXPECT_EQ(uitest::Take(), (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open", "GameExit"}));
}

TEST_F(WinTest, BackForfeitsTheWinningsButAdvancesBothLevelsAndReturnsOnLayer3) {
    Build();
    FillBelt();
    WinAndShow();
    uitest::Journal().clear();
    Press(kBack);
    EXPECT_TRUE(Logged(kCloseBanner));
    EXPECT_EQ(dc().Gold, 100);
    EXPECT_NE(SaveText().find("<PlayerGold>100</PlayerGold>"), std::string::npos);
    EXPECT_EQ(dc().SceneId, "2");
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 2);
    EXPECT_EQ(uitest::Take(), (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open", "GameExit"}));
    EXPECT_EQ(ui().GetPanel("MainPagePanel")->parentLayer, UILayer::Layer3);
    EXPECT_FALSE(ui().IsRecorded("PopFullPanel"));
}

// The payment is saved before the tables are read again, so a broken table leaves the popup open
// with the 240 already paid. The next press has to finish leaving without adding it again: 340,
// not 580.
TEST_F(WinTest, APressAfterAFailedRefreshLeavesWithoutPayingAgain) {
    Build();
    FillBelt();
    WinAndShow();
    const std::string levels = uitest::ShippedText("SceneInfo.json");
    // Broken only after the popup is up, so that the refresh made by the press is what meets it.
    tw.Asset("SceneInfo.json", "[ not a table");
    Press(kCollect);
    EXPECT_FALSE(tw.Errors().empty());
    EXPECT_TRUE(ui().IsRecorded("PopFullPanel"));  // the refresh failed: still open
    EXPECT_NE(SaveText().find("<PlayerGold>340</PlayerGold>"), std::string::npos) << SaveText();
    tw.Asset("SceneInfo.json", levels);
    uitest::Journal().clear();
    Press(kCollect);
    EXPECT_EQ(dc().Gold, 340);
    EXPECT_EQ(dc().SceneId, "2");
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 2);
    EXPECT_EQ(uitest::Take(), (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open", "GameExit"}));
}

TEST_F(WinTest, WithNoPieceLeftTheWinningsAreTheFixedBonusAlone) {
    Build();
    Piece("apple", "objUsed");
    Piece("rock", "zhangai");
    Piece("pear", "Untagged", false);
    WinAndShow();
    EXPECT_EQ(TextOf("FruitRow/BonEarTex"), "0 X 20");
    Press(kCollect);
    EXPECT_EQ(dc().Gold, 200);
}

// Boards are never crushed, so they stay on the belt to the end: the shipped
// board template's own tag keeps them out of the count; the fruit beside
// them pays.
TEST_F(WinTest, BoardsOfTheShippedTemplateLeftOnTheBeltPayNothing) {
    // The fixture moves the asset root, so the shipped files are copied into the test's own
    // assets, and that before Build.
    for (const char* path :
         {"Prefabs/Objects/muban.tpl.json", "Prefabs/Objects/apple.tpl.json", "Animations/Piece.controller.json",
          "Textures/Pieces/muban.png", "Textures/Pieces/apple.png"}) {
        // Binary mode keeps the bytes of the pictures unchanged. A file that is not there reads as
        // empty text, which the check below turns into a failure naming the path.
        std::ifstream in(kShippedRoot / path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << path << " is not shipped";
        tw.Asset(path, text.str());
    }
    Build();
    for (int i = 0; i < 3; ++i) tw->Instantiate("Prefabs/Objects/muban")->SetParent(carrier, true);
    for (int i = 0; i < 2; ++i) tw->Instantiate("Prefabs/Objects/apple")->SetParent(carrier, true);
    // Proves the boards really hang on the carrier; otherwise a count of 2 could simply mean that
    // they were never created.
    ASSERT_EQ(carrier->ChildCount(), 5u);
    WinAndShow();
    EXPECT_EQ(TextOf("FruitRow/BonEarTex"), "2 X 20");
    Press(kCollect);
    EXPECT_EQ(dc().Gold, 100 + 100 + 2 * 20);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(tw.Errors().empty()) << tw.Errors().front();
}

TEST_F(WinTest, WithoutACarrierTheWinningsAreTheFixedBonusAndAWarningSaysSo) {
    Build();
    tw->Destroy(carrier);
    // The step lets the destruction finish before the run starts. From here on the fixture's
    // carrier pointer must not be used, so FillBelt is out of bounds.
    tw.Step();
    WinAndShow();
    EXPECT_EQ(Popup()->remainNum, 0);
    ASSERT_EQ(tw.Warnings().size(), 1u);
    EXPECT_NE(tw.Warnings()[0].find("ConveyorEnity"), std::string::npos);
    Press(kCollect);
    EXPECT_EQ(dc().Gold, 200);
}

TEST_F(WinTest, TheNumbersAreFixedOnTheFirstFrame) {
    Build();
    FillBelt();
    WinAndShow();
    Piece("apple");
    carrier->Child(0)->SetTag("objUsed");
    tw.Step(2);
    EXPECT_EQ(TextOf("FruitRow/BonEarTex"), "7 X 20");
    Press(kCollect);
    EXPECT_EQ(dc().Gold, 340);
}

// The belt is empty, so collecting pays the fixed bonus: 100 + 100 = 200. SceneId has no next
// level and stays at 2, while ShowId is counted separately and still goes from 1 to 2.
TEST_F(WinTest, CollectingOnTheLastLevelPaysLogsAllUnlockedKeepsTheLevelAndStillRaisesTheShownLevel) {
    SceneSetup setup;
    setup.level = 2;
    Build(setup);
    WinAndShow();
    Press(kCollect);
    EXPECT_TRUE(Logged("关卡已经全部解锁"));
    EXPECT_EQ(dc().Gold, 200);
    EXPECT_EQ(dc().SceneId, "2");
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 2);
    EXPECT_EQ(ui().GetPanel("MainPagePanel")->parentLayer, UILayer::Layer3);
}

TEST_F(WinTest, TheBannerIsClosedFirstAndTheLevelLineComesAfterIt) {
    SceneSetup setup;
    setup.level = 2;
    Build(setup);
    WinAndShow();
    Press(kCollect);
    const int banner = LineIndex(kCloseBanner);
    const int level = LineIndex("关卡已经全部解锁");
    // Needed before the comparison: a banner line that was not found has a negative index, and
    // every level line would come after that.
    ASSERT_GE(banner, 0);
    EXPECT_GT(level, banner);
}

// The tables' bounds keep one win's winnings far below 2^31 (a table value
// that could wrap them is refused at load); gold already near the top of a
// save still wraps as the save's 32-bit number.
struct WrapCase {
    const char* name;
    std::int32_t fixedBonus, earning, gold;
    int pieces;
    std::int32_t winnings;
    const char* savedGold;  // gold + winnings, wrapping
};

class WinWrap : public WinTest, public ::testing::WithParamInterface<WrapCase> {};

// The popup's own sum is checked before the press, the saved gold after it, so a failure shows
// which of the two additions went wrong.
TEST_P(WinWrap, TheWinningsWrapAt32Bits) {
    const WrapCase& c = GetParam();
    SceneSetup setup;
    setup.fixedBonus = c.fixedBonus;
    setup.upgradeEarning = c.earning;
    setup.gold = c.gold;
    Build(setup);
    for (int i = 0; i < c.pieces; ++i) Piece("apple");
    WinAndShow();
    EXPECT_EQ(Popup()->Winnings(), c.winnings);
    Press(kCollect);
    EXPECT_NE(SaveText().find(std::string("<PlayerGold>") + c.savedGold + "</PlayerGold>"), std::string::npos)
        << SaveText();
}

// The first case gives 1000000 + 3 * 100000 = 1300000, and 1300100 with the gold held. In the
// second, 2147483600 + 100 = 2147483700 passes 2147483647, and taking off 2^32 leaves -2147483596.
INSTANTIATE_TEST_SUITE_P(Cases, WinWrap,
                         ::testing::Values(WrapCase{"LargestTableValues", 1000000, 100000, 100, 3, 1300000, "1300100"},
                                           WrapCase{"GoldPastTheTop", 100, 0, 2147483600, 0, 100, "-2147483596"}),
                         [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST_F(WinTest, ThePopupBlocksTheTouchAreaEverywhere) {
    Build();
    WinAndShow();
    host::SceneObject* popup = &Popup()->Object();
    // Points near two opposite corners, in the centre and low in the middle. Whatever is topmost
    // there must belong to the popup, or a touch would reach the game behind it.
    for (host::Vec2 at : {host::Vec2{5, 5}, host::Vec2{1075, 1915}, host::Vec2{540, 960}, host::Vec2{540, 100}}) {
        host::SceneObject* hit = TopmostAt(at);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit == popup || hit->IsChildOf(popup)) << at.x << "," << at.y << ": " << hit->Name();
    }
}

TEST_F(WinTest, ItsBackgroundCardStaysWhereTheTemplatePutsItInEveryVersion) {
    // One of the versions in which the loss popup raises its card; the win popup has to ignore it.
    host::app::SetVersion("1.0.1");
    Build();
    WinAndShow();
    host::UiSystem::Of(tw.world()).Refresh();
    EXPECT_EQ(host::RectTransform::Of(*Find("Canvas/Layer3/PopFullPanel/BgImage"))->AnchoredPosition(),
              (host::Vec2{0, -60}));
}

}  // namespace
