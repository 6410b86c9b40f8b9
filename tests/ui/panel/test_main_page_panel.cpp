// The main page over a small scene: gold and level at the top, the cards of
// the current and later groups in table order, start, the settings
// sub-panel with its sound switch, the rewarded video (also when it is
// answered after start was pressed), a long list reached by dragging, the
// version check, and the page blocking the touch area below it. Presses are
// pointer events at the elements' screen positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/progress_batch.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "host/core/log.h"
#include "host/io/app.h"
#include "host/io/prefs.h"
#include "host/ui/canvas.h"
#include "main_page_fixture.h"
#include "platform/platform_interface.h"

namespace {

using mainpagetest::Groups;
using mainpagetest::MainPageTest;
using mainpagetest::Save;
using mainpagetest::StandInGamePanel;
using My::UI::UILayer;

// --- what the page shows ------------------------------------------------------

TEST_F(MainPageTest, TheGoldShowsInUnitsAndTheShownLevelBesideIt) {
    host::prefs::SetInt("ShowId", 7);
    Start(Save{1, 1234, 10, 1});
    EXPECT_EQ(TextOf(Element("TopBar/GoldTex")), "1.23k");
    EXPECT_EQ(TextOf(Element("TopBar/LevelTex")), "Level 7");
}

// Winning level 10 on group 10 moves the player to group 20 at upgrade 1:
// the next main page says so, with the new and the old earning per piece,
// once; a page opened later, and one after a win that moved nothing, do not.
TEST_F(MainPageTest, AWinThatMovesThePlayerToANewGroupIsAnnouncedOnTheNextPageOnly) {
    Start(Save{10, 0, 10, 8}, Groups(10, 11));
    EXPECT_FALSE(Element("Notice").ActiveSelf());
    const std::int32_t before = dc().UpgradeEarning;
    auto winAndReturn = [&] {
        ui().CloseUI("MainPagePanel", true);
        dc().ApplyProgress(data::ProgressBatch().LevelAdvance());
        dc().RefreshAllData();
        ui().OpenUI("MainPagePanel", My::UI::UILayer::Layer3, My::UI::UILayer::Layer3);
        tw.Step(2);
    };
    winAndReturn();
    ASSERT_EQ(dc().ObjGrpID, "20");
    ASSERT_TRUE(Element("Notice").ActiveInHierarchy());
    EXPECT_EQ(TextOf(Element("Notice/NoticeTex")), "New fruit group unlocked: " + std::to_string(dc().UpgradeEarning) +
                                                       " per piece (was " + std::to_string(before) + ")");
    EXPECT_EQ(CardIds().front(), "20");
    ui().CloseUI("MainPagePanel", true);
    ui().OpenUI("MainPagePanel", My::UI::kNoArg, My::UI::UILayer::Layer2);
    tw.Step(2);
    EXPECT_FALSE(Element("Notice").ActiveSelf());
    winAndReturn();  // level 11 on group 20: no move
    EXPECT_EQ(dc().ObjGrpID, "20");
    EXPECT_FALSE(Element("Notice").ActiveSelf());
    EXPECT_TRUE(tw.Errors().empty()) << tw.Errors().front();
}

TEST_F(MainPageTest, TheCardsAreTheCurrentAndLaterGroupsInTableOrder) {
    // The table is not in key order: the list follows the table.
    Start(Save{2, 0, 11, 1},
          {{10, 0, 100, 5, 10}, {13, 900, 100, 5, 10}, {11, 500, 100, 5, 10}, {12, 700, 100, 5, 10}});
    EXPECT_EQ(CardIds(), (std::vector<std::string>{"13", "11", "12"}));
    for (auto* card : Cards()) EXPECT_EQ(card->Object().Parent(), &Element("ActSV/Content"));
}

TEST_F(MainPageTest, EveryRefreshRebuildsTheList) {
    Start(Save{1, 0, 10, 1});
    const auto before = Cards();
    dc().RefreshAllData();
    const auto after = Cards();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_NE(after[i], before[i]);
    tw.Step();
    EXPECT_EQ(Element("ActSV/Content").ChildCount(), after.size());  // the old cards are gone
}

// --- the version check ------------------------------------------------------------

struct VersionCase {
    const char* name;
    const char* version;
    bool settingsShown;
};

class VersionTest : public MainPageTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, TheSettingsButtonIsHiddenOnlyInTheFirstRelease) {
    if (GetParam().version != nullptr) host::app::SetVersion(GetParam().version);
    Start(Save{});
    EXPECT_EQ(Element("TopBar/SetBtn").ActiveSelf(), GetParam().settingsShown);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionTest,
                         ::testing::Values(VersionCase{"V1_0_0", "1.0.0", false}, VersionCase{"V1_0_1", "1.0.1", true},
                                           VersionCase{"TheBuildsDefault", nullptr, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainPageTest, TheBuildsDefaultVersionIsOneOneZero) { EXPECT_EQ(host::app::Version(), "1.1.0"); }

// --- start ---------------------------------------------------------------------------

TEST_F(MainPageTest, StartRequestsTheBannerClosesThePageOpensTheHudThenEntersTheGame) {
    Start(Save{});
    std::vector<std::string> journal;
    auto& hud = StandInGamePanel::Journal();
    const auto listener = fw::CallBack<std::string>::Of([&](const std::string& text) {
        journal.push_back("GameEnter " + text + (ui().IsRecorded("GamePanel") ? " after the HUD" : " before the HUD"));
    });
    fw::EventCenter::AddListener(fw::EventCode::GameEnter, listener);
    host::SceneObject* page = &PageObject();
    const host::ObjectRef pageRef(page);

    Press(Element("StartGameBtn"));

    EXPECT_EQ(platformComponent().TestPlaceId, "Banner");
    EXPECT_TRUE(platformComponent().CallBacks().count("AD_Banner"));
    EXPECT_FALSE(ui().IsRecorded("MainPagePanel"));
    EXPECT_FALSE(pageRef);  // destroyed at the end of that frame
    ASSERT_TRUE(ui().IsRecorded("GamePanel"));
    EXPECT_EQ(ui().GetPanel("GamePanel")->parentLayer, UILayer::Layer3);
    EXPECT_EQ(ui().GetPanel("GamePanel")->Object().Parent()->Name(), "Layer3");
    EXPECT_EQ(hud, (std::vector<std::string>{"GamePanel created"}));
    EXPECT_EQ(journal, (std::vector<std::string>{"GameEnter 进入游戏 after the HUD"}));
    fw::EventCenter::RemoveListener(fw::EventCode::GameEnter, listener);
}

TEST_F(MainPageTest, AClosedPageDropsItsListenerAndItsCardsTheirs) {
    Start(Save{});
    Press(Element("StartGameBtn"));
    tw.Step();
    host::ScopedLogCapture cap;
    dc().RefreshAllData();  // heard by nobody now
    EXPECT_TRUE(cap.sink.Texts(host::LogLevel::Error).empty());
}

// --- settings ------------------------------------------------------------------------

TEST_F(MainPageTest, TheSettingsButtonPressedTwiceShowsTheSubPanelOnceAndCloseHidesIt) {
    Start(Save{});
    host::SceneObject& sub = Element("SetPanel");
    EXPECT_FALSE(sub.ActiveSelf());
    Press(Element("TopBar/SetBtn"));
    EXPECT_TRUE(sub.ActiveSelf());
    // The sub-panel covers the button now; a second press where it was hits
    // the sub-panel, which stays.
    Press(Element("TopBar/SetBtn"));
    EXPECT_TRUE(sub.ActiveSelf());
    Press(Element("SetPanel/Box/SetCloseBtn"));
    EXPECT_FALSE(sub.ActiveSelf());
}

TEST_F(MainPageTest, TheSoundSwitchIsKeptInTheSettingsStore) {
    Start(Save{});
    Press(Element("TopBar/SetBtn"));
    EXPECT_EQ(TextOf(Element("SetPanel/Box/SoundBtn/SoundTex")), "Sound: On");
    Press(Element("SetPanel/Box/SoundBtn"));
    EXPECT_EQ(host::prefs::GetInt("SoundOn", 1), 0);
    EXPECT_EQ(TextOf(Element("SetPanel/Box/SoundBtn/SoundTex")), "Sound: Off");
    host::prefs::Reload();  // as read by a later start
    ui().CloseUI("MainPagePanel", true);
    ui().OpenUI("MainPagePanel", My::UI::kNoArg, UILayer::Layer2);
    tw.Step();
    EXPECT_EQ(TextOf(Element("SetPanel/Box/SoundBtn/SoundTex")), "Sound: Off");
    Press(Element("TopBar/SetBtn"));
    Press(Element("SetPanel/Box/SoundBtn"));
    EXPECT_EQ(host::prefs::GetInt("SoundOn", 1), 1);
}

// --- the rewarded video ------------------------------------------------------------------

TEST_F(MainPageTest, ASuccessfulVideoPays500IntoTheSaveTheGoldAndTheText) {
    Start(Save{1, 1200, 10, 1});
    Press(Element("AdBtn"));
    EXPECT_EQ(Saved().PlayerGold, "1200");  // the simulated video answers 0.5 s later
    tw.Advance(0.6);
    EXPECT_EQ(Saved().PlayerGold, "1700");
    EXPECT_EQ(dc().Gold, 1700);
    EXPECT_EQ(TextOf(Element("TopBar/GoldTex")), "1.7k");
}

TEST_F(MainPageTest, TwoVideosInARowPay1000) {
    Start(Save{1, 1200, 10, 1});
    Press(Element("AdBtn"));
    tw.Advance(0.6);
    Press(Element("AdBtn"));
    tw.Advance(0.6);
    EXPECT_EQ(Saved().PlayerGold, "2200");
    EXPECT_EQ(dc().Gold, 2200);
    EXPECT_EQ(TextOf(Element("TopBar/GoldTex")), "2.2k");
}

TEST_F(MainPageTest, AVideoAnsweredAfterStartWasPressedStillPays) {
    Start(Save{1, 1200, 10, 1});
    // The answer as the simulated bridge gives it, without its overlay, which
    // would take the press of the start button while the video shows.
    auto& pc = platformComponent();
    pc.SetPlatform(std::make_unique<platform::PlatformInterface>(&pc));
    Press(Element("AdBtn"));
    tw.Advance(0.6);
    Press(Element("AdBtn"));
    Press(Element("StartGameBtn"));  // the page goes before the second video answers
    tw.Step();
    EXPECT_FALSE(ui().IsRecorded("MainPagePanel"));
    host::ScopedLogCapture cap;
    tw.Advance(0.6);
    EXPECT_TRUE(cap.sink.Texts(host::LogLevel::Error).empty());
    EXPECT_EQ(Saved().PlayerGold, "2200");
    EXPECT_EQ(dc().Gold, 2200);
    // The next main page shows it.
    ui().OpenUI("MainPagePanel", My::UI::kNoArg, UILayer::Layer2);
    tw.Step();
    EXPECT_EQ(TextOf(Element("TopBar/GoldTex")), "2.2k");
}

TEST_F(MainPageTest, AVideoAnsweredWhileAnotherMainPageIsOpenShowsOnThatPage) {
    Start(Save{1, 1200, 10, 1});
    Press(Element("AdBtn"));
    ui().CloseUI("MainPagePanel", true);
    ui().OpenUI("MainPagePanel", My::UI::kNoArg, UILayer::Layer2);
    tw.Step();
    tw.Advance(0.6);
    EXPECT_EQ(TextOf(Element("TopBar/GoldTex")), "1.7k");
}

TEST_F(MainPageTest, AVideoThatFailsPaysNothing) {
    Start(Save{1, 1200, 10, 1});
    auto& pc = platformComponent();
    pc.SetPlatform(std::make_unique<platform::ServiceMissingBridge>(&pc));  // answers CALL_LOADFALIED
    Press(Element("AdBtn"));
    tw.Advance(0.6);
    EXPECT_EQ(Saved().PlayerGold, "1200");
    EXPECT_EQ(dc().Gold, 1200);
    EXPECT_EQ(TextOf(Element("TopBar/GoldTex")), "1.2k");
}

TEST_F(MainPageTest, OnlySuccessPays) {
    Start(Save{1, 1200, 10, 1});
    using platform::CallBackStatus;
    for (CallBackStatus s : {CallBackStatus::CALL_FALIED, CallBackStatus::CALL_SKIPPED, CallBackStatus::CALL_CLOSE,
                             CallBackStatus::CALL_LOADFALIED, CallBackStatus::CALL_CANCEL}) {
        My::UI::Panel::MainPagePanel::OnVideoResult(4, s);
    }
    EXPECT_EQ(Saved().PlayerGold, "1200");
    EXPECT_EQ(dc().Gold, 1200);
}

// --- a long list ------------------------------------------------------------------------------

TEST_F(MainPageTest, WithManyGroupsTheCardsDoNotOverlapAndTheLastIsReachedByDragging) {
    Start(Save{1, 100000, 10, 1}, Groups(10, 8));
    const auto cards = Cards();
    ASSERT_EQ(cards.size(), 8u);
    const host::Rect list = CanvasRectOf(Element("ActSV"));
    for (std::size_t i = 1; i < cards.size(); ++i) {
        const host::Rect above = CanvasRectOf(cards[i - 1]->Object());
        const host::Rect below = CanvasRectOf(cards[i]->Object());
        EXPECT_LT(below.max.y, above.min.y) << "card " << i << " overlaps the one above it";
        EXPECT_GE(below.min.x, list.min.x);
        EXPECT_LE(below.max.x, list.max.x);
    }
    // The last card's button starts below the list: a press there is no
    // press on it.
    host::SceneObject& lastBuy = CardPart(7, "UpgExpeBtn");
    EXPECT_LT(CanvasRectOf(lastBuy).max.y, list.min.y);

    // Drag the list up by more than its length, then buy the last unlock.
    const host::Vec2 from = UiCanvas().CanvasToScreen({list.Center().x, list.min.y + 60});
    Drag(from, {from.x, from.y + 2500});
    const host::Rect buy = CanvasRectOf(lastBuy);
    EXPECT_GE(buy.min.y, list.min.y);
    EXPECT_LE(buy.max.y, list.max.y);
    host::ScopedLogCapture cap;
    Press(lastBuy);
    EXPECT_EQ(Saved().PlayerObjectGroupID, "17");
    EXPECT_EQ(Saved().PlayerLevel, "8");
}

// --- the page over the scene ------------------------------------------------------------------

TEST_F(MainPageTest, ThePageCoversTheScreenAndBlocksTheTouchAreaBelowIt) {
    host::SceneObject* sceneCanvas = tw->CreateObject("SceneCanvas");
    sceneCanvas->AddComponent<host::RectTransform>();
    sceneCanvas->AddComponent<host::Canvas>()->SetSortOrder(0);
    host::SceneObject* touch = tw->CreateObject("TouchArea", sceneCanvas);
    auto* rt = touch->AddComponent<host::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    touch->AddComponent<host::Image>();
    Start(Save{});
    const host::Rect page = CanvasRectOf(PageObject());
    const host::Vec2 size = UiCanvas().Size();
    EXPECT_EQ(page, (host::Rect{{0, 0}, size}));
    for (host::Vec2 at : {host::Vec2{5, 5}, host::Vec2{540, 960}, host::Vec2{1075, 1915}, host::Vec2{540, 1600}}) {
        host::SceneObject* hit = TopmostAt(at);
        ASSERT_NE(hit, nullptr);
        EXPECT_NE(hit, touch);
        EXPECT_TRUE(hit == &PageObject() || hit->IsChildOf(&PageObject())) << hit->Name();
    }
}

}  // namespace

namespace {

// Every text of the page and its cards, and the widest amounts it shows.
TEST_F(MainPageTest, EveryTextFitsItsBoxWithTheWidestAmounts) {
    host::prefs::SetInt("ShowId", 99999);
    Start(Save{1, 999999999, 10, 10}, {{10, 0, 99999, 99999, 10}, {11, 999999, 100, 5, 10}});
    Press(Element("TopBar/SetBtn"));  // the sub-panel's texts are laid out while it is shown
    tw.Step();
    std::vector<host::SceneObject*> stack{&PageObject()};
    int texts = 0;
    while (!stack.empty()) {
        host::SceneObject* o = stack.back();
        stack.pop_back();
        for (std::size_t i = 0; i < o->ChildCount(); ++i) stack.push_back(o->Child(i));
        auto* text = o->GetComponent<host::Text>();
        if (text == nullptr || !o->ActiveInHierarchy()) continue;
        ++texts;
        const host::Vec2 want = text->PreferredSize();
        const host::Vec2 box = CanvasRectOf(*o).Size();
        EXPECT_LE(want.x, box.x) << o->Name() << " \"" << text->GetText() << "\" is too wide";
        EXPECT_LE(want.y, box.y) << o->Name() << " \"" << text->GetText() << "\" is too high";
    }
    EXPECT_GE(texts, 12);
    // Measured with a real font, not an empty one.
    EXPECT_GT(Element("TopBar/GoldTex").GetComponent<host::Text>()->PreferredSize().x, 100);
}

}  // namespace
