// A small finite state machine for the conveyor and the hammer. Rule for
// callers: the machine never raises; every misuse is logged as an error line
// with a fixed message and ignored. Owners call Reason(owner) then Act(owner)
// once per tick (through the machine, which logs instead of failing while it
// has no current state yet).
//
// Transitions whose target ID was never added move CurrentStateID but keep
// CurrentState and call no hook: owners rely on that exact behaviour.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {
class SceneObject;
}

namespace fw {

enum class Transition : std::int32_t {
    NullTransition = 0,
    ConGameStart = 1,
    ConGameOver = 2,
    HamClick = 3,
    HamBottom = 4,
    HamPause = 5,
    HamNoBottom = 6,
    HamTop = 7,
    ObjMovement = 8,
    ObjHamClission = 9,
    ObjLimitClission = 10,
};

enum class StateID : std::int32_t {
    NullStateID = 0,
    ConOnState = 1,
    ConOffState = 2,
    HamDownState = 3,
    HamPauseState = 4,
    HamUpState = 5,
    HamShakeUpState = 6,
    HamStayState = 7,
    ObjMovementState = 8,
    ObjBePressState = 9,
    ObjWaitRecycleState = 10,
};

// Member names ("HamTop", "ConOffState"); the decimal value for others.
std::string ToString(Transition t);
std::string ToString(StateID id);

class FSMState {
public:
    virtual ~FSMState() = default;

    StateID ID() const { return stateID; }

    void AddTransition(Transition trans, StateID id);
    void DeleteTransition(Transition trans);
    // The mapped target, or NullStateID; never logs.
    StateID GetOutputState(Transition trans) const;

    virtual void DoBeforeEntering() {}
    virtual void DoBeforeLeaving() {}
    // `owner` is the scene object of the machine's owner.
    virtual void Reason(host::SceneObject* owner) = 0;
    virtual void Act(host::SceneObject* owner) = 0;

protected:
    FSMState() = default;

    std::map<Transition, StateID> map;
    StateID stateID = StateID::NullStateID;  // set by the subclass constructor
};

class FSMSystem {
public:
    FSMSystem() = default;

    StateID CurrentStateID() const { return currentStateID; }
    // Null until the first AddState.
    FSMState* CurrentState() const { return currentState.get(); }

    void AddState(std::shared_ptr<FSMState> s);
    void DeleteState(StateID id);
    void PerformTransition(Transition trans);

    // The current state's Reason / Act; an error line while there is none.
    void Reason(host::SceneObject* owner);
    void Act(host::SceneObject* owner);

    const std::vector<std::shared_ptr<FSMState>>& States() const { return states; }

private:
    std::vector<std::shared_ptr<FSMState>> states;
    StateID currentStateID = StateID::NullStateID;
    // Shared, so that deleting the current state from the list leaves it current.
    std::shared_ptr<FSMState> currentState;
};

}  // namespace fw
