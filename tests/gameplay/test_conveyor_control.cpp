// The belt's controller in a world: the machine built on the first frame and
// on every GameEnter, the carrier moved while running and snapped back when
// stopped, the level-run events, and the listeners' lifetime.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "belt_hammer_fixture.h"
#include "gameplay/conveyor_control.h"
#include "gameplay/conveyor_states.h"

namespace {

using belt_test::BeltWorld;
using fw::StateID;

// Conveyor c1 (level 1) runs at 2 units a second.
constexpr const char* kFastConveyor = R"([
 {"ConveyorID": "c1", "ConveyorName": "quick", "ConveyorSpeed": 2, "ConveyorStyle": "steel"}
])";

TEST(ConveyorControl, HasNoMachineBeforeTheFirstFrame) {
    BeltWorld bw;
    gameplay::ConveyorControl* belt = bw.BuildBelt();
    // The machine is null until a frame has run, so the tests below step the world before they use
    // it.
    EXPECT_EQ(belt->Machine(), nullptr);
}

TEST(ConveyorControl, FirstFrameBuildsAStoppedMachineOfTheTwoStatesInOrder) {
    BeltWorld bw;
    gameplay::ConveyorControl* belt = bw.BuildBelt();
    bw.tw().Step();
    ASSERT_NE(belt->Machine(), nullptr);
    // The belt starts in the second state of the list, not in the first one.
    EXPECT_EQ(belt->Machine()->CurrentStateID(), StateID::ConOffState);
    ASSERT_EQ(belt->Machine()->States().size(), 2u);
    EXPECT_EQ(belt->Machine()->States()[0]->ID(), StateID::ConOnState);
    EXPECT_EQ(belt->Machine()->States()[1]->ID(), StateID::ConOffState);
    EXPECT_TRUE(bw.tw().Errors().empty());
}

TEST(ConveyorControl, BeforeAnyGameEnterTheBeltRestsAtItsOriginWithConveyorIntMinusOne) {
    BeltWorld bw;
    bw.BuildBelt();
    for (int i = 0; i < 10; ++i) {
        bw.tw().Step();
        // The integer is 0 until a state acts, so -1 already after frame 0 shows that the stopped
        // state acts on the very frame that builds the machine.
        EXPECT_EQ(bw.ConAni().GetInteger("ConveyorInt"), -1) << "frame " << i;
        EXPECT_EQ(bw.Carrier().Position(), host::Vec3::Zero());
    }
}

TEST(ConveyorControl, FirstFrameCopiesTheConveyorValuesOfTheLevel) {
    BeltWorld bw;
    gameplay::ConveyorControl* belt = bw.BuildBelt();
    bw.tw().Step();
    EXPECT_EQ(belt->ConId, "c1");
    EXPECT_EQ(belt->ConName, "slow");
    // This 1.5 is the default conveyor's speed; the playback speed tests below rely on it.
    EXPECT_FLOAT_EQ(belt->ConSpeed, 1.5f);
    EXPECT_EQ(belt->ConStyle, "wood");
}

TEST(ConveyorControl, RunningAtSpeedTwoMovesTheCarrierPointZeroFourLeftPerFrameOfTwoHundredths) {
    BeltWorld bw(0.02, belt_test::kGears, kFastConveyor);
    bw.BuildBelt();
    bw.tw().Step();
    BeltWorld::Enter();
    // Read after GameEnter and before the next frame, so the loop also proves that the first
    // running frame already moves the carrier a full step of 2 * 0.02 = 0.04.
    float x = bw.Carrier().Position().x;
    for (int i = 0; i < 5; ++i) {
        bw.tw().Step();
        const float now = bw.Carrier().Position().x;
        EXPECT_NEAR(x - now, 0.04f, 1e-6f) << "frame " << i;
        x = now;
    }
    EXPECT_EQ(bw.ConAni().GetInteger("ConveyorInt"), 1);
}

TEST(ConveyorControl, PiecesRideOnTheCarrierWithoutBeingMovedThemselves) {
    BeltWorld bw(0.02, belt_test::kGears, kFastConveyor);
    bw.BuildBelt();
    // The piece is a child of the carrier, so its world position follows while its local position
    // stays untouched. Ten frames of 0.04 carry it from 3.8 to 3.4 in world space.
    host::SceneObject* piece = bw.world().CreateObject("apple", &bw.Carrier());
    piece->SetLocalPosition({3.8f, -0.88f, 0});
    bw.tw().Step();
    BeltWorld::Enter();
    bw.tw().Step(10);
    EXPECT_EQ(piece->LocalPosition(), host::Vec3(3.8f, -0.88f, 0));
    EXPECT_NEAR(piece->Position().x, 3.8f - 0.4f, 1e-5f);
}

TEST(ConveyorControl, TheCarrierMovesInWorldSpaceUnderAScaledParent) {
    BeltWorld bw(0.02, belt_test::kGears, kFastConveyor);
    bw.BuildBelt();
    host::SceneObject* holder = bw.world().CreateObject("Holder");
    // The scale of 2 separates the two spaces: ten frames move the carrier -0.4 in the world,
    // which is -0.2 in the holder's space. A move applied to the local position would give -0.8 in
    // the world instead.
    holder->SetLocalScale({2, 2, 2});
    bw.Carrier().SetParent(holder, false);
    bw.tw().Step();
    BeltWorld::Enter();
    bw.tw().Step(10);
    EXPECT_NEAR(bw.Carrier().Position().x, -0.4f, 1e-5f);
    EXPECT_NEAR(bw.Carrier().LocalPosition().x, -0.2f, 1e-5f);
}

TEST(ConveyorControl, GameExitWhileRunningStopsAndSnapsTheCarrierBackOnTheNextFrame) {
    BeltWorld bw;
    gameplay::ConveyorControl* belt = bw.BuildBelt();
    bw.tw().Step();
    BeltWorld::Enter();
    bw.tw().Step(20);
    // Makes sure the carrier has really left its origin; otherwise the snap back below would hold
    // without any work being done.
    ASSERT_LT(bw.Carrier().Position().x, -0.1f);
    BeltWorld::Exit();
    // The state changes inside the broadcast, but the carrier returns only when the stopped state
    // acts on the next frame.
    EXPECT_EQ(belt->Machine()->CurrentStateID(), StateID::ConOffState);
    bw.tw().Step();
    EXPECT_EQ(bw.Carrier().LocalPosition(), host::Vec3::Zero());
    EXPECT_EQ(bw.ConAni().GetInteger("ConveyorInt"), -1);
}

TEST(ConveyorControl, ASecondGameExitDoesNothing) {
    BeltWorld bw;
    gameplay::ConveyorControl* belt = bw.BuildBelt();
    bw.tw().Step();
    BeltWorld::Enter();
    bw.tw().Step();
    BeltWorld::Exit();
    // A GameExit that finds the belt already stopped leaves no error, unlike a GamePause in the
    // same state.
    BeltWorld::Exit();
    EXPECT_EQ(belt->Machine()->CurrentStateID(), StateID::ConOffState);
    EXPECT_TRUE(bw.tw().Errors().empty());
}

TEST(ConveyorControl, GamePauseThenGameExitMakesOneTransitionThenNothing) {
    BeltWorld bw;
    gameplay::ConveyorControl* belt = bw.BuildBelt();
    bw.tw().Step();
    BeltWorld::Enter();
    bw.tw().Step();
    BeltWorld::Pause();
    EXPECT_EQ(belt->Machine()->CurrentStateID(), StateID::ConOffState);
    // The pause has already stopped the belt, so this exit finds nothing to do and logs no error.
    BeltWorld::Exit();
    EXPECT_EQ(belt->Machine()->CurrentStateID(), StateID::ConOffState);
    EXPECT_TRUE(bw.tw().Errors().empty());
}

TEST(ConveyorControl, GamePauseWhileStoppedReportsTheMissingTransitionAndStaysStopped) {
    BeltWorld bw;
    gameplay::ConveyorControl* belt = bw.BuildBelt();
    bw.tw().Step();
    // The stopped state has no transition for a pause, so the machine logs an error and keeps its
    // current state. The text is compared whole, including the double space before "for".
    BeltWorld::Pause();
    EXPECT_EQ(belt->Machine()->CurrentStateID(), StateID::ConOffState);
    ASSERT_EQ(bw.tw().Errors().size(), 1u);
    EXPECT_EQ(bw.tw().Errors()[0],
              "FSM ERROR: State ConOffState does not have a target state  for transition ConGameOver");
}

TEST(ConveyorControl, TwoGameEntersInARowEachBuildANewMachineThatEndsRunning) {
    BeltWorld bw;
    gameplay::ConveyorControl* belt = bw.BuildBelt();
    bw.tw().Step();
    // This pointer is only compared later, never followed, because GameEnter replaces the machine.
    // Each machine's state is read before the next GameEnter for the same reason.
    const fw::FSMSystem* first = belt->Machine();
    BeltWorld::Enter();
    const fw::FSMSystem* second = belt->Machine();
    EXPECT_EQ(second->CurrentStateID(), StateID::ConOnState);
    BeltWorld::Enter();
    const fw::FSMSystem* third = belt->Machine();
    EXPECT_EQ(third->CurrentStateID(), StateID::ConOnState);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_TRUE(bw.tw().Errors().empty());
}

TEST(ConveyorControl, GameEnterReloadsTheConveyorValues) {
    BeltWorld bw(0.02);
    gameplay::ConveyorControl* belt = bw.BuildBelt();
    bw.tw().Step();
    // Changed after the first frame has copied the old values, so the new ones can reach the belt
    // only through the reload on GameEnter.
    bw.dc().ConSpeed = 3;
    bw.dc().ConName = "changed";
    BeltWorld::Enter();
    EXPECT_FLOAT_EQ(belt->ConSpeed, 3);
    EXPECT_EQ(belt->ConName, "changed");
    bw.tw().Step();
    // One frame at the reloaded speed: 3 * 0.02 = 0.06 to the left. The copied speed therefore
    // also reaches the running state, not just the controller's field.
    EXPECT_NEAR(bw.Carrier().Position().x, -0.06f, 1e-6f);
}

TEST(ConveyorControl, RunningFromTheIdleStateSetsThePlaybackSpeedToTheBeltSpeed) {
    BeltWorld bw;
    bw.BuildBelt();
    bw.tw().Step();
    BeltWorld::Enter();
    // The playback speed is written when the running state acts, so a frame has to follow
    // GameEnter before it can be read.
    bw.tw().Step();
    EXPECT_FLOAT_EQ(bw.ConAni().Speed(), 1.5f);
}

TEST(ConveyorControl, AMachineBuiltWhileTheControllerRunsLeavesThePlaybackSpeedAlone) {
    BeltWorld bw;
    bw.BuildBelt();
    bw.tw().Step();
    // Must come before GameEnter, which constructs the running state and with it the record. With
    // the run animation recorded instead of the idle one, the state moves the belt but never
    // writes the speed, which stays at 1.
    bw.ConAni().Play("CSDRun");  // current at once, so the new running state records it
    BeltWorld::Enter();
    bw.tw().Step(3);
    EXPECT_FLOAT_EQ(bw.ConAni().Speed(), 1);
}

TEST(ConveyorControl, StoppingKeepsThePlaybackSpeed) {
    BeltWorld bw;
    bw.BuildBelt();
    bw.tw().Step();
    BeltWorld::Enter();
    bw.tw().Step();
    BeltWorld::Exit();
    bw.tw().Step();
    // The stopped state writes the integer and the position but not the speed, so the 1.5 set
    // while running remains.
    EXPECT_FLOAT_EQ(bw.ConAni().Speed(), 1.5f);
}

TEST(ConveyorControl, SetTransitionPerformsOnTheMachine) {
    BeltWorld bw;
    gameplay::ConveyorControl* belt = bw.BuildBelt();
    bw.tw().Step();
    // Called directly, without an event, so the change happens on the machine built by the first
    // frame and no new one is made.
    belt->SetTransition(fw::Transition::ConGameStart);
    EXPECT_EQ(belt->Machine()->CurrentStateID(), StateID::ConOnState);
}

TEST(ConveyorControl, RegistersItsThreeListenersAndRemovesThemWhenDestroyed) {
    BeltWorld bw;
    bw.BuildBelt();
    // Exactly one for each event, so nothing else in this world listens to them. That is why the
    // entries can be gone altogether once the belt is destroyed.
    EXPECT_EQ(fw::EventCenter::ListenerCount(fw::EventCode::GameEnter), 1u);
    EXPECT_EQ(fw::EventCenter::ListenerCount(fw::EventCode::GameExit), 1u);
    EXPECT_EQ(fw::EventCenter::ListenerCount(fw::EventCode::GamePause), 1u);
    bw.world().Destroy(bw.world().Find("Conveyor"));
    // The entries are checked once a frame has run after the destroy call.
    bw.tw().Step();
    EXPECT_FALSE(fw::EventCenter::HasEntry(fw::EventCode::GameEnter));
    EXPECT_FALSE(fw::EventCenter::HasEntry(fw::EventCode::GameExit));
    EXPECT_FALSE(fw::EventCenter::HasEntry(fw::EventCode::GamePause));
    BeltWorld::Enter();  // nobody listens any more
    EXPECT_TRUE(bw.tw().Errors().empty());
}

TEST(ConveyorControl, MissingSceneObjectsAreReportedOnceAndNothingFails) {
    BeltWorld bw;
    host::SceneObject* lone = bw.world().CreateObject("Lone");
    lone->AddComponent<gameplay::ConveyorControl>();
    // Both errors appear as soon as the component is added, before any frame has run.
    ASSERT_EQ(bw.tw().Errors().size(), 2u);
    EXPECT_EQ(bw.tw().Errors()[0], "ConveyorControl: no scene object \"Conveyor\"");
    EXPECT_EQ(bw.tw().Errors()[1], "ConveyorControl: no scene object \"ConveyorEnity\"");
    bw.tw().Step();
    BeltWorld::Enter();
    bw.tw().Step(3);
    BeltWorld::Exit();
    bw.tw().Step(3);
    // Still the same two: running and stopped frames go through without a carrier or an animator
    // and add no further report.
    EXPECT_EQ(bw.tw().Errors().size(), 2u);
}

}  // namespace
