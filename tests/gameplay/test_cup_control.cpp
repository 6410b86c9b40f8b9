// A cup over small tables and stand-in result panels: its values on the first
// frame, the pours (stream, count, juice level, colours), the win and loss
// judgements and the result panels they open, the juice collapsing on pause
// and exit, its listeners, and the content faults it reports.
#include <cmath>
#include <string>
#include <variant>

#include "cups_fixture.h"
#include "framework/event_center.h"
#include "host/core/error.h"
#include "host/draw/material.h"
#include "host/io/template.h"

namespace {

using cups_test::CupsTest;
using cups_test::Journal;
using cups_test::Near;
using gameplay::CupControl;
using My::UI::UILayer;

// Compared as whole lines, markup included. If the logged text changes, update this constant too:
// the checks that no win was logged would otherwise pass whatever the cup did.
constexpr const char* kWin = "<color=#00FF00>已达标胜利</color>";
constexpr const char* kLoss = "<color=#FF0000>未达标失败</color>";

// Matches a whole line, not a part of one, so a longer line that merely includes the text does not
// count.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines) {
        if (l == text) return true;
    }
    return false;
}
// Counts repeats, which lets a test tell a result judged once from one judged twice.
int Count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l == text ? 1 : 0;
    return n;
}

// The emission colour and its keyword are separate state on a material, so the colour tests check
// both.
host::Color Emission(const gameplay::CupMaterial& m) { return m.Get()->GetColor(host::Material::kEmissionColor); }
bool EmissionOn(const gameplay::CupMaterial& m) { return m.Get()->IsKeywordEnabled(host::Material::kEmissionKeyword); }

// --- values and placement ------------------------------------------------------

TEST_F(CupsTest, TheFirstFrameTakesTheCupRecordAndMovesToThePourPosition) {
    // The order of the ids is the order of the cups: c10 is the current one and c5 waits behind
    // it.
    StartRun({"c10", "c5"});
    CupControl* cup = Cup(0);
    EXPECT_EQ(cup->CupId, "c10");
    EXPECT_EQ(cup->CupModType, "glass");
    EXPECT_EQ(cup->CupMaxCapt, 12);
    EXPECT_EQ(cup->CupPassCapt, 10);
    // Local z is 6.95 while world z is 0, because the cup hangs under a parent. Checking both
    // catches a move made in the wrong space.
    EXPECT_TRUE(Near(CupObject(0)->LocalPosition(), {0.09f, -2.03f, 6.95f}));
    EXPECT_EQ(CupObject(0)->LocalRotation(), host::Quat::Identity());
    EXPECT_TRUE(Near(CupObject(0)->Position(), {0.09f, -2.03f, 0}));
}

// A cup copies its record only when its turn comes. Until then it holds 0 pours against a pass
// capacity of 0, which matters at ObjPutFinish: 0 is not below 0, so a waiting cup adds no loss.
TEST_F(CupsTest, AWaitingCupKeepsZeroValuesAndItsSlot) {
    StartRun({"c10", "c5"});
    CupControl* waiting = Cup(1);
    EXPECT_EQ(waiting->CupPassCapt, 0);
    EXPECT_EQ(waiting->pourNum, 0);
    EXPECT_EQ(waiting->CupModType, "");
    EXPECT_TRUE(Near(CupObject(1)->Position(), {1.0f, -3.4f, 0}));
}

// The pour itself has to bring in the record. Judged against the initial capacity of 0, this
// single pour would give 1 > 0, and the only cup would win at once.
TEST_F(CupsTest, APourBeforeTheFirstFrameCountsAgainstTheCupRecord) {
    Build();
    dc().CupIds = {"c10"};
    EnterGame();
    Pour("apple");  // no frame has run: the cup has not had its first frame yet
    EXPECT_EQ(Cup(0)->CupPassCapt, 10);
    EXPECT_EQ(Cup(0)->pourNum, 1);
    EXPECT_FALSE(Contains(Infos(), kWin));
    EXPECT_FALSE(Recorded("PopFullPanel"));
}

// --- pours -----------------------------------------------------------------------

TEST_F(CupsTest, APourWhileDisabledChangesNothingNotEvenTheStream) {
    StartRun({"c10", "c5"});
    CupControl* waiting = Cup(1);
    const host::Material* flow = waiting->guozhiFlow.Get();
    Pour("apple");
    EXPECT_EQ(waiting->pourNum, 0);
    EXPECT_FALSE(waiting->WaterObj->ActiveSelf());
    // Width 1 and height 0 is the collapsed juice; a counted pour sets the width to 2 and gives it
    // a height.
    EXPECT_TRUE(Near(JuiceScale(1), {1, 0, 1}));
    EXPECT_FALSE(flow->IsKeywordEnabled(host::Material::kEmissionKeyword));
    EXPECT_EQ(Cup(0)->pourNum, 1);
}

// Height is 2 * pourNum / CupPassCapt, so 1 of 10 gives 0.2 and 12 of 10 gives 2.4, with no cap at
// the pass capacity. The waiting c5 is needed: if c10 were the last cup, the eleventh pour would
// win, and the pause that follows would collapse the juice.
TEST_F(CupsTest, TheJuiceLevelIsTwiceThePourCountOverThePassCapacity) {
    StartRun({"c10", "c5"});
    struct Case {
        int pours;
        float height;
    };
    int poured = 0;
    for (const Case& c : {Case{1, 0.2f}, Case{5, 1.0f}, Case{10, 2.0f}, Case{12, 2.4f}}) {
        // The cases hold running totals, so only the difference is poured: 1, then 4, 5 and 2.
        Pour("apple", c.pours - poured);
        poured = c.pours;
        EXPECT_EQ(Cup(0)->pourNum, c.pours);
        EXPECT_TRUE(Near(JuiceScale(0), {2, c.height, 2})) << c.pours << " pours";
    }
}

// Melon adds 4, rock 0 and apple 1, which makes 5. A piece with no output is still a valid pour.
TEST_F(CupsTest, APourAddsTheObjectOutputOfTheNamedRecord) {
    StartRun({"c10"});
    Pour("melon");
    Pour("rock");
    Pour("apple");
    EXPECT_EQ(Cup(0)->pourNum, 5);
}

TEST_F(CupsTest, TheFirstPourShowsTheStreamAndEveryPourRestartsItFromATenth) {
    StartRun({"c10"});
    CupControl* cup = Cup(0);
    ASSERT_FALSE(cup->WaterObj->ActiveSelf());
    Pour("apple");
    EXPECT_TRUE(cup->WaterObj->ActiveSelf());
    host::Animator& ani = *cup->WaterAni;
    EXPECT_EQ(ani.GetInteger("Play"), 1);
    EXPECT_TRUE(ani.GetCurrentStateInfo().IsName("liushui"));
    EXPECT_NEAR(ani.GetCurrentStateInfo().normalizedTime, 0.1f, 1e-4f);
    // Lets the stream run well past its starting point, so that reading 0.1 again after the second
    // pour proves a restart and not an animation that stood still.
    tw.Advance(0.5);
    EXPECT_GT(ani.GetCurrentStateInfo().normalizedTime, 0.5f);
    Pour("apple");
    EXPECT_TRUE(cup->WaterObj->ActiveSelf());
    EXPECT_TRUE(ani.GetCurrentStateInfo().IsName("liushui"));
    EXPECT_NEAR(ani.GetCurrentStateInfo().normalizedTime, 0.1f, 1e-4f);
}

TEST_F(CupsTest, ThePourColoursTheStreamWithTheObjectsFlowColour) {
    StartRun({"c10"});
    Pour("melon");
    const gameplay::CupMaterial& flow = Cup(0)->guozhiFlow;
    EXPECT_TRUE(EmissionOn(flow));
    const host::Color c = Emission(flow);
    EXPECT_FLOAT_EQ(c.r, 0);
    EXPECT_FLOAT_EQ(c.g, 1);
    EXPECT_FLOAT_EQ(c.b, 0);
    EXPECT_FLOAT_EQ(c.a, 0.2f);
}

TEST_F(CupsTest, ThePourColoursTheJuiceWithTheLevelsWaterColour) {
    StartRun({"c10"});
    // Set after the run has started, so the cup must read the level's colour at the time of the
    // pour. Channels are divided by 255: 51 becomes 0.2.
    dc().CupWaterColor = {255, 51, 0, 255};
    Pour("apple");
    const gameplay::CupMaterial& water = Cup(0)->guozhiWater;
    EXPECT_TRUE(EmissionOn(water));
    const host::Color c = Emission(water);
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 0.2f);
    EXPECT_FLOAT_EQ(c.b, 0);
    EXPECT_FLOAT_EQ(c.a, 1);
}

// Colouring works on a copy owned by the cup. Writing to the loaded material instead would light
// the waiting cup as well and leave the colour behind for whatever loads it next.
TEST_F(CupsTest, EachCupColoursItsOwnMaterialsNotTheLoadedOnes) {
    StartRun({"c10", "c5"});
    Pour("melon");
    EXPECT_FALSE(Cup(0)->guozhiFlow.IsShared());
    EXPECT_TRUE(EmissionOn(Cup(0)->guozhiFlow));
    EXPECT_FALSE(EmissionOn(Cup(1)->guozhiFlow));
    EXPECT_FALSE(host::Resources::LoadMaterial("Materials/Flow")->IsKeywordEnabled(host::Material::kEmissionKeyword));
    EXPECT_FALSE(host::Resources::LoadMaterial("Materials/Water")->HasColor(host::Material::kEmissionColor));
}

TEST_F(CupsTest, AMaterialSettingByResourcePathColoursTheSharedMaterial) {
    // Has to come before StartRun, as the cup is built from this template. A material named by
    // path stays the loaded one, so the pour changes it for everyone who uses it.
    AddCup("c10", true);
    StartRun({"c10"});
    Pour("melon");
    EXPECT_TRUE(Cup(0)->guozhiFlow.IsShared());
    EXPECT_TRUE(host::Resources::LoadMaterial("Materials/Flow")->IsKeywordEnabled(host::Material::kEmissionKeyword));
}

// --- judgement ------------------------------------------------------------------

TEST_F(CupsTest, TheLastCupWinsOnThePourPastItsPassCapacityNotOnTheOneReachingIt) {
    // The comparison is strict: 10 > 10 gives no win, 11 > 10 does.
    StartRun({"c10"});
    Pour("apple", 10);
    EXPECT_FALSE(Contains(Infos(), kWin));
    EXPECT_FALSE(Recorded("PopFullPanel"));
    Pour("apple");
    EXPECT_EQ(Count(Infos(), kWin), 1);
    EXPECT_TRUE(Recorded("PopFullPanel"));
}

// One melon is enough here, as 4 > 3. The win popup gets no open argument, unlike the loss popup,
// which is handed its layer.
TEST_F(CupsTest, AWinOpensTheWinPopupWithoutArgumentOnLayer3AndClosesTheHud) {
    StartRun({"c3"});
    Pour("melon");
    auto* popup = dynamic_cast<cups_test::StandInPanel*>(ui().GetPanel("PopFullPanel"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(popup->openArg));
    EXPECT_EQ(popup->parentLayer, UILayer::Layer3);
    EXPECT_FALSE(Recorded("GamePanel"));
    EXPECT_FALSE(Contains(Infos(), "NotContains"));
}

// The count of 4 is past the capacity of 3, but c5 is still to come, and only the last cup can
// win.
TEST_F(CupsTest, AMiddleCupOverItsPassCapacityDoesNotWin) {
    StartRun({"c3", "c5"});
    Pour("melon");
    EXPECT_EQ(Cup(0)->pourNum, 4);
    EXPECT_FALSE(Contains(Infos(), kWin));
    EXPECT_TRUE(Recorded("GamePanel"));
}

// No frame runs between the pour and the checks, so the popup's pause acts inside the pour call.
// The juice must be scaled before the win is judged; scaling it afterwards would raise the
// collapsed juice again to 2 * 4 / 3.
TEST_F(CupsTest, TheWinPopupsPauseCollapsesEveryCupsJuiceInsideThePour) {
    StartRun({"c3"});
    Pour("melon");
    EXPECT_TRUE(Near(JuiceScale(0), {1, 0, 1}));
    EXPECT_FALSE(Manager()->Enabled());
}

// The loss test is strict as well: 3 < 10 loses. The layer is checked twice, as the argument the
// panel receives and as the parent it is placed under.
TEST_F(CupsTest, AtObjPutFinishACurrentCupBelowItsPassCapacityLoses) {
    StartRun({"c10"});
    Pour("apple", 3);
    fw::EventCenter::Broadcast(fw::EventCode::ObjPutFinish);
    EXPECT_EQ(Count(Infos(), kLoss), 1);
    auto* popup = dynamic_cast<cups_test::StandInPanel*>(ui().GetPanel("PopUnFullPanel"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(std::holds_alternative<UILayer>(popup->openArg));
    EXPECT_EQ(std::get<UILayer>(popup->openArg), UILayer::Layer3);
    EXPECT_EQ(popup->parentLayer, UILayer::Layer3);
    EXPECT_FALSE(Recorded("GamePanel"));
}

// With both comparisons strict, 10 against 10 is neither a loss nor a win, so no popup opens and
// the HUD stays.
TEST_F(CupsTest, AtObjPutFinishACupHoldingExactlyItsPassCapacityGivesNoResult) {
    StartRun({"c10"});
    Pour("apple", 10);
    fw::EventCenter::Broadcast(fw::EventCode::ObjPutFinish);
    EXPECT_FALSE(Contains(Infos(), kLoss));
    EXPECT_FALSE(Contains(Infos(), kWin));
    EXPECT_FALSE(Recorded("PopUnFullPanel"));
    EXPECT_TRUE(Recorded("GamePanel"));
}

// All three cups hear the event, but the waiting two hold 0 against 0 and stay silent. A second
// loss would open the popup again and try to close a HUD that is already gone, which the
// "NotContains" line would show.
TEST_F(CupsTest, ALossOnTheFirstOfThreeCupsIsJudgedOnceAndTheHudClosedOnce) {
    StartRun({"c10", "c5", "c3"});
    Pour("apple", 2);
    fw::EventCenter::Broadcast(fw::EventCode::ObjPutFinish);
    EXPECT_EQ(Count(Infos(), kLoss), 1);
    EXPECT_EQ(Count(Journal(), "PopUnFullPanel open"), 1);
    EXPECT_FALSE(Contains(Infos(), "NotContains"));
}

// Two pieces crushed in one frame: the first pour wins and pauses the run,
// the second must neither count nor win again (which would reopen the popup
// and close the closed HUD once more).
TEST_F(CupsTest, APourAfterTheWinPopupsPauseIsNotCountedOrJudgedAgain) {
    StartRun({"c3"});
    // The fourth apple wins with 4 > 3, so the fifth arrives when the run is already paused.
    Pour("apple", 4);
    ASSERT_EQ(Count(Infos(), kWin), 1);
    Pour("apple");
    EXPECT_EQ(Cup(0)->pourNum, 4);
    EXPECT_EQ(Count(Infos(), kWin), 1);
    EXPECT_EQ(Count(Journal(), "PopFullPanel open"), 1);
    EXPECT_FALSE(Contains(Infos(), "NotContains"));
}

// The loss comes from 2 < 3. Were the melon still counted, 2 + 4 = 6 would pass the capacity and
// open the win popup over the loss popup.
TEST_F(CupsTest, APourAfterTheLossPopupsPauseCannotWinOnTopOfTheLoss) {
    StartRun({"c3"});
    Pour("apple", 2);
    fw::EventCenter::Broadcast(fw::EventCode::ObjPutFinish);
    ASSERT_EQ(Count(Infos(), kLoss), 1);
    Pour("melon");
    EXPECT_EQ(Cup(0)->pourNum, 2);
    EXPECT_FALSE(Contains(Infos(), kWin));
    EXPECT_FALSE(Recorded("PopFullPanel"));
}

// --- pause, exit, listeners ---------------------------------------------------

TEST_F(CupsTest, GamePauseCollapsesEveryCupsJuice) {
    StartRun({"c10", "c5"});
    Pour("apple", 4);
    // Four pours of ten give 0.8. Asserting it first shows that the collapse below comes from the
    // event and not from juice that never rose.
    ASSERT_TRUE(Near(JuiceScale(0), {2, 0.8f, 2}));
    fw::EventCenter::Broadcast(fw::EventCode::GamePause);
    EXPECT_TRUE(Near(JuiceScale(0), {1, 0, 1}));
    EXPECT_TRUE(Near(JuiceScale(1), {1, 0, 1}));
}

TEST_F(CupsTest, GameExitCollapsesEveryCupsJuice) {
    StartRun({"c10", "c5"});
    Pour("apple", 4);
    ASSERT_TRUE(Near(JuiceScale(0), {2, 0.8f, 2}));
    fw::EventCenter::Broadcast(fw::EventCode::GameExit);
    EXPECT_TRUE(Near(JuiceScale(0), {1, 0, 1}));
    EXPECT_TRUE(Near(JuiceScale(1), {1, 0, 1}));
}

// The counts are compared with a baseline taken after Build, because the scene may have listeners
// of its own. The cup has to be registered as soon as it is instantiated, before any frame.
TEST_F(CupsTest, ACupListensToItsFourEventsFromCreationToDestruction) {
    Build();
    const fw::EventCode codes[] = {fw::EventCode::GameExit, fw::EventCode::GamePause, fw::EventCode::PressYes,
                                   fw::EventCode::ObjPutFinish};
    std::size_t before[4];
    for (int i = 0; i < 4; ++i) before[i] = fw::EventCenter::ListenerCount(codes[i]);
    host::SceneObject* cup = tw->Instantiate("Prefabs/Cup/c10");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fw::EventCenter::ListenerCount(codes[i]), before[i] + 1) << i;
    tw->Destroy(cup);
    // The removal is checked only after a frame, which lets the destruction finish.
    tw.Step();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fw::EventCenter::ListenerCount(codes[i]), before[i]) << i;
    EXPECT_TRUE(tw.Errors().empty());
}

// Listening starts at creation, so being disabled does not keep the cup from judging. The capacity
// is set by hand because no record has been taken, and 0 < 2 then loses.
TEST_F(CupsTest, ADisabledCupStillJudgesALossAtObjPutFinish) {
    Build();
    host::SceneObject* cup = tw->Instantiate("Prefabs/Cup/c10");
    cup->GetComponent<CupControl>()->CupPassCapt = 2;
    fw::EventCenter::Broadcast(fw::EventCode::ObjPutFinish);
    EXPECT_EQ(Count(Infos(), kLoss), 1);
}

// --- content faults -------------------------------------------------------------

TEST_F(CupsTest, ANameWithoutAnObjectRecordWarnsOnceAndCountsNothing) {
    StartRun({"c10"});
    Pour("apple");
    Pour("banana");
    EXPECT_EQ(tw.Warnings().size(), 1u);
    EXPECT_NE(tw.Warnings().front().find("\"banana\""), std::string::npos);
    EXPECT_EQ(Cup(0)->pourNum, 1);
    EXPECT_TRUE(Near(JuiceScale(0), {2, 0.2f, 2}));
    EXPECT_TRUE(Cup(0)->WaterObj->ActiveSelf());  // the stream starts before the lookup
    EXPECT_TRUE(tw.Errors().empty());
}

// Fixes the order inside a pour: the stream is shown, then the flow colour is applied, then the
// output is counted. An error at the colour therefore leaves the stream on, with the count and the
// juice untouched.
TEST_F(CupsTest, AShortFlowColourStopsThePourBeforeItIsCounted) {
    StartRun({"c10"});
    EXPECT_THROW(Pour("pear"), host::GameError);
    EXPECT_EQ(Cup(0)->pourNum, 0);
    EXPECT_TRUE(Near(JuiceScale(0), {1, 0, 1}));
    EXPECT_TRUE(Cup(0)->WaterObj->ActiveSelf());
}

// The later half of that order: count, juice level, water colour, judgement. The level already
// stands at 2 * 4 / 3 when the three-entry list throws, and although 4 > 3 the win is never
// reached.
TEST_F(CupsTest, AShortWaterColourStopsThePourAfterItIsCountedSoNoWinIsJudged) {
    StartRun({"c3"});
    dc().CupWaterColor = {10, 20, 30};
    EXPECT_THROW(Pour("melon"), host::GameError);
    EXPECT_EQ(Cup(0)->pourNum, 4);
    EXPECT_TRUE(Near(JuiceScale(0), {2, 8.0f / 3.0f, 2}));
    EXPECT_FALSE(Contains(Infos(), kWin));
}

// The message must name the list, so that whoever edits the tables can find the short entry.
TEST_F(CupsTest, AShortColourRaisesAnErrorNamingTheList) {
    StartRun({"c10"});
    try {
        Pour("pear");
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("ObjFlowColor"), std::string::npos) << e.what();
    }
}

// The error must surface from Instantiate itself and leave no half-built object in the world,
// which the search by name confirms.
TEST_F(CupsTest, TemplateSettingsThatNameNothingMakeNoCup) {
    Build();
    tw.Asset("Prefabs/Cup/bad.tpl.json", R"({"name": "bad", "components": [{"type": "CupControl",
        "settings": {"guozhiFlow": {"$resource": "Materials/Missing"}}}]})");
    EXPECT_THROW(tw->Instantiate("Prefabs/Cup/bad"), host::GameError);
    EXPECT_EQ(tw->Find("bad"), nullptr);
}

}  // namespace
