// The level HUD over the shipped template: gold and level texts, the gear
// picture and its pop, the back button pressed through the pointer, touches
// passing through to the touch area, and the first-run hint.
#include <string>
#include <variant>

#include "host/anim/tween.h"
#include "ui/panel/game_panel.h"
#include "ui/panel_fixture.h"

namespace {

using My::UI::UILayer;
using My::UI::Panel::GamePanel;
using paneltest::PanelTest;
using paneltest::SceneSetup;
using uitest::Lines;

class HudTest : public PanelTest {
protected:
    // Looked up afresh on each call, because a close and a new run put another panel in place of
    // the old one. The cast gives null while no GamePanel is open, and Gear() dereferences it
    // unchecked, so call Gear() and GearScale() only after StartRun().
    GamePanel* Hud() { return dynamic_cast<GamePanel*>(ui().GetPanel("GamePanel")); }
    host::Image& Gear() { return *Hud()->GearImg; }
    float GearScale() { return Gear().Object().LocalScale().x; }
};

// One starting amount and the exact text expected for it.
struct GoldCase {
    std::int32_t gold;
    const char* shown;
};

class HudGold : public HudTest, public ::testing::WithParamInterface<GoldCase> {};

TEST_P(HudGold, TheGoldTextShowsTheGoldInUnitsOnTheFirstFrame) {
    SceneSetup setup;
    setup.gold = GetParam().gold;
    Build(setup);
    StartRun();
    tw.Step();
    EXPECT_EQ(Hud()->GoldTex->GetText(), GetParam().shown);
}

// The amounts sit on both sides of the first unit and at the top of the int32 range. 999 stays
// plain, 1000 becomes 1k with no trailing zeros, 123456 / 1000 = 123.456 rounds to 123.46k, and
// 2147483647 rounds to 2.15b.
INSTANTIATE_TEST_SUITE_P(Amounts, HudGold,
                         ::testing::Values(GoldCase{0, "0"}, GoldCase{999, "999"}, GoldCase{1000, "1k"},
                                           GoldCase{123456, "123.46k"}, GoldCase{2147483647, "2.15b"}),
                         [](const ::testing::TestParamInfo<GoldCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and needs them unique. The bare amount fits as long as no
                             // case is negative or repeated.
                             return std::to_string(info.param.gold);
                         });

TEST_F(HudTest, TheLevelTextShowsTheShownLevelAsPlainDecimal) {
    Build();
    host::prefs::SetInt("ShowId", 1234);
    // The level is stored after Build(), so the data has to be read again before the run starts.
    // 1234 would read 1.23k in gold units, which tells the two formats apart.
    dc().RefreshAllData();
    StartRun();
    tw.Step();
    EXPECT_EQ(Hud()->LevelTex->GetText(), "1234");
}

TEST_F(HudTest, TheTextsAreWrittenOnceAndDoNotFollowLaterChanges) {
    Build();
    StartRun();
    tw.Step();
    // Set on the data directly, with the HUD already open. Text that followed the data would now
    // read 5k and 9.
    dc().Gold = 5000;
    dc().ShowId = 9;
    tw.Step(3);
    EXPECT_EQ(Hud()->GoldTex->GetText(), "100");
    EXPECT_EQ(Hud()->LevelTex->GetText(), "1");
}

TEST_F(HudTest, AGearShowsItsSpriteAtNativeSizeAndPopsFrom2Point4To1Point2In0Point1Seconds) {
    Build();
    StartRun();
    tw.Step();
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::ShowGear, "3");
    EXPECT_EQ(Gear().sprite, host::Resources::LoadSprite("Textures/3"));
    EXPECT_FLOAT_EQ(GearScale(), 2.4f);
    // Brings the layout up to date without a Step(), which would also move the pop on from 2.4.
    host::UiSystem::Of(tw.world()).Refresh();
    EXPECT_EQ(host::RectTransform::Of(Gear().Object())->Size(), (host::Vec2{96, 96}));
    tw.Step(2);
    EXPECT_LT(GearScale(), 2.4f);
    EXPECT_GT(GearScale(), 1.2f);
    tw.Advance(0.1);
    EXPECT_FLOAT_EQ(GearScale(), 1.2f);
    // GearScale() reads x alone, so the end of the pop is checked on all three axes here.
    EXPECT_EQ(Gear().Object().LocalScale(), (host::Vec3{1.2f, 1.2f, 1.2f}));
}

TEST_F(HudTest, AQuickSecondGearChangeReplacesTheRunningPop) {
    Build();
    StartRun();
    tw.Step();
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::ShowGear, "2");
    tw.Step(3);
    // The first pop must be under way, or the return to 2.4 below would prove nothing.
    ASSERT_LT(GearScale(), 2.4f);
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::ShowGear, "3");
    EXPECT_FLOAT_EQ(GearScale(), 2.4f);
    // One tween, not two: a first pop left running would go on writing the same scale as the
    // second.
    EXPECT_EQ(host::Tweens::Of(tw.world()).RunningCount(), 1u);
    EXPECT_EQ(Gear().sprite, host::Resources::LoadSprite("Textures/3"));
    // The second pop takes its whole 0.1 s from 2.4, not the rest of the first.
    tw.Advance(0.05);
    EXPECT_GT(GearScale(), 1.2f);
    tw.Advance(0.05);
    EXPECT_FLOAT_EQ(GearScale(), 1.2f);
    EXPECT_EQ(host::Tweens::Of(tw.world()).RunningCount(), 0u);
}

TEST_F(HudTest, AGearWithoutASpriteLeavesNoPictureButStillPops) {
    Build();
    StartRun();
    tw.Step();
    // No sprite loads for this gear, so the picture ends up null while the scale runs the usual
    // 2.4 to 1.2.
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::ShowGear, "9");
    EXPECT_EQ(Gear().sprite, nullptr);
    EXPECT_FLOAT_EQ(GearScale(), 2.4f);
    tw.Advance(0.1);
    EXPECT_FLOAT_EQ(GearScale(), 1.2f);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(HudTest, AClosedHudNoLongerHearsShowGear) {
    Build();
    StartRun();
    tw.Step();
    ui().CloseUI("GamePanel", true);
    tw.Step();
    // The HUD was the only listener: a broadcast with none raises nothing.
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::ShowGear, "2");
    // A new HUD has to register for itself, so the gear shows again after the silent broadcast.
    StartRun();
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::ShowGear, "4");
    EXPECT_EQ(Gear().sprite, host::Resources::LoadSprite("Textures/4"));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(HudTest, TheBackButtonClosesTheBannerAndHudOpensTheMainPageOnLayer2ThenBroadcastsGameExit) {
    Build();
    Piece("apple");
    Piece("pear");
    StartRun();
    tw.Step();
    // Taken before the press, to compare with the save once the run has been left.
    const std::string save = SaveText();
    // Drops the lines logged while the run started, so that Take() returns only what the press
    // caused, in order.
    uitest::Journal().clear();
    Press("Canvas/Layer3/GamePanel/TopBar/BackBtn");
    EXPECT_TRUE(Logged(kCloseBanner));
    EXPECT_EQ(uitest::Take(), (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open", "GameExit"}));
    EXPECT_FALSE(ui().IsRecorded("GamePanel"));
    EXPECT_EQ(Find("Canvas/Layer3/GamePanel"), nullptr);
    My::UI::BaseUI* page = ui().GetPanel("MainPagePanel");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentLayer, UILayer::Layer2);
    // monostate means that the page was opened without an argument.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(dynamic_cast<uitest::StandInPanel*>(page)->openArg));
    EXPECT_EQ(SaveText(), save);  // an abandoned run earns nothing
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 1);
}

TEST_F(HudTest, TwoPressesOfTheBackButtonInOneFrameLeaveOnce) {
    Build();
    StartRun();
    tw.Step();
    uitest::Journal().clear();
    // If the second press were also acted on, these four lines would appear twice.
    Press("Canvas/Layer3/GamePanel/TopBar/BackBtn", 2);
    EXPECT_EQ(uitest::Take(), (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open", "GameExit"}));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(HudTest, TouchesOffTheBackButtonReachTheTouchAreaBelow) {
    Build();
    StartRun();
    tw.Step();
    GamePanel* hud = Hud();
    // The panel's own root is in the list too: it spans the touch area and must not take the
    // pointer itself.
    for (host::SceneObject* o : {&hud->Object(), &hud->GoldTex->Object(), &hud->LevelTex->Object(),
                                 &hud->GearImg->Object(), hud->Hint.get()}) {
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(TopmostAt(ScreenCentre(*o)), touchArea) << o->Name();
    }
    // The counterpart: the button does take the pointer, so the misses above are not due to a HUD
    // that ignores every touch.
    EXPECT_EQ(TopmostAt(ScreenCentre(hud->BackBtn->Object())), &hud->BackBtn->Object());
}

TEST_F(HudTest, TheHintShowsUntilTheFirstWin) {
    Build();
    StartRun();
    tw.Step();
    ASSERT_NE(Hud()->Hint.get(), nullptr);
    EXPECT_TRUE(Hud()->Hint->ActiveInHierarchy());
    Win();
    tw.Step();
    EXPECT_EQ(host::prefs::GetInt(GamePanel::kHintDoneKey), 1);
    // The win leaves its result panel open, and it is closed before the next run starts.
    ui().CloseUI("PopFullPanel", true);
    tw.Step();
    StartRun();
    EXPECT_FALSE(Hud()->Hint->ActiveInHierarchy());
}

TEST_F(HudTest, ALossDoesNotRetireTheHint) {
    Build();
    StartRun();
    tw.Step();
    Lose();
    tw.Step();
    ui().CloseUI("PopUnFullPanel", true);
    tw.Step();
    StartRun();
    EXPECT_TRUE(Hud()->Hint->ActiveInHierarchy());
    // The key must be absent, not merely 0: a loss writes nothing for the hint.
    EXPECT_FALSE(host::prefs::HasKey(GamePanel::kHintDoneKey));
}

}  // namespace
