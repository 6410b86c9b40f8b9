// The object-group cards on the main page: the current card sells the next
// upgrade, a later card the unlock of its group; prices are charged as shown;
// refusals at the top and for lack of gold; the list is rebuilt after every
// press; and a failed save never charges gold without the purchase. Presses
// are pointer events at the buttons' screen positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/log.h"
#include "host/draw/draw_system.h"
#include "host/fx/particles.h"
#include "host/io/storage.h"
#include "main_page_fixture.h"

namespace {

using host::storage_faults::Step;
using mainpagetest::Group;
using mainpagetest::MainPageTest;
using mainpagetest::Save;
using My::UI::Panel::ObjGroupGridPanel;

// Card indexes count from 0 in the displayed list, which starts at the current group. With group
// 10 current and first in the table, card 2 is group 12; once group 12 is current, it becomes card
// 0.
class CardTest : public MainPageTest {
protected:
    // Looks the button up anew on each call, because a press replaces the cards and a reference
    // kept from before it would belong to an old one.
    host::SceneObject& Buy(std::size_t card) { return CardPart(card, "UpgExpeBtn"); }
    std::string Price(std::size_t card) { return TextOf(CardPart(card, "UpgExpeBtn/UpgExpeText")); }
    std::vector<std::string> Infos(host::ScopedLogCapture& cap) { return cap.sink.Texts(host::LogLevel::Info); }
};

// Groups 10 (max 3), 11, 12 (unlock 5000), 13.
const std::vector<Group> kGroups = {
    {10, 0, 300, 7, 3}, {11, 1200, 270, 6, 10}, {12, 5000, 330, 9, 10}, {13, 1440, 470, 9, 10}};

// --- what a card shows --------------------------------------------------------------

TEST_F(CardTest, TheCurrentCardShowsTheEarningAndThePriceAtTheUpgradeNumber) {
    // Upgrade number 2 multiplies both base values of group 10: earning 2 x 7 = 14, price 2 x 300
    // = 600.
    Start(Save{1, 0, 10, 2}, kGroups);
    ObjGroupGridPanel* card = Cards().at(0);
    EXPECT_TRUE(card->IsCurrentCard());
    EXPECT_TRUE(CardPart(0, "UpgEarnTex").ActiveSelf());
    EXPECT_FALSE(CardPart(0, "UpgEarnImg").ActiveSelf());
    EXPECT_EQ(TextOf(CardPart(0, "UpgEarnTex")), "14");
    EXPECT_EQ(Price(0), "600");
    // Group 10 alone has a maximum of 3, so a value taken from another row, where it is 10, would
    // show here.
    EXPECT_EQ(card->objGrpMaxUpg, 3);
    EXPECT_EQ(TextOf(CardPart(0, "UpgExpeBtn/UpgExpeLabel")), "Upgrade");
}

TEST_F(CardTest, AnUnlockCardShowsTheLockInPlaceOfTheEarningAndTheUnlockCost) {
    Start(Save{1, 0, 10, 2}, kGroups);
    ObjGroupGridPanel* card = Cards().at(2);
    EXPECT_FALSE(card->IsCurrentCard());
    EXPECT_FALSE(CardPart(2, "UpgEarnTex").ActiveSelf());
    EXPECT_TRUE(CardPart(2, "UpgEarnImg").ActiveSelf());
    // The hidden text is still filled in, with the group's base earning of 9, not multiplied by
    // the player's upgrade number 2.
    EXPECT_EQ(TextOf(CardPart(2, "UpgEarnTex")), "9");
    EXPECT_EQ(Price(2), "5k");
    EXPECT_EQ(card->objGrpMaxUpg, 10);
    EXPECT_EQ(TextOf(CardPart(2, "UpgExpeBtn/UpgExpeLabel")), "Unlock");
}

TEST_F(CardTest, TheGroupsPictureIsShownAtItsNaturalSize) {
    Start(Save{}, kGroups);
    host::SceneObject& img = CardPart(1, "Frame/ObjImg");
    EXPECT_NE(img.GetComponent<host::Image>()->sprite, nullptr);
    EXPECT_EQ(host::RectTransform::Of(img)->SizeDelta(), (host::Vec2{120, 120}));
}

// --- upgrades ---------------------------------------------------------------------------

TEST_F(CardTest, AnUpgradeIsBoughtAtTheShownPrice) {
    // Exactly the price of 2 x 300, so the test also fixes the boundary: gold equal to the price
    // is enough, and 0 remains.
    Start(Save{1, 600, 10, 2}, kGroups);
    Press(Buy(0));
    const data::PlayerInfo p = Saved();
    EXPECT_EQ(p.PlayerGold, "0");
    EXPECT_EQ(p.PlayerUpgradeNum, "3");
    EXPECT_EQ(dc().Gold, 0);  // refreshed
    EXPECT_EQ(TextOf(Element("TopBar/GoldTex")), "0");
}

TEST_F(CardTest, AnUpgradeIsRefusedForLackOfGold) {
    // One short of the price of 600.
    Start(Save{1, 599, 10, 2}, kGroups);
    // The whole save text is compared, so a refusal that changed another field, not just the gold,
    // would fail too.
    const std::string before = SaveText();
    host::ScopedLogCapture cap;
    Press(Buy(0));
    EXPECT_EQ(Count(Infos(cap), ObjGroupGridPanel::kNoGoldLog), 1);
    EXPECT_EQ(SaveText(), before);
}

// The look says what a press will do before it is pressed: a purchase the
// player can make keeps the button's own colour, one they cannot (too little
// gold, or the track at its top) greys it; the press still goes through the
// card's rules, and one refused for gold says so where it landed.
struct LookCase {
    const char* name;
    Save save;
    std::size_t card;
    bool buyable;
};
class CardLook : public CardTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(CardLook, WhatCannotBeBoughtLooksGrey) {
    const LookCase& c = GetParam();
    Start(c.save, kGroups);
    tw.Step();
    const host::Color look = Buy(c.card).GetComponent<host::Image>()->color;
    const bool grey = look.r == look.g && look.g == look.b;
    EXPECT_EQ(!grey, c.buyable);
}

INSTANTIATE_TEST_SUITE_P(Cards, CardLook,
                         ::testing::Values(LookCase{"UpgradeWithTheGold", Save{1, 600, 10, 2}, 0, true},
                                           LookCase{"UpgradeOneGoldShort", Save{1, 599, 10, 2}, 0, false},
                                           LookCase{"UpgradeAtTheTop", Save{1, 100000, 10, 3}, 0, false},
                                           LookCase{"UnlockShort", Save{1, 4999, 10, 2}, 2, false},
                                           LookCase{"UnlockWithTheGold", Save{1, 5000, 10, 2}, 2, true}),
                         [](const ::testing::TestParamInfo<LookCase>& i) { return std::string(i.param.name); });

TEST_F(CardTest, APressWithoutTheGoldStillGoesThroughTheRulesAndSaysWhy) {
    Start(Save{1, 599, 10, 2}, kGroups);
    host::DrawSystem::Of(tw.world());  // drawn, as in every front end
    const std::string before = SaveText();
    host::ScopedLogCapture cap;
    Press(Buy(0));
    EXPECT_EQ(Count(Infos(cap), ObjGroupGridPanel::kNoGoldLog), 1);
    EXPECT_EQ(SaveText(), before);
    EXPECT_EQ(host::ParticleSystem::Of(tw.world()).LiveTextCount(), 1u) << "\"Not enough gold\" rises";
}

TEST_F(CardTest, AnUpgradeAtTheTopIsRefused) {
    // Upgrade number 3 is the maximum of group 10, and the gold far exceeds 3 x 300 = 900, so lack
    // of gold cannot be the cause of the refusal.
    Start(Save{1, 100000, 10, 3}, kGroups);
    const std::string before = SaveText();
    host::ScopedLogCapture cap;
    Press(Buy(0));
    EXPECT_EQ(Count(Infos(cap), ObjGroupGridPanel::kMaxedLog), 1);
    EXPECT_EQ(SaveText(), before);
    tw.Step();  // the new cards show themselves on their first frame
    EXPECT_EQ(TextOf(CardPart(0, "UpgExpeBtn/UpgExpeLabel")), "Max");
}

TEST_F(CardTest, EveryPressRebuildsTheListEvenWhenNothingWasBought) {
    Start(Save{1, 0, 10, 2}, kGroups);
    const auto before = Cards();
    Press(Buy(1));  // not enough gold
    const auto after = Cards();
    ASSERT_EQ(after.size(), before.size());
    // The old pointers are only compared, never followed, since the press has already replaced
    // their cards.
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_NE(after[i], before[i]);
}

// --- unlocks -----------------------------------------------------------------------------

TEST_F(CardTest, AnUnlockMakesTheGroupCurrentAtUpgradeOneAndMovesThePlayerToItsLevel) {
    // Exactly the unlock cost of group 12. Its row is the third in the table, which gives level 3
    // below.
    Start(Save{1, 5000, 10, 2}, kGroups);
    Press(Buy(2));
    const data::PlayerInfo p = Saved();
    EXPECT_EQ(p.PlayerGold, "0");
    EXPECT_EQ(p.PlayerUpgradeNum, "1");
    EXPECT_EQ(p.PlayerObjectGroupID, "12");
    EXPECT_EQ(p.PlayerLevel, "3");
    // The list starts at the new current group, whose card is the current one.
    EXPECT_EQ(CardIds(), (std::vector<std::string>{"12", "13"}));
    tw.Step();
    EXPECT_TRUE(Cards().at(0)->IsCurrentCard());
    // The card now sells an upgrade instead of the unlock: 1 x 330 at upgrade number 1, no longer
    // 5000.
    EXPECT_EQ(Price(0), "330");
}

TEST_F(CardTest, AnUnlockCanMoveThePlayerBackToAnEarlierLevel) {
    // The player is at level 9, but group 11 is the second row. The unlock sets the level to 2
    // even though that is lower, rather than keeping the higher one.
    Start(Save{9, 1200, 10, 5}, kGroups);
    Press(Buy(1));
    EXPECT_EQ(Saved().PlayerLevel, "2");
    EXPECT_EQ(Saved().PlayerObjectGroupID, "11");
}

TEST_F(CardTest, AnUnlockIsRefusedForLackOfGold) {
    Start(Save{1, 4999, 10, 2}, kGroups);
    const std::string before = SaveText();
    host::ScopedLogCapture cap;
    Press(Buy(2));
    EXPECT_EQ(Count(Infos(cap), ObjGroupGridPanel::kNoGoldLog), 1);
    EXPECT_EQ(SaveText(), before);
}

// --- prices as shown ------------------------------------------------------------------------

struct PriceCase {
    const char* name;
    int cost;
    const char* shown;
    // What the shown text reads back as, which can lie below or above the cost in the table: 1234
    // shows as "1.23k" and charges 1230, while 1999 shows as "2k" and charges 2000.
    int charged;
};

class PriceTest : public CardTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(PriceTest, TheUnlockChargesThePriceAsShown) {
    const PriceCase& c = GetParam();
    // The gold covers the dearest case, 1230000, so no case is refused. For a cost of 1234 the
    // save must end at 10000000 - 1230 = 9998770.
    Start(Save{1, 10000000, 10, 1}, {{10, 0, 100, 1, 10}, {11, c.cost, 100, 1, 10}});
    EXPECT_EQ(Price(1), c.shown);
    Press(Buy(1));
    EXPECT_EQ(Saved().PlayerGold, std::to_string(10000000 - c.charged));
}

INSTANTIATE_TEST_SUITE_P(Prices, PriceTest,
                         ::testing::Values(PriceCase{"Plain", 999, "999", 999},
                                           PriceCase{"RoundedDown", 1234, "1.23k", 1230},
                                           PriceCase{"RoundedUp", 1999, "2k", 2000},
                                           PriceCase{"Millions", 1234567, "1.23m", 1230000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardTest, APriceReadBackBeyondThirtyTwoBitsIsMoreThanAnyGold) {
    // 2147483647 shows as "2.15b", which reads back as 2150000128: taken as a
    // 32-bit number it would be negative and pay the player.
    Start(Save{1, 2147483647, 10, 1}, {{10, 0, 100, 1, 10}, {11, 2147483647, 100, 1, 10}});
    EXPECT_EQ(Price(1), "2.15b");
    const std::string before = SaveText();
    host::ScopedLogCapture cap;
    Press(Buy(1));
    // Even the largest 32-bit amount of gold, 2147483647, is 2516481 short of the price read back,
    // so the purchase must end in the ordinary refusal.
    EXPECT_EQ(Count(Infos(cap), ObjGroupGridPanel::kNoGoldLog), 1);
    EXPECT_EQ(SaveText(), before);
}

// --- a failing save ----------------------------------------------------------------------------

TEST_F(CardTest, APurchaseIsOneSaveWrite) {
    Start(Save{1, 5000, 10, 2}, kGroups);
    // Recording begins after the scene is set up, so only the purchase's own storage steps are
    // counted.
    host::storage_faults::StartRecording();
    Press(Buy(2));
    int renames = 0;
    // A save puts its new file in place with one rename, so the renames count the saves. Writing
    // the gold and the group separately would give 2 and leave a moment where one is stored
    // without the other.
    for (Step s : host::storage_faults::Recorded()) renames += s == Step::Rename;
    EXPECT_EQ(renames, 1);
}

struct FaultCase {
    const char* name;
    Step step;
    bool saved;  // the new save is in place despite the error
};

// Both tests below run once for each storage step, so the unlock and the upgrade are each tried
// against a failure at every listed point.
class SaveFaultTest : public CardTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SaveFaultTest, AnUnlockWhoseSaveFailsChargesNoGoldWithoutThePurchase) {
    Start(Save{1, 5000, 10, 2}, kGroups);
    // Armed only after the scene is set up, so that the fault meets the purchase's save and not an
    // earlier write.
    host::storage_faults::FailAt(GetParam().step, 1);
    host::ScopedLogCapture cap;
    Press(Buy(2));
    // The fault setting is global, so it is cleared before the save is read back and before
    // another test runs.
    host::storage_faults::Reset();
    EXPECT_EQ(cap.sink.Texts(host::LogLevel::Error).size(), 1u);  // the failed click
    const data::PlayerInfo p = Saved();
    // Gold, group, upgrade number and level must all be new or all be old; a mix would mean gold
    // taken without the unlock, or an unlock for nothing.
    if (GetParam().saved) {
        EXPECT_EQ(p.PlayerGold, "0");
        EXPECT_EQ(p.PlayerObjectGroupID, "12");
        EXPECT_EQ(p.PlayerUpgradeNum, "1");
        EXPECT_EQ(p.PlayerLevel, "3");
    } else {
        EXPECT_EQ(p.PlayerGold, "5000");
        EXPECT_EQ(p.PlayerObjectGroupID, "10");
        EXPECT_EQ(p.PlayerUpgradeNum, "2");
        EXPECT_EQ(p.PlayerLevel, "1");
    }
}

TEST_P(SaveFaultTest, AnUpgradeWhoseSaveFailsChargesNoGoldWithoutTheUpgrade) {
    Start(Save{1, 600, 10, 2}, kGroups);
    host::storage_faults::FailAt(GetParam().step, 1);
    Press(Buy(0));
    host::storage_faults::Reset();
    const data::PlayerInfo p = Saved();
    // The price is 2 x 300 = 600, all the gold there is, so the save holds either 0 with upgrade 3
    // or 600 with upgrade 2.
    EXPECT_EQ(p.PlayerGold, GetParam().saved ? "0" : "600");
    EXPECT_EQ(p.PlayerUpgradeNum, GetParam().saved ? "3" : "2");
}

// With every write failing (a full disk) the purchase goes on in play, the
// page shows it and says that progress cannot be saved; the file stays.
TEST_F(CardTest, AnUpgradeThatCannotBeSavedIsKeptInPlayAndTheNoticeSaysSo) {
    Start(Save{1, 600, 10, 2}, kGroups);
    const std::string before = SaveText();
    host::storage_faults::FailEvery(Step::Open);
    Press(Buy(0));
    tw.Step(1);
    EXPECT_EQ(SaveText(), before);
    EXPECT_EQ(dc().Gold, 0);
    EXPECT_EQ(dc().ObjGrpUpgNum, "3");
    ASSERT_TRUE(Element("Notice").ActiveInHierarchy());
    EXPECT_EQ(TextOf(Element("Notice/NoticeTex")), My::UI::Panel::MainPagePanel::kCannotSaveText);
    host::storage_faults::Reset();
}

// The rename is what replaces the old save. A failure up to and including it leaves the old file
// untouched, while a failed directory sync comes after it and reports an error although the new
// save is already there.
INSTANTIATE_TEST_SUITE_P(EveryStep, SaveFaultTest,
                         ::testing::Values(FaultCase{"Open", Step::Open, false}, FaultCase{"Write", Step::Write, false},
                                           FaultCase{"Fsync", Step::Fsync, false},
                                           FaultCase{"Rename", Step::Rename, false},
                                           FaultCase{"FsyncDir", Step::FsyncDir, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
