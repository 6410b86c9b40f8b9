// The hammer's controller in a world at 60 frames a second with a short test
// controller: the gear and its timers, the stroke machine driven by a long
// press, the strike's contacts, the level-run events and the listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "belt_hammer_fixture.h"
#include "gameplay/hammer_control.h"
#include "host/systems/triggers.h"

namespace {

using belt_test::BeltWorld;
using fw::StateID;
using gameplay::HammerControl;
using Gears = std::vector<std::string>;

// Each pointer press and release in these tests uses this one point, so what varies between them
// is how long it is held, not where.
constexpr host::Vec2 kAt{1, 1};

// Steps until `pred` holds (at most `limit` frames); the frames stepped, or -1.
template <class P>
int StepUntil(BeltWorld& bw, P pred, int limit = 600) {
    // The step comes before the check, so a predicate that already holds still costs one frame. A
    // success is therefore at least 1, and callers can test the result with "greater than 0"
    // against the -1 of a timeout.
    for (int i = 1; i <= limit; ++i) {
        bw.tw().Step();
        if (pred()) return i;
    }
    return -1;
}

// The machine's states, one entry per change, over `frames` frames.
std::vector<StateID> StatesOver(BeltWorld& bw, int frames) {
    // The list starts with the state found before any step, so it is never empty and back() is
    // valid. Callers step the world at least once beforehand, because the machine does not exist
    // until the first frame.
    std::vector<StateID> seen{bw.HamState()};
    for (int i = 0; i < frames; ++i) {
        bw.tw().Step();
        if (bw.HamState() != seen.back()) seen.push_back(bw.HamState());
    }
    return seen;
}

// Matches a part of the message, so tests can look for a routine or field name without fixing the
// whole wording.
bool Logged(BeltWorld& bw, const std::string& fragment) {
    for (const std::string& e : bw.tw().Errors()) {
        if (e.find(fragment) != std::string::npos) return true;
    }
    return false;
}

// How often the press gesture was logged.
long Presses(BeltWorld& bw) {
    // Infos() is taken once into a local vector so that begin and end belong to the same
    // container. Only entries equal to the whole text count.
    const std::vector<std::string> infos = bw.tw().Infos();
    return std::count(infos.begin(), infos.end(), std::string("长按"));
}

// --- enabling and the first frame ------------------------------------------------

TEST(HammerControl, EnablingAtCreationResetsTheGearToOneAndAnnouncesIt) {
    BeltWorld bw;
    // A value planted before the hammer exists; the "1" expected below can then only come from
    // enabling it.
    bw.dc().GeaID = "stale";
    HammerControl* hammer = bw.BuildHammer();
    EXPECT_EQ(hammer->GearNum(), 1);
    EXPECT_EQ(bw.gearLog.gears, Gears{"1"});
    EXPECT_EQ(bw.dc().GeaID, "1");
    EXPECT_TRUE(bw.HamAni().GetBool("IsBottom"));
    EXPECT_TRUE(bw.tw().Errors().empty()) << bw.tw().Errors().front();
}

TEST(HammerControl, FirstFrameBuildsTheFiveStatesInOrderResting) {
    BeltWorld bw;
    HammerControl* hammer = bw.BuildHammer();
    // Creation and enabling alone do not build the machine. Code that asks for its state before
    // the first frame would meet a null pointer.
    EXPECT_EQ(hammer->Machine(), nullptr);
    bw.tw().Step();
    ASSERT_NE(hammer->Machine(), nullptr);
    std::vector<StateID> ids;
    for (const auto& s : hammer->Machine()->States()) ids.push_back(s->ID());
    EXPECT_EQ(ids, (std::vector<StateID>{StateID::HamStayState, StateID::HamDownState, StateID::HamPauseState,
                                         StateID::HamUpState, StateID::HamShakeUpState}));
    EXPECT_EQ(bw.HamState(), StateID::HamStayState);
}

TEST(HammerControl, RestAfterStartUpWritesHammerIntZeroEachTickButNoStaySpeed) {
    // The rest factor is 0.5, which would show up as StaySpeed 2 if it were applied; the 9 set
    // below has to survive instead.
    BeltWorld bw(1.0 / 60, R"([{"GearID": 1, "GearValue": "1,1,1,0.5", "GearChangeTime": "0.5,0.3"}])");
    bw.BuildHammer();
    bw.tw().Step();
    bw.HamAni().SetFloat("StaySpeed", 9);
    for (int i = 0; i < 30; ++i) {
        // Spoiled before every step, so reading 0 afterwards proves that this very tick wrote it
        // and not an earlier one.
        bw.HamAni().SetInteger("HammerInt", 5);
        bw.tw().Step();
        EXPECT_EQ(bw.HamAni().GetInteger("HammerInt"), 0);
    }
    EXPECT_FLOAT_EQ(bw.HamAni().GetFloat("StaySpeed"), 9);
}

TEST(HammerControl, TheRestAfterACompletedStrokeWritesStaySpeed) {
    BeltWorld bw(1.0 / 60, R"([{"GearID": 1, "GearValue": "1,1,1,0.5", "GearChangeTime": "0.5,0.3"}])");
    bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    // Setting the shared flag directly starts the stroke without waiting for the press gesture to
    // pass its threshold.
    HammerControl::isLongPress = true;
    bw.tw().PointerDown(kAt);
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamDownState; }), 0);
    // Released during the fall, so that the stroke completes and the hammer stays at rest instead
    // of falling again.
    bw.tw().PointerUp(kAt);
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamStayState; }), 0);
    // This rest was entered from a stroke, so the factor 0.5 was read and gives a speed of 1 / 0.5
    // = 2.
    EXPECT_FLOAT_EQ(bw.HamAni().GetFloat("StaySpeed"), 2);
}

// --- the pointer, the press and the timers ----------------------------------------

TEST(HammerControl, ATapShorterThanThePressStartsNoStrokeButRestartsTheTimers) {
    // The pointer is down for 4 frames, about 0.07 s, well under the 0.2 s a press needs. The gear
    // timers do not wait for that threshold: they swap on the pointer's down and up alone.
    BeltWorld bw;
    HammerControl* hammer = bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    bw.tw().Step();
    EXPECT_TRUE(hammer->IsRoutineRunning("MouseDownTimer"));
    EXPECT_FALSE(hammer->IsRoutineRunning("MouseUpTimer"));
    bw.tw().Step(3);
    bw.tw().PointerUp(kAt);
    bw.tw().Step();
    EXPECT_FALSE(hammer->IsRoutineRunning("MouseDownTimer"));
    EXPECT_TRUE(hammer->IsRoutineRunning("MouseUpTimer"));
    // A single entry means that the machine never left rest during the whole second, not merely
    // that it ended there.
    EXPECT_EQ(StatesOver(bw, 60), std::vector<StateID>{StateID::HamStayState});
}

TEST(HammerControl, PressSetsTheLongPressAndLogsIt) {
    BeltWorld bw;
    bw.BuildHammer();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    bw.tw().Step(12);  // 0.2 s held: not past the threshold yet
    EXPECT_FALSE(HammerControl::isLongPress);
    // The thirteenth frame brings the hold to about 0.217 s. Twelve frames are 0.2 s and do not
    // count, so the threshold has to be exceeded, not just reached.
    bw.tw().Step();
    EXPECT_TRUE(HammerControl::isLongPress);
    EXPECT_EQ(Presses(bw), 1);
}

TEST(HammerControl, ReleasingThePointerEndsTheLongPress) {
    BeltWorld bw;
    bw.BuildHammer();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    bw.tw().Step(20);
    ASSERT_TRUE(HammerControl::isLongPress);
    // The flag does not time out by itself; the release clears it, and the test looks one frame
    // later.
    bw.tw().PointerUp(kAt);
    bw.tw().Step();
    EXPECT_FALSE(HammerControl::isLongPress);
}

TEST(HammerControl, AddsItsGestureListenersToTheTouchArea) {
    BeltWorld bw;
    bw.BuildHammer();
    // One listener per gesture: a second registration would make a single press count twice.
    EXPECT_EQ(bw.Gestures().onClick.Count(), 1u);
    EXPECT_EQ(bw.Gestures().onPress.Count(), 1u);
    EXPECT_EQ(bw.Gestures().onDoubleClick.Count(), 1u);
}

TEST(HammerControl, AHoldStartsTheFirstStrokeOnTheFirstTickThatFindsTheLongPress) {
    BeltWorld bw;
    bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    const int pressed = StepUntil(bw, [] { return HammerControl::isLongPress; });
    ASSERT_GT(pressed, 0);
    // The gestures may tick before or after the hammer in a frame.
    if (bw.HamState() != StateID::HamDownState) {
        EXPECT_EQ(bw.HamState(), StateID::HamStayState);
        bw.tw().Step();
    }
    EXPECT_EQ(bw.HamState(), StateID::HamDownState);
    // No extra step is granted between the change of state and this check, so the tick that enters
    // the fall also writes HammerInt.
    EXPECT_EQ(bw.HamAni().GetInteger("HammerInt"), 1);
}

TEST(HammerControl, AContinuedLongPressStrikesAgainAndAgain) {
    BeltWorld bw;
    bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamDownState; }), 0);
    const std::vector<StateID> stroke{StateID::HamDownState, StateID::HamPauseState, StateID::HamUpState,
                                      StateID::HamStayState};
    std::vector<StateID> seen = StatesOver(bw, 60);
    // Nine entries are two full strokes of four states and the fall that opens a third. StatesOver
    // begins with the current state, which is the fall, so index i lines up with stroke[i % 4].
    ASSERT_GE(seen.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(seen[i], stroke[i % 4]) << "change " << i;
}

// The wait is read from the row of the gear being left, which is why the five times differ. At 60
// frames a second 0.2, 0.3, 0.1, 0.2 and 0.4 s are 12, 18, 6, 12 and 24 frames, and the running
// sums are 12, 30, 36, 48 and 72. Gear 5 keeps its timer going and announces "5" again every 24
// frames, hence 72 and 96.
TEST(HammerControl, HoldingRaisesTheGearOneStepPerChangeTimeOfTheCurrentGearUpToFive) {
    BeltWorld bw(1.0 / 60, R"([
     {"GearID": 1, "GearValue": "1,1,1,1", "GearChangeTime": "0.2,0.3"},
     {"GearID": 2, "GearValue": "1,1,1,1", "GearChangeTime": "0.3,0.3"},
     {"GearID": 3, "GearValue": "1,1,1,1", "GearChangeTime": "0.1,0.3"},
     {"GearID": 4, "GearValue": "1,1,1,1", "GearChangeTime": "0.2,0.3"},
     {"GearID": 5, "GearValue": "1,1,1,1", "GearChangeTime": "0.4,0.3"}])");
    HammerControl* hammer = bw.BuildHammer();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    // One frame lets the hammer see the pointer and start its timer; the frame counts below are
    // measured from here.
    bw.tw().Step();
    const std::uint64_t down = bw.world().FrameCount();
    bw.tw().Step(12 + 18 + 6 + 12 + 24 + 24);
    EXPECT_EQ(bw.gearLog.gears, (Gears{"1", "2", "3", "4", "5", "5", "5"}));
    std::vector<std::uint64_t> after;
    // Index 0 is the announcement made on enabling, before the pointer went down, so it is left
    // out.
    for (std::size_t i = 1; i < bw.gearLog.frames.size(); ++i) after.push_back(bw.gearLog.frames[i] - down);
    EXPECT_EQ(after, (std::vector<std::uint64_t>{12, 30, 36, 48, 72, 96}));
    EXPECT_EQ(hammer->GearNum(), 5);
}

// The timer adds up tenths of a second, each taking 6 frames. After thirty of them the rounded sum
// is still just below 3, so a thirty-first is needed: 31 * 6 = 186 frames, not 180. Changing how
// the time is summed would move this number.
TEST(HammerControl, AChangeTimeOfThreeSecondsTakesThirtyOneTenthsAsTheSummedTenthsFallShort) {
    BeltWorld bw(1.0 / 60, R"([
     {"GearID": 1, "GearValue": "1,1,1,1", "GearChangeTime": "3,0.3"},
     {"GearID": 2, "GearValue": "1,1,1,1", "GearChangeTime": "3,0.3"}])");
    bw.BuildHammer();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    bw.tw().Step();
    const std::uint64_t down = bw.world().FrameCount();
    // A few frames more than the 186 needed, and far too few for a second step, so exactly one
    // rise is logged.
    bw.tw().Step(190);
    ASSERT_EQ(bw.gearLog.gears, (Gears{"1", "2"}));
    EXPECT_EQ(bw.gearLog.frames[1] - down, 186u);
}

TEST(HammerControl, ReleasingLowersTheGearOneStepPerReleaseTimeDownToOneAndKeepsAnnouncingOne) {
    BeltWorld bw;
    HammerControl* hammer = bw.BuildHammer();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    // The first frame starts the timer and the other 60 give two waits of 30 frames, from gear 1
    // to 3.
    bw.tw().Step(61);  // two steps of 0.5 s
    ASSERT_EQ(hammer->GearNum(), 3);
    bw.tw().PointerUp(kAt);
    bw.tw().Step();
    const std::uint64_t up = bw.world().FrameCount();
    // Emptied so that the list holds only what follows the release.
    bw.gearLog = {};
    bw.tw().Step(18 * 4);
    // Each release step takes 0.3 s, or 18 frames. The gear goes 3, 2, 1 and is then held at 1,
    // but the timer runs on, so the third and fourth steps announce "1" again.
    EXPECT_EQ(bw.gearLog.gears, (Gears{"2", "1", "1", "1"}));
    std::vector<std::uint64_t> after;
    for (std::uint64_t f : bw.gearLog.frames) after.push_back(f - up);
    EXPECT_EQ(after, (std::vector<std::uint64_t>{18, 36, 54, 72}));
}

// A stroke under way does not need the press any more: dwell and rise still follow. Letting go
// matters at the rest, where no new fall begins.
TEST(HammerControl, ReleasingDuringTheFallLetsTheStrokeFinishAndTheHammerRest) {
    BeltWorld bw;
    bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamDownState; }), 0);
    bw.tw().PointerUp(kAt);
    EXPECT_EQ(StatesOver(bw, 90), (std::vector<StateID>{StateID::HamDownState, StateID::HamPauseState,
                                                        StateID::HamUpState, StateID::HamStayState}));
}

// The first entry of GearChangeTime is the wait while holding, the second the wait after release.
// With 0 in both, neither timer is left running and the gear stays where it is.
TEST(HammerControl, AChangeTimeOfZeroDisablesThatDirection) {
    BeltWorld bw(1.0 / 60, R"([{"GearID": 1, "GearValue": "1,1,1,1", "GearChangeTime": "0,0"}])");
    HammerControl* hammer = bw.BuildHammer();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    bw.tw().Step();
    EXPECT_FALSE(hammer->IsRoutineRunning("MouseDownTimer"));
    bw.tw().Step(60);
    bw.tw().PointerUp(kAt);
    bw.tw().Step(60);
    EXPECT_FALSE(hammer->IsRoutineRunning("MouseUpTimer"));
    // The one entry is the announcement made on enabling; a second of holding and a second of
    // release added nothing.
    EXPECT_EQ(bw.gearLog.gears, Gears{"1"});
}

// A wait below zero has to end the routine within the frame that starts it. If it restarted itself
// instead, it would never yield and the step would not return.
TEST(HammerControl, ANegativeChangeTimeEndsTheTimerAtOnceInsteadOfRestartingItWithoutEnd) {
    BeltWorld bw(1.0 / 60, R"([{"GearID": 1, "GearValue": "1,1,1,1", "GearChangeTime": "-1,-0.5"}])");
    HammerControl* hammer = bw.BuildHammer();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    bw.tw().Step();
    EXPECT_FALSE(hammer->IsRoutineRunning("MouseDownTimer"));
    bw.tw().PointerUp(kAt);
    bw.tw().Step();
    EXPECT_FALSE(hammer->IsRoutineRunning("MouseUpTimer"));
    // The timers ended without taking a gear step in either direction.
    EXPECT_EQ(bw.gearLog.gears, Gears{"1"});
}

// The table stops at gear 2. The first 30 frames of waiting raise the gear to 2 as usual; the next
// 30 raise it to 3, for which no row can be found.
TEST(HammerControl, AMissingGearRowStopsTheStepWithTheNewGearUnannounced) {
    BeltWorld bw(1.0 / 60, R"([
     {"GearID": 1, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,0.3"},
     {"GearID": 2, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,0.3"}])");
    HammerControl* hammer = bw.BuildHammer();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    bw.tw().Step(61);
    // The number is raised before its row is looked up, so it stays at 3 although the lookup fails
    // and the announcement after it is not reached.
    EXPECT_EQ(hammer->GearNum(), 3);
    EXPECT_EQ(bw.gearLog.gears, (Gears{"1", "2"}));
    EXPECT_TRUE(Logged(bw, "MouseDownTimer"));
    EXPECT_FALSE(hammer->IsRoutineRunning("MouseDownTimer"));
    // The failed lookup leaves the data of the last gear that had a row in place.
    EXPECT_EQ(bw.dc().GeaID, "2");
}

// The only entry is the wait while holding, so pressing works and the lack of a second entry shows
// on release.
TEST(HammerControl, AMissingChangeTimeEntryRaisesInsideTheTimerStep) {
    BeltWorld bw(1.0 / 60, R"([{"GearID": 1, "GearValue": "1,1,1,1", "GearChangeTime": "0.5"}])");
    HammerControl* hammer = bw.BuildHammer();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    bw.tw().Step();
    bw.tw().PointerUp(kAt);
    bw.tw().Step();
    EXPECT_TRUE(Logged(bw, "GearChangeTime"));
    EXPECT_FALSE(hammer->IsRoutineRunning("MouseUpTimer"));
    // The failure stays inside the timer: the release still clears the long press, so the hammer
    // cannot go on striking.
    EXPECT_FALSE(HammerControl::isLongPress);
    EXPECT_EQ(hammer->GearNum(), 1);
}

// The three values serve fall, dwell and rise; the rest needs the fourth. The stroke therefore
// runs normally until the hammer returns to rest.
TEST(HammerControl, AMissingGearValueEntryStopsTheTickThatEntersItsState) {
    BeltWorld bw(1.0 / 60, R"([{"GearID": 1, "GearValue": "1,1,1", "GearChangeTime": "0.5,0.3"}])");
    bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamUpState; }), 0);
    // Letting go during the rise keeps the long press from starting another fall after the rest.
    bw.tw().PointerUp(kAt);
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamStayState; }), 0);
    EXPECT_TRUE(Logged(bw, "GeaValue"));
}

// --- speeds ---------------------------------------------------------------------

TEST(HammerControl, AFallFactorOfOneHalfWritesDownSpeedTwoDuringTheWholeFall) {
    BeltWorld bw(1.0 / 60, R"([{"GearID": 1, "GearValue": "0.5,1,1,1", "GearChangeTime": "0.5,0.3"}])");
    bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamDownState; }), 0);
    int frames = 0;
    // The frame limit ends the loop should the fall never finish, so that the count check fails
    // instead of the test hanging.
    while (bw.HamState() == StateID::HamDownState && frames < 60) {
        // Checked before stepping, which includes the frame that entered the fall: the speed 1 /
        // 0.5 = 2 must be there from the start.
        EXPECT_FLOAT_EQ(bw.HamAni().GetFloat("DownSpeed"), 2);
        bw.tw().Step();
        ++frames;
    }
    EXPECT_EQ(frames, 4);  // 3 frames of a clip played at twice its speed, then its end is seen
}

TEST(HammerControl, AFallFactorOfZeroLeavesDownSpeedAsItWas) {
    BeltWorld bw(1.0 / 60, R"([{"GearID": 1, "GearValue": "0,1,1,1", "GearChangeTime": "0.5,0.3"}])");
    bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    // A value that no factor in this table could produce, so finding it after the fall proves that
    // nothing wrote the speed.
    bw.HamAni().SetFloat("DownSpeed", 3);
    bw.tw().PointerDown(kAt);
    // Waiting for the dwell makes sure the whole fall has been ticked through before the speed is
    // read.
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamPauseState; }), 0);
    EXPECT_FLOAT_EQ(bw.HamAni().GetFloat("DownSpeed"), 3);
}

// --- contacts -------------------------------------------------------------------

TEST(HammerControl, AnObstacleHitAtGearThreeLowersToTwoRestartsTheSplashAndBounces) {
    // The release time is 0 in every row, so the gear cannot sink by itself after the pointer goes
    // up. Any drop from 3 must come from the obstacle.
    BeltWorld bw(1.0 / 60, R"([
     {"GearID": 1, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,0"},
     {"GearID": 2, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,0"},
     {"GearID": 3, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,0"}])");
    HammerControl* hammer = bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    // Both conditions are needed: the hit has to land at gear 3 and before the dwell, where the
    // choice between rise and bounce is made.
    ASSERT_GT(StepUntil(bw, [&] { return hammer->GearNum() == 3 && bw.HamState() == StateID::HamDownState; }), 0);
    bw.tw().PointerUp(kAt);  // keeps the gear: no release steps in this table
    bw.tw().Step();
    host::BoxCollider* obstacle = bw.AddPiece("zhangai", 5);
    // Queues the contact by hand, so the test does not depend on where the piece stands; the next
    // step delivers it.
    bw.world().Triggers().Queue(bw.HammerBox(), obstacle);
    bw.gearLog = {};
    bw.tw().Step();
    EXPECT_EQ(hammer->GearNum(), 2);
    EXPECT_EQ(bw.gearLog.gears, Gears{"2"});
    EXPECT_EQ(bw.dc().GeaID, "2");
    EXPECT_TRUE(bw.world().Find("Splash") != nullptr);
    // This parameter carries the hit over to the end of the dwell. While it is false the machine
    // leaves the dwell for the bounce instead of the rise.
    EXPECT_FALSE(bw.HamAni().GetBool("IsBottom"));
    const std::vector<StateID> rest = StatesOver(bw, 60);
    EXPECT_EQ(rest, (std::vector<StateID>{StateID::HamDownState, StateID::HamPauseState, StateID::HamShakeUpState,
                                          StateID::HamStayState}));
}

TEST(HammerControl, AnObstacleHitRestartsARunningSplashFromTheBeginning) {
    BeltWorld bw;
    bw.BuildHammer();
    bw.tw().Step();
    host::BoxCollider* obstacle = bw.AddPiece("zhangai", 5);
    bw.world().Triggers().Queue(bw.HammerBox(), obstacle);
    // The contact arrives in the first of these frames, and the rest let the splash play past its
    // middle.
    bw.tw().Step(7);
    host::Animator* splash = bw.world().Find("Splash")->GetComponent<host::Animator>();
    ASSERT_GE(splash->GetCurrentStateInfo().normalizedTime, 0.5f);
    host::BoxCollider* second = bw.AddPiece("zhangai", 8);
    bw.world().Triggers().Queue(bw.HammerBox(), second);
    bw.tw().Step();
    // A splash that merely played on would be beyond 0.5 here; a value near 0 shows that the
    // second hit rewound it.
    EXPECT_LT(splash->GetCurrentStateInfo().normalizedTime, 0.1f);
}

// The gear cannot drop below 1, but the hit does not return early: the planted "stale" is replaced
// by "1", and "1" is announced a second time.
TEST(HammerControl, AnObstacleHitAtGearOneKeepsOneAndStillResolvesAndAnnouncesIt) {
    BeltWorld bw;
    HammerControl* hammer = bw.BuildHammer();
    bw.tw().Step();
    bw.dc().GeaID = "stale";
    bw.world().Triggers().Queue(bw.HammerBox(), bw.AddPiece("zhangai", 5));
    bw.tw().Step();
    EXPECT_EQ(hammer->GearNum(), 1);
    EXPECT_EQ(bw.dc().GeaID, "1");
    EXPECT_EQ(bw.gearLog.gears, (Gears{"1", "1"}));
}

TEST(HammerControl, AnyOtherTagSetsIsBottomAgain) {
    BeltWorld bw;
    bw.BuildHammer();
    bw.tw().Step();
    bw.world().Triggers().Queue(bw.HammerBox(), bw.AddPiece("zhangai", 5));
    bw.tw().Step();
    // Confirms that the obstacle cleared the parameter, since it is true after enabling and the
    // check further down would otherwise prove nothing.
    ASSERT_FALSE(bw.HamAni().GetBool("IsBottom"));
    bw.world().Triggers().Queue(bw.HammerBox(), bw.AddPiece("Untagged", 8));
    bw.tw().Step();
    EXPECT_TRUE(bw.HamAni().GetBool("IsBottom"));
    // The second "1" belongs to the obstacle. The piece with the other tag set the parameter but
    // announced no gear.
    EXPECT_EQ(bw.gearLog.gears, (Gears{"1", "1"}));
}

// An ordinary obstacle hit first makes IsBottom false, so both possible mistakes would show.
// Treating the loose volume as an obstacle would log a third "1", and treating it as any other
// piece would set IsBottom to true.
TEST(HammerControl, AVolumeWithoutAParentChangesNothing) {
    BeltWorld bw;
    bw.BuildHammer();
    bw.tw().Step();
    bw.world().Triggers().Queue(bw.HammerBox(), bw.AddPiece("zhangai", 5));
    bw.tw().Step();
    host::SceneObject* loose = bw.world().CreateObject("Loose");
    loose->SetTag("zhangai");
    loose->SetPosition({6, 0, 0});
    bw.world().Triggers().Queue(bw.HammerBox(), loose->AddComponent<host::BoxCollider>());
    bw.tw().Step();
    EXPECT_FALSE(bw.HamAni().GetBool("IsBottom"));
    EXPECT_EQ(bw.gearLog.gears, (Gears{"1", "1"}));
}

TEST(HammerControl, IsBottomStaysFalseSoLaterDwellsBounceUntilTheHammerIsEnabledAgain) {
    BeltWorld bw;
    bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    bw.world().Triggers().Queue(bw.HammerBox(), bw.AddPiece("zhangai", 5));
    bw.tw().Step();
    HammerControl::isLongPress = true;
    bw.tw().PointerDown(kAt);
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamShakeUpState; }), 0);
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamShakeUpState; }), 0);
    // Leaving disables the hammer and entering enables it again, which puts IsBottom back to true
    // without any contact.
    BeltWorld::Exit();
    BeltWorld::Enter();
    EXPECT_TRUE(bw.HamAni().GetBool("IsBottom"));
}

TEST(HammerControl, AMissingSplashIsReportedAfterTheGearStep) {
    BeltWorld bw;
    HammerControl* hammer = bw.BuildHammer();
    bw.tw().Step();
    // Drops only the hammer's reference to the splash; the contact itself is still delivered.
    hammer->BoLangAniObj.reset();
    bw.world().Triggers().Queue(bw.HammerBox(), bw.AddPiece("zhangai", 5));
    bw.tw().Step();
    // The gear step comes first, so it is announced even though the splash after it cannot be
    // played.
    EXPECT_EQ(bw.gearLog.gears, (Gears{"1", "1"}));
    EXPECT_TRUE(Logged(bw, "BoLangAniObj is not assigned"));
}

// --- level-run events -----------------------------------------------------------

TEST(HammerControl, GameExitAndGamePauseClearHammerBoolAndDisableTheHammer) {
    // Each event gets a world of its own, because the first one already leaves the hammer
    // disabled.
    for (bool pause : {false, true}) {
        BeltWorld bw;
        HammerControl* hammer = bw.BuildHammer();
        BeltWorld::Enter();
        bw.tw().Step();
        // Entering the level set this to true, so the false expected below is the work of the
        // event.
        ASSERT_TRUE(bw.HamAni().GetBool("HammerBool"));
        pause ? BeltWorld::Pause() : BeltWorld::Exit();
        EXPECT_FALSE(bw.HamAni().GetBool("HammerBool"));
        EXPECT_FALSE(hammer->Enabled());
    }
}

// A disabled hammer does not tick its machine. The state is kept rather than reset, which is what
// lets a later run pick up in the middle of a stroke.
TEST(HammerControl, ADisabledHammerKeepsItsStateMidStroke) {
    BeltWorld bw;
    bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamDownState; }), 0);
    BeltWorld::Pause();
    EXPECT_EQ(StatesOver(bw, 60), std::vector<StateID>{StateID::HamDownState});
}

// Disabling stops the hammer's ticks but not its routines. The timer starts in the first of the 10
// frames, so both steps, 30 and 60 frames later, fall into the 60 frames after the exit.
TEST(HammerControl, ATimerStartedBeforeDisablingGoesOnChangingTheGearUntilGameEnter) {
    BeltWorld bw;
    HammerControl* hammer = bw.BuildHammer();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    bw.tw().Step(10);
    BeltWorld::Exit();
    bw.tw().Step(60);
    EXPECT_EQ(bw.gearLog.gears, (Gears{"1", "2", "3"}));
    EXPECT_EQ(hammer->GearNum(), 3);
    BeltWorld::Enter();
    EXPECT_FALSE(hammer->IsRoutineRunning("MouseDownTimer"));
    // The pointer is still down, yet nothing more is announced: entering stopped the old timer,
    // and holding on does not start a new one.
    bw.tw().Step(60);
    EXPECT_EQ(bw.gearLog.gears, (Gears{"1", "2", "3", "1"}));
}

TEST(HammerControl, GameEnterSetsTheParametersAndEnablesTheHammerAtGearOne) {
    BeltWorld bw;
    HammerControl* hammer = bw.BuildHammer();
    bw.tw().Step();
    BeltWorld::Exit();
    // Both parameters are set to the opposite of what a run starts with, so the checks below see
    // what entering wrote.
    bw.HamAni().SetInteger("HammerInt", 1);
    bw.HamAni().SetBool("IsBottom", false);
    BeltWorld::Enter();
    EXPECT_TRUE(hammer->Enabled());
    EXPECT_EQ(bw.HamAni().GetInteger("HammerInt"), 0);
    EXPECT_TRUE(bw.HamAni().GetBool("HammerBool"));
    EXPECT_TRUE(bw.HamAni().GetBool("IsBottom"));
    // One announcement from creation and one from entering; the exit between them announced
    // nothing.
    EXPECT_EQ(bw.gearLog.gears, (Gears{"1", "1"}));
}

// The first run: the hammer has been enabled since creation, and a long
// touch on the main page (a drag of the card list) ran its timers.
TEST(HammerControl, GameEnterOnAnEnabledHammerWhoseGearWasRaisedStartsTheRunAtGearOne) {
    BeltWorld bw;
    HammerControl* hammer = bw.BuildHammer();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    bw.tw().Step(70);
    ASSERT_EQ(hammer->GearNum(), 3);
    // The hammer was never disabled here, so entering cannot rely on a change from disabled to
    // enabled to reset the gear. It has to bring it back from 3 to 1 and stop the running timer
    // even so.
    BeltWorld::Enter();
    EXPECT_EQ(hammer->GearNum(), 1);
    EXPECT_EQ(bw.gearLog.gears, (Gears{"1", "2", "3", "1"}));
    EXPECT_FALSE(hammer->IsRoutineRunning("MouseDownTimer"));
}

TEST(HammerControl, GamePauseMidFallThenANewRunResumesTheFallWritingHammerIntOneAgain) {
    BeltWorld bw;
    HammerControl* hammer = bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamDownState; }), 0);
    BeltWorld::Pause();
    BeltWorld::Enter();
    // Read before the next step: entering has reset the parameter, while the machine is still in
    // the fall.
    EXPECT_EQ(bw.HamAni().GetInteger("HammerInt"), 0);
    bw.tw().Step();
    EXPECT_EQ(bw.HamState(), StateID::HamDownState);
    // The first tick resumes the kept state, and the fall writes its 1 over the 0 from entering.
    EXPECT_EQ(bw.HamAni().GetInteger("HammerInt"), 1);
    EXPECT_EQ(hammer->GearNum(), 1);
    EXPECT_TRUE(bw.HamAni().GetBool("HammerBool"));
}

// The animator keeps playing while the hammer is disabled, so after 120 frames it rests while the
// machine still stands in the fall. The machine does not jump: it passes one state per tick, from
// fall to dwell to rise to rest, which makes three.
TEST(HammerControl, AfterALongPauseTheMachineCatchesUpWithTheRestingControllerInThreeTicks) {
    BeltWorld bw;
    bw.BuildHammer();
    BeltWorld::Enter();
    bw.tw().Step();
    bw.tw().PointerDown(kAt);
    ASSERT_GT(StepUntil(bw, [&] { return bw.HamState() == StateID::HamDownState; }), 0);
    BeltWorld::Pause();
    bw.tw().PointerUp(kAt);
    bw.tw().Step(120);  // the controller finishes the stroke and rests
    BeltWorld::Enter();
    EXPECT_EQ(StatesOver(bw, 3), (std::vector<StateID>{StateID::HamDownState, StateID::HamPauseState,
                                                       StateID::HamUpState, StateID::HamStayState}));
    EXPECT_EQ(bw.CurrentAniState(), "rest");
}

// --- listeners ------------------------------------------------------------------

TEST(HammerControl, DestroyingRemovesTheEventListenersButNotTheGestureListeners) {
    BeltWorld bw;
    bw.BuildHammer();
    bw.tw().Step();
    EXPECT_EQ(fw::EventCenter::ListenerCount(fw::EventCode::GameEnter), 1u);
    bw.world().Destroy(bw.world().Find("Hammers"));
    bw.tw().Step();
    // Removing the last listener drops the entry for the event as well, rather than leaving an
    // empty one.
    EXPECT_FALSE(fw::EventCenter::HasEntry(fw::EventCode::GameEnter));
    EXPECT_FALSE(fw::EventCenter::HasEntry(fw::EventCode::GameExit));
    EXPECT_FALSE(fw::EventCenter::HasEntry(fw::EventCode::GamePause));
    // The gesture side differs: the listener is still counted after the hammer is gone, so calling
    // it has to cope with a destroyed target.
    EXPECT_EQ(bw.Gestures().onPress.Count(), 1u);
    bw.tw().PointerDown(kAt);
    bw.tw().Step(20);  // the press fires; the gone hammer's listener is skipped
    // The hammer's own listener writes this log line, so a count of 0 shows that it did not run.
    EXPECT_EQ(Presses(bw), 0);
    EXPECT_FALSE(bw.Gestures().onPress.Empty());
}

TEST(HammerControl, ATouchAreaLeftUnassignedIsReported) {
    BeltWorld bw;
    // Built from a description without a touch area, in place of the fixture's complete hammer.
    bw.tw().Instantiate(R"({"name": "Hammers", "components": [{"type": "Animator",
        "settings": {"controller": "Animations/Hammer"}}],
        "children": [{"name": "Hammer", "components": [{"type": "HammerControl"}]}]})");
    EXPECT_EQ(bw.tw().Errors(),
              std::vector<std::string>{"HammerControl: TouchArea is not assigned; the hammer hears no gestures"});
    // The missing touch area costs only the gestures; the hammer still registers for the level-run
    // events.
    EXPECT_EQ(fw::EventCenter::ListenerCount(fw::EventCode::GameEnter), 1u);
}

TEST(HammerControl, TheLongPressFlagIsOneForAllHammers) {
    BeltWorld bw;
    bw.BuildHammer();
    // This hammer is a plain local object outside the world, yet its press is seen by all, since
    // the flag is static. Tests that set it directly depend on this too.
    HammerControl other;
    other.Press();
    EXPECT_TRUE(HammerControl::isLongPress);
}

}  // namespace
