// The state machine: transitions, states, the fixed error lines, the
// "target never added" step, and a machine without a current state.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/fsm.h"
#include "host/core/log.h"

namespace {

using fw::FSMState;
using fw::FSMSystem;
using fw::StateID;
using fw::Transition;

// Collects the hook calls of all states of a test in a single list, so the order between different
// states can be compared, not just the calls of one.
struct Journal {
    std::vector<std::string> events;
};

// A state that writes each hook with its own ID into the shared journal. It keeps raw pointers to
// the journal and the machine, so both must outlive it.
class TestState : public FSMState {
public:
    TestState(StateID id, Journal* j, FSMSystem* fsm = nullptr) : journal(j), machine(fsm) { stateID = id; }
    void DoBeforeEntering() override { journal->events.push_back("enter " + fw::ToString(ID())); }
    void DoBeforeLeaving() override { journal->events.push_back("leave " + fw::ToString(ID())); }
    // Logs before it asks for the transition, so the journal reads reason, leave, enter. The guard
    // keeps a state without a configured transition from sending NullTransition, which the machine
    // would answer with an error line. The scene object is ignored, which is why the tests may
    // pass nullptr.
    void Reason(host::SceneObject*) override {
        journal->events.push_back("reason " + fw::ToString(ID()));
        if (machine != nullptr && reasonTransition != Transition::NullTransition) {
            machine->PerformTransition(reasonTransition);
        }
    }
    void Act(host::SceneObject*) override { journal->events.push_back("act " + fw::ToString(ID())); }

    Journal* journal;
    FSMSystem* machine;
    Transition reasonTransition = Transition::NullTransition;
};

// Gives every test a fresh machine, journal and log capture. The machine reports misuse through
// error lines instead of exceptions, so the tests compare the captured lines as a complete list,
// which also catches unexpected extra ones.
class FsmTest : public ::testing::Test {
protected:
    // Only creates the state, wired to the fixture's journal and machine. The test still has to
    // pass it to AddState.
    std::shared_ptr<TestState> Make(StateID id) { return std::make_shared<TestState>(id, &journal, &fsm); }
    std::vector<std::string> Errors() const { return cap.sink.Texts(host::LogLevel::Error); }

    // The order of these members matters: they are destroyed in reverse, so the machine with its
    // states goes first, while the journal and the log capture still exist.
    host::ScopedLogCapture cap;
    Journal journal;
    FSMSystem fsm;
};

TEST_F(FsmTest, EnumerationNames) {
    EXPECT_EQ(fw::ToString(Transition::ObjLimitClission), "ObjLimitClission");
    EXPECT_EQ(fw::ToString(Transition::HamNoBottom), "HamNoBottom");
    EXPECT_EQ(fw::ToString(StateID::ObjWaitRecycleState), "ObjWaitRecycleState");
    EXPECT_EQ(fw::ToString(StateID::HamShakeUpState), "HamShakeUpState");
    // 11 lies just past the last named state and prints as a plain number.
    EXPECT_EQ(fw::ToString(static_cast<StateID>(11)), "11");
}

// Every value and name of both enumerations: the names appear in the log lines.
TEST_F(FsmTest, EveryTransitionAndStateIdValueAndName) {
    const char* const transitions[] = {"NullTransition", "ConGameStart",   "ConGameOver",     "HamClick",
                                       "HamBottom",      "HamPause",       "HamNoBottom",     "HamTop",
                                       "ObjMovement",    "ObjHamClission", "ObjLimitClission"};
    const char* const states[] = {"NullStateID",      "ConOnState",      "ConOffState",        "HamDownState",
                                  "HamPauseState",    "HamUpState",      "HamShakeUpState",    "HamStayState",
                                  "ObjMovementState", "ObjBePressState", "ObjWaitRecycleState"};
    static_assert(sizeof(Transition) == 4 && sizeof(StateID) == 4);
    // The arrays are indexed by the enumeration value, and both have 11 entries, 0 to 10. A new
    // enumerator needs a new name in its array and a higher bound here.
    for (std::int32_t v = 0; v <= 10; ++v) {
        EXPECT_EQ(fw::ToString(static_cast<Transition>(v)), transitions[v]) << v;
        EXPECT_EQ(fw::ToString(static_cast<StateID>(v)), states[v]) << v;
    }
    // The loop starts from numbers and never mentions an enumerator. These two lines tie real
    // enumerators to their number, so names and values cannot drift apart together.
    EXPECT_EQ(static_cast<std::int32_t>(Transition::HamTop), 7);
    EXPECT_EQ(static_cast<std::int32_t>(StateID::HamStayState), 7);
}

// Every misuse of the transition map is refused with one error line and changes nothing, while
// valid calls are silent. The list at the end therefore holds five lines, in the order of the five
// refused calls.
TEST_F(FsmTest, TransitionMapChecks) {
    auto s = Make(StateID::ConOffState);
    s->AddTransition(Transition::ConGameStart, StateID::ConOnState);
    s->AddTransition(Transition::ConGameStart, StateID::HamUpState);  // keeps the first target
    s->AddTransition(Transition::NullTransition, StateID::ConOnState);
    s->AddTransition(Transition::ConGameOver, StateID::NullStateID);
    EXPECT_EQ(s->GetOutputState(Transition::ConGameStart), StateID::ConOnState);
    // NullStateID is the answer for a transition without a target. Here it shows that the refused
    // AddTransition stored nothing.
    EXPECT_EQ(s->GetOutputState(Transition::ConGameOver), StateID::NullStateID);

    s->DeleteTransition(Transition::NullTransition);
    s->DeleteTransition(Transition::HamTop);
    // The one valid deletion: it logs nothing, and afterwards the lookup finds no target.
    s->DeleteTransition(Transition::ConGameStart);
    EXPECT_EQ(s->GetOutputState(Transition::ConGameStart), StateID::NullStateID);

    EXPECT_EQ(Errors(),
              (std::vector<std::string>{
                  "FSMState ERROR: State ConOffState already has transition ConGameStartImpossible to assign to "
                  "another state",
                  "FSMState ERROR: NullTransition is not allowed for a real transition",
                  "FSMState ERROR: NullStateID is not allowed for a real ID",
                  "FSMState ERROR: NullTransition is not allowed",
                  "FSMState ERROR: Transition HamTop passed to ConOffState was not on the state's transition list",
              }));
}

TEST_F(FsmTest, FirstStateIsCurrentWithoutEnteringAndDuplicatesAreRefused) {
    auto off = Make(StateID::ConOffState);
    auto on = Make(StateID::ConOnState);
    fsm.AddState(nullptr);
    fsm.AddState(off);
    fsm.AddState(on);
    // A different object with an ID already in use. Duplicates are judged by ID, not by pointer,
    // so it is refused and the list stays at two.
    fsm.AddState(Make(StateID::ConOffState));
    EXPECT_EQ(fsm.CurrentState(), off.get());
    EXPECT_EQ(fsm.CurrentStateID(), StateID::ConOffState);
    EXPECT_EQ(fsm.States().size(), 2u);
    EXPECT_EQ(fsm.States()[0], off);
    // The first state added becomes current at once, but its DoBeforeEntering is not run. A state
    // that needs its entry work cannot count on it when it is the starting state.
    EXPECT_TRUE(journal.events.empty());
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "FSM ERROR: Null reference is not allowed",
                            "FSM ERROR: Impossible to add state ConOffState because state has already been added",
                        }));
}

TEST_F(FsmTest, PerformTransition) {
    auto off = Make(StateID::ConOffState);
    auto on = Make(StateID::ConOnState);
    off->AddTransition(Transition::ConGameStart, StateID::ConOnState);
    on->AddTransition(Transition::ConGameOver, StateID::ConOffState);
    on->AddTransition(Transition::HamTop, StateID::ConOnState);  // to itself
    fsm.AddState(off);
    fsm.AddState(on);

    // Both requests are refused before any hook runs: the first for its null value, the second
    // because the current state has no such transition, although on has one.
    fsm.PerformTransition(Transition::NullTransition);
    fsm.PerformTransition(Transition::ConGameOver);  // off has no such transition
    EXPECT_EQ(fsm.CurrentState(), off.get());
    EXPECT_TRUE(journal.events.empty());

    fsm.PerformTransition(Transition::ConGameStart);
    EXPECT_EQ(fsm.CurrentState(), on.get());
    EXPECT_EQ(fsm.CurrentStateID(), StateID::ConOnState);
    // A transition to the same state is not skipped as a no-op: it runs the leaving hook and then
    // the entering hook of that state.
    fsm.PerformTransition(Transition::HamTop);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"leave ConOffState", "enter ConOnState", "leave ConOnState",
                                                        "enter ConOnState"}));
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "FSM ERROR: NullTransition is not allowed for a real transition",
                            "FSM ERROR: State ConOffState does not have a target state  for transition ConGameOver",
                        }));
}

// The ID and the state are tracked separately. With a target that has a transition but was never
// added, the ID moves to HamDownState while the current state remains HamStayState, no hook runs
// and no error is logged.
TEST_F(FsmTest, ATargetNeverAddedMovesOnlyTheId) {
    auto stay = Make(StateID::HamStayState);
    stay->AddTransition(Transition::HamClick, StateID::HamDownState);
    fsm.AddState(stay);
    fsm.PerformTransition(Transition::HamClick);
    EXPECT_EQ(fsm.CurrentStateID(), StateID::HamDownState);
    EXPECT_EQ(fsm.CurrentState(), stay.get());
    EXPECT_TRUE(journal.events.empty());
    EXPECT_TRUE(Errors().empty());
    // The next missing transition names the ID, not the state still current.
    fsm.PerformTransition(Transition::HamTop);
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "FSM ERROR: State HamDownState does not have a target state  for transition HamTop"});
}

TEST_F(FsmTest, DeleteState) {
    auto off = Make(StateID::ConOffState);
    fsm.AddState(off);
    fsm.AddState(Make(StateID::ConOnState));
    fsm.DeleteState(StateID::NullStateID);
    fsm.DeleteState(StateID::HamUpState);
    // Takes the state off the list without leaving it: CurrentState still returns it, and one
    // other state remains listed. The local off also holds a reference, so the object outlives the
    // check in any case.
    fsm.DeleteState(StateID::ConOffState);  // the current one: stays current
    EXPECT_EQ(fsm.CurrentState(), off.get());
    EXPECT_EQ(fsm.States().size(), 1u);
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "FSM ERROR: NullStateID is not allowed for a real state",
                            "FSM ERROR: Impossible to delete state HamUpState. It was not on the list of states",
                        }));
}

TEST_F(FsmTest, ReasonThenActAfterATransitionInsideReason) {
    auto stay = Make(StateID::HamStayState);
    auto down = Make(StateID::HamDownState);
    stay->AddTransition(Transition::HamClick, StateID::HamDownState);
    // Makes the state switch the machine from inside its own Reason call, so the current state
    // changes while Reason is still running.
    stay->reasonTransition = Transition::HamClick;
    fsm.AddState(stay);
    fsm.AddState(down);
    fsm.Reason(nullptr);
    // Act asks for the current state anew, so after the switch it reaches HamDownState. Within one
    // pair of calls, Reason may thus run on one state and Act on another.
    fsm.Act(nullptr);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"reason HamStayState", "leave HamStayState",
                                                        "enter HamDownState", "act HamDownState"}));
}

// With no state added, all three calls must survive a null current state. Each logs its own line
// and returns, and the ID stays NullStateID.
TEST_F(FsmTest, AMachineWithoutCurrentStateLogsInsteadOfFailing) {
    fsm.PerformTransition(Transition::ConGameStart);
    fsm.Reason(nullptr);
    fsm.Act(nullptr);
    EXPECT_EQ(fsm.CurrentState(), nullptr);
    EXPECT_EQ(fsm.CurrentStateID(), StateID::NullStateID);
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "FSM ERROR: No current state for transition ConGameStart",
                            "FSM ERROR: No current state for Reason",
                            "FSM ERROR: No current state for Act",
                        }));
}

}  // namespace
