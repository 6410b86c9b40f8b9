// The row of cups over small tables and cup templates in a temporary asset
// root: building the row when the manager is enabled, moving on to the next
// cup only on touched frames, the full-cup effect, clearing at GameExit,
// pausing, and the content faults (a missing cup template, too few slots).
#include <string>
#include <vector>

#include "cups_fixture.h"
#include "framework/event_center.h"

namespace {

using cups_test::CupsTest;
using cups_test::Journal;
using cups_test::Near;
using gameplay::CupControl;

// Counts the lines equal to the whole text; a line that merely contains it is not counted.
int Count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l == text ? 1 : 0;
    return n;
}

// --- building the row -----------------------------------------------------------

TEST_F(CupsTest, TheManagerWaitsDisabledAndGameEnterBuildsTheRow) {
    Build();
    EXPECT_FALSE(Manager()->Enabled());
    EXPECT_EQ(Row()->ChildCount(), 0u);
    // The ids go in before GameEnter because the row is built from the ids present when the
    // manager becomes enabled. Before that, the row has no children.
    dc().CupIds = {"c10", "c5"};
    EnterGame();
    EXPECT_TRUE(Manager()->Enabled());
    EXPECT_EQ(Row()->ChildCount(), 2u);
    EXPECT_EQ(Manager()->cupNum, 2);
}

// The id serves as template name, object name and CupId alike, and the order of ids becomes the
// order of children. Later cups exist from the start but wait disabled until the manager reaches
// them.
TEST_F(CupsTest, CupIdsNameTheirTemplatesInRowOrderAndOnlyTheFirstIsEnabled) {
    Build();
    dc().CupIds = {"2", "5"};
    EnterGame();
    ASSERT_EQ(Row()->ChildCount(), 2u);
    EXPECT_EQ(CupObject(0)->Name(), "2");
    EXPECT_EQ(CupObject(1)->Name(), "5");
    EXPECT_EQ(Cup(0)->CupId, "2");
    EXPECT_EQ(Cup(1)->CupId, "5");
    EXPECT_TRUE(Cup(0)->Enabled());
    EXPECT_FALSE(Cup(1)->Enabled());
}

// The second slot has a rotation of its own, so the test shows that both position and rotation are
// taken over. The cup still ends up as a child of the row.
TEST_F(CupsTest, EachCupTakesTheWorldPoseOfItsSlot) {
    Build(R"([{"name": "A", "position": [0.09, -2.03, 0]},
              {"name": "B", "position": [1.0, -3.4, 0], "rotation": [0, 0, 90]}])");
    dc().CupIds = {"c10", "c5"};
    EnterGame();
    EXPECT_TRUE(Near(CupObject(0)->Position(), {0.09f, -2.03f, 0}));
    EXPECT_TRUE(Near(CupObject(1)->Position(), {1.0f, -3.4f, 0}));
    EXPECT_TRUE(Near(CupObject(1)->LocalEulerAngles(), {0, 0, 90}, 1e-3f));
    EXPECT_EQ(CupObject(1)->Parent(), Row());
}

// Building adds to whatever the row already holds. GamePause disables the manager without
// clearing, so the next GameEnter enables it again and one cup becomes two.
TEST_F(CupsTest, TheRowIsBuiltEachTimeTheManagerBecomesEnabled) {
    Build();
    dc().CupIds = {"c10"};
    EnterGame();
    EnterGame();  // already enabled: nothing new
    EXPECT_EQ(Row()->ChildCount(), 1u);
    fw::EventCenter::Broadcast(fw::EventCode::GamePause);
    EnterGame();  // a pause without an exit: a second row
    EXPECT_EQ(Row()->ChildCount(), 2u);
}

// --- moving on --------------------------------------------------------------------

TEST_F(CupsTest, AFullMiddleCupIsReplacedOnlyOnATouchedFrame) {
    // c3 has a capacity of 3. Untouched frames leave the full cup current, so two more pours bring
    // it to 3 + 2 = 5, and the touched frame then hands over to the next cup.
    StartRun({"c3", "c5"});
    Pour("apple", 3);
    tw.Step(3);
    EXPECT_TRUE(Cup(0)->Enabled());
    Pour("apple", 2);  // without a touch it keeps counting past its capacity
    EXPECT_EQ(Cup(0)->pourNum, 5);
    TouchedFrame();
    EXPECT_FALSE(Cup(0)->Enabled());
    EXPECT_TRUE(Cup(1)->Enabled());
}

// Two pours against a capacity of 3: touching alone neither moves on nor logs the change.
TEST_F(CupsTest, ACupBelowItsPassCapacityStaysCurrentWhileTouched) {
    StartRun({"c3", "c5"});
    Pour("apple", 2);
    TouchedFrame();
    TouchedFrame();
    EXPECT_TRUE(Cup(0)->Enabled());
    EXPECT_FALSE(Cup(1)->Enabled());
    EXPECT_EQ(Count(Infos(), "换杯 0"), 0);
}

TEST_F(CupsTest, ReplacingTheFirstCupLogsItsIndexRetiresItAndReplaysTheEffect) {
    StartRun({"c3", "c5"});
    Pour("apple", 3);
    // Emptied here so that the journal holds nothing but what the touched frame causes.
    Journal().clear();
    TouchedFrame();
    EXPECT_EQ(Count(Infos(), "换杯 0"), 1);
    EXPECT_FALSE(CupObject(0)->ActiveSelf());
    EXPECT_FALSE(Cup(0)->Enabled());
    EXPECT_TRUE(Cup(1)->Enabled());
    // The index still names the retired cup 0 right after the change, although cup 1 is already
    // enabled. Code that reads it in this frame must not take it for the new cup.
    EXPECT_EQ(Manager()->curCupIndex, 0);
    // Both entries carry the same frame number: the effect is switched off and on again within one
    // frame, which restarts it even if it was still showing.
    const std::string frame = std::to_string(tw->FrameCount());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"effect off @" + frame, "effect on @" + frame}));
}

// Enabling a cup does not load its values. CupPassCapt reads 0 until the cup's own next frame,
// when it becomes 5 and the cup moves from its slot to the pour position. Later pours count for
// the new cup and leave the old one at 3.
TEST_F(CupsTest, TheNextCupTakesItsValuesAndThePourPositionOnItsNextFrame) {
    StartRun({"c3", "c5"});
    Pour("apple", 3);
    TouchedFrame();
    EXPECT_EQ(Cup(1)->CupPassCapt, 0);
    tw.Step();
    EXPECT_EQ(Cup(1)->CupPassCapt, 5);
    EXPECT_TRUE(Near(CupObject(1)->Position(), {0.09f, -2.03f, 0}));
    Pour("apple");
    EXPECT_EQ(Cup(1)->pourNum, 1);
    EXPECT_EQ(Cup(0)->pourNum, 3);
}

TEST_F(CupsTest, TheLastCupAtItsCapacityRepeatsTheLineAndEffectOnEveryTouchedFrame) {
    StartRun({"c3", "c5"});
    Pour("apple", 3);
    TouchedFrame();
    // Lets the second cup load its capacity of 5 before the five pours fill it.
    tw.Step();
    Pour("apple", 5);
    Journal().clear();
    TouchedFrame();
    TouchedFrame();
    EXPECT_EQ(Count(Infos(), "换杯 1"), 2);
    EXPECT_TRUE(Cup(1)->Enabled());
    EXPECT_TRUE(CupObject(1)->ActiveSelf());
    // Two touched frames with an off and an on entry each make 2 x 2 = 4. With no cup to follow,
    // the last one stays enabled and active, so nothing stops the repetition.
    EXPECT_EQ(Journal().size(), 4u);
}

TEST_F(CupsTest, WithoutACurrentCupATouchedFrameDoesNothing) {
    StartRun({"c3", "c5"});
    Pour("apple", 3);
    // The cup is full, but switching it off leaves no enabled cup in the row, and the manager
    // finds nothing to replace.
    Cup(0)->SetEnabled(false);
    Journal().clear();
    TouchedFrame();
    EXPECT_EQ(Count(Infos(), "换杯 0"), 0);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(CupsTest, AThreeCupRowIsWonOnTheLastCup) {
    StartRun({"c3", "c3", "c3"});
    for (int cup = 0; cup < 2; ++cup) {
        Pour("apple", 3);
        TouchedFrame();
        Release();  // the next cup takes its values
    }
    EXPECT_TRUE(Cup(2)->Enabled());
    // Three pours bring the last cup exactly to its capacity, which does not win yet. The fourth
    // goes past it, opens the panel and leaves the manager disabled.
    Pour("apple", 3);
    EXPECT_FALSE(Recorded("PopFullPanel"));
    Pour("apple");
    EXPECT_TRUE(Recorded("PopFullPanel"));
    EXPECT_FALSE(Manager()->Enabled());
}

// --- pause and exit --------------------------------------------------------------

TEST_F(CupsTest, GamePauseDisablesTheManagerAndLeavesTheRow) {
    StartRun({"c3", "c5"});
    // Cup 0 is at its capacity, so the touched frame would replace it if the manager were still
    // running.
    Pour("apple", 3);
    fw::EventCenter::Broadcast(fw::EventCode::GamePause);
    TouchedFrame();
    EXPECT_FALSE(Manager()->Enabled());
    EXPECT_EQ(Row()->ChildCount(), 2u);
    EXPECT_TRUE(Cup(0)->Enabled());
    EXPECT_EQ(Count(Infos(), "换杯 0"), 0);
}

TEST_F(CupsTest, GameExitDestroysTheCupsAndTheirListeners) {
    StartRun({"c10", "c5"});
    fw::EventCenter::Broadcast(fw::EventCode::GameExit);
    EXPECT_FALSE(Manager()->Enabled());
    // Destroyed objects are checked a frame later, once the removal has taken effect.
    tw.Step();
    EXPECT_EQ(Row()->ChildCount(), 0u);
    EXPECT_FALSE(fw::EventCenter::HasEntry(fw::EventCode::PressYes));
    EXPECT_FALSE(fw::EventCenter::HasEntry(fw::EventCode::ObjPutFinish));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(CupsTest, TheNextGameEnterBuildsAFreshRow) {
    StartRun({"c3", "c5"});
    // Gives the old row a count that must not survive into the new one.
    Pour("apple", 3);
    fw::EventCenter::Broadcast(fw::EventCode::GameExit);
    tw.Step();
    EnterGame();
    tw.Step();
    ASSERT_EQ(Row()->ChildCount(), 2u);
    EXPECT_EQ(Cup(0)->pourNum, 0);
    // One PressYes listener per new cup, including the waiting one. A higher number would mean
    // that cups of the old row were still listening.
    EXPECT_EQ(fw::EventCenter::ListenerCount(fw::EventCode::PressYes), 2u);
    Pour("apple");
    EXPECT_EQ(Cup(0)->pourNum, 1);
}

TEST_F(CupsTest, DestroyingTheManagerRemovesItsListeners) {
    Build();
    // The manager goes with the row object, and its GameEnter listener must go too, or a later
    // broadcast would reach a destroyed object.
    tw->Destroy(Row());
    tw.Step();
    EXPECT_FALSE(fw::EventCenter::HasEntry(fw::EventCode::GameEnter));
    EXPECT_TRUE(tw.Errors().empty());
}

// --- content faults ------------------------------------------------------------

TEST_F(CupsTest, ACupIdWithoutATemplateIsLeftOutWithOneErrorLine) {
    Build();
    dc().CupIds = {"c3", "nope", "c5"};
    EnterGame();
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors().front().find("\"nope\""), std::string::npos) << tw.Errors().front();
    ASSERT_EQ(Row()->ChildCount(), 2u);
    // cupNum counts the two cups made, not the three ids listed, and c5 moves up to child 1 in
    // place of the missing cup.
    EXPECT_EQ(Manager()->cupNum, 2);
    EXPECT_EQ(CupObject(1)->Name(), "c5");
    EXPECT_TRUE(Near(CupObject(1)->Position(), {1.0f, -3.4f, 0}));
}

TEST_F(CupsTest, ARowWithALeftOutCupIsStillWonOnItsLastCup) {
    Build();
    // The missing id comes last on purpose: the win must depend on the last cup made, since a
    // third cup never appears.
    dc().CupIds = {"c3", "c3", "nope"};
    EnterGame();
    tw.Step();
    Pour("apple", 3);
    TouchedFrame();
    Release();
    EXPECT_TRUE(Cup(1)->Enabled());
    Pour("apple", 3);
    TouchedFrame();  // the last cup made stays current at its capacity
    EXPECT_TRUE(Cup(1)->Enabled());
    Pour("apple");
    EXPECT_TRUE(Recorded("PopFullPanel"));
}

TEST_F(CupsTest, ATemplateWithoutACupControlIsLeftOut) {
    Build();
    // The template loads but has no CupControl. Its object must not remain in the world, and c5
    // becomes the first cup and therefore the enabled one.
    tw.Asset("Prefabs/Cup/plain.tpl.json", R"({"name": "plain"})");
    dc().CupIds = {"plain", "c5"};
    EnterGame();
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors().front().find("CupControl"), std::string::npos);
    ASSERT_EQ(Row()->ChildCount(), 1u);
    EXPECT_TRUE(Cup(0)->Enabled());
    tw.Step();
    EXPECT_EQ(tw->Find("plain"), nullptr);
}

TEST_F(CupsTest, CupsPastTheLastSlotContinueTheRowWithOneWarning) {
    Build(R"([{"name": "A", "position": [0.09, -2.03, 0]}, {"name": "B", "position": [1.0, -3.4, 0]},
              {"name": "C", "position": [1.7, -3.4, 0]}])");
    // Five cups for three slots. The extra ones go on to the right in steps of 0.7 at the last
    // slot's height: 1.7 + 0.7 = 2.4, then 3.1. Two extra cups still give a single warning.
    dc().CupIds = {"c3", "c3", "c3", "c3", "c3"};
    EnterGame();
    EXPECT_EQ(tw.Warnings().size(), 1u);
    EXPECT_TRUE(Near(CupObject(3)->Position(), {2.4f, -3.4f, 0}));
    EXPECT_TRUE(Near(CupObject(4)->Position(), {3.1f, -3.4f, 0}));
}

TEST_F(CupsTest, WithOneSlotTheExtraCupsStepRightFromIt) {
    Build(R"([{"name": "A", "position": [0.09, -2.03, 0]}])");
    dc().CupIds = {"c3", "c3"};
    EnterGame();
    EXPECT_EQ(tw.Warnings().size(), 1u);
    // 0.09 + 0.7 = 0.79, with the height of the single slot kept.
    EXPECT_TRUE(Near(CupObject(1)->Position(), {0.79f, -2.03f, 0}));
}

TEST_F(CupsTest, WithoutSlotsTheRowStartsAtCupsPos) {
    Build("[]");
    dc().CupIds = {"c3", "c3"};
    EnterGame();
    EXPECT_EQ(tw.Warnings().size(), 1u);
    // Without a slot to start from, the first cup sits at the origin and the second one step of
    // 0.7 further right.
    EXPECT_TRUE(Near(CupObject(0)->Position(), {0, 0, 0}));
    EXPECT_TRUE(Near(CupObject(1)->Position(), {0.7f, 0, 0}));
}

}  // namespace
