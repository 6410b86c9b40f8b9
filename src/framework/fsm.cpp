// The state machine's checks and its fixed log messages.
#include "framework/fsm.h"

#include "host/core/log.h"

namespace fw {

// Runs state machines in which each state maps transitions to target IDs and the system holds the
// list of states and the current one. PerformTransition asks the current state for the target ID,
// finds that state in the list, then runs the leaving hook, the switch and the entering hook.
// Reason and Act go to whichever state is current at the time of the call, so a transition made in
// Reason already decides which state gets the following Act. Until a first state is added, these
// three calls only log.
std::string ToString(Transition t) {
    switch (t) {
        case Transition::NullTransition: return "NullTransition";
        case Transition::ConGameStart: return "ConGameStart";
        case Transition::ConGameOver: return "ConGameOver";
        case Transition::HamClick: return "HamClick";
        case Transition::HamBottom: return "HamBottom";
        case Transition::HamPause: return "HamPause";
        case Transition::HamNoBottom: return "HamNoBottom";
        case Transition::HamTop: return "HamTop";
        case Transition::ObjMovement: return "ObjMovement";
        case Transition::ObjHamClission: return "ObjHamClission";
        case Transition::ObjLimitClission: return "ObjLimitClission";
    }
    // Reached only by a value that matches no enumerator; 42 gives "42".
    return std::to_string(static_cast<std::int32_t>(t));
}

std::string ToString(StateID id) {
    switch (id) {
        case StateID::NullStateID: return "NullStateID";
        case StateID::ConOnState: return "ConOnState";
        case StateID::ConOffState: return "ConOffState";
        case StateID::HamDownState: return "HamDownState";
        case StateID::HamPauseState: return "HamPauseState";
        case StateID::HamUpState: return "HamUpState";
        case StateID::HamShakeUpState: return "HamShakeUpState";
        case StateID::HamStayState: return "HamStayState";
        case StateID::ObjMovementState: return "ObjMovementState";
        case StateID::ObjBePressState: return "ObjBePressState";
        case StateID::ObjWaitRecycleState: return "ObjWaitRecycleState";
    }
    return std::to_string(static_cast<std::int32_t>(id));
}

void FSMState::AddTransition(Transition trans, StateID id) {
    if (trans == Transition::NullTransition) {
        host::log::Error("FSMState ERROR: NullTransition is not allowed for a real transition");
        return;
    }
    if (id == StateID::NullStateID) {
        host::log::Error("FSMState ERROR: NullStateID is not allowed for a real ID");
        return;
    }
    // The first mapping wins: a second target for the same transition is logged and dropped. To
    // change a target, call DeleteTransition first.
    if (map.count(trans) != 0) {
        host::log::Error("FSMState ERROR: State " + ToString(stateID) + " already has transition " + ToString(trans) +
                         "Impossible to assign to another state");
        return;
    }
    map.emplace(trans, id);
}

void FSMState::DeleteTransition(Transition trans) {
    if (trans == Transition::NullTransition) {
        host::log::Error("FSMState ERROR: NullTransition is not allowed");
        return;
    }
    // Erasing by key returns how many entries went, 0 or 1, so 0 means the transition was never
    // mapped.
    if (map.erase(trans) != 0) return;
    host::log::Error("FSMState ERROR: Transition " + ToString(trans) + " passed to " + ToString(stateID) +
                     " was not on the state's transition list");
}

StateID FSMState::GetOutputState(Transition trans) const {
    auto it = map.find(trans);
    // NullStateID can stand for "not mapped" because AddTransition refuses it as a target.
    return it == map.end() ? StateID::NullStateID : it->second;
}

void FSMSystem::AddState(std::shared_ptr<FSMState> s) {
    if (!s) {
        host::log::Error("FSM ERROR: Null reference is not allowed");
        return;
    }
    // The first state becomes current at once, without its DoBeforeEntering being called. This
    // also applies to a state added after the list was emptied by DeleteState.
    if (states.empty()) {
        states.push_back(s);
        currentState = s;
        currentStateID = s->ID();
        return;
    }
    for (const auto& state : states) {
        // IDs stay unique in the list, so the searches by ID in DeleteState and PerformTransition
        // can stop at the first match.
        if (state->ID() == s->ID()) {
            host::log::Error("FSM ERROR: Impossible to add state " + ToString(s->ID()) +
                             " because state has already been added");
            return;
        }
    }
    states.push_back(std::move(s));
}

void FSMSystem::DeleteState(StateID id) {
    if (id == StateID::NullStateID) {
        host::log::Error("FSM ERROR: NullStateID is not allowed for a real state");
        return;
    }
    for (auto it = states.begin(); it != states.end(); ++it) {
        if ((*it)->ID() == id) {
            // Only the list entry goes. If this state is current, it keeps receiving Reason and
            // Act, but no transition can lead back to it.
            states.erase(it);
            return;
        }
    }
    host::log::Error("FSM ERROR: Impossible to delete state " + ToString(id) + ". It was not on the list of states");
}

void FSMSystem::PerformTransition(Transition trans) {
    if (trans == Transition::NullTransition) {
        host::log::Error("FSM ERROR: NullTransition is not allowed for a real transition");
        return;
    }
    if (!currentState) {
        host::log::Error("FSM ERROR: No current state for transition " + ToString(trans));
        return;
    }
    const StateID target = currentState->GetOutputState(trans);
    if (target == StateID::NullStateID) {
        host::log::Error("FSM ERROR: State " + ToString(currentStateID) +
                         " does not have a target state  for transition " + ToString(trans));
        return;
    }
    // Set before the search, so it changes even when no listed state has this ID. It also means
    // DoBeforeLeaving already sees the target in CurrentStateID while CurrentState is still the
    // old state.
    currentStateID = target;
    for (const auto& state : states) {
        if (state->ID() == target) {
            // Copies: a hook may change the list or the current state.
            const std::shared_ptr<FSMState> old = currentState;
            const std::shared_ptr<FSMState> next = state;
            // A transition to the state's own ID is not skipped: old and next are then the same
            // object, and both hooks run on it.
            old->DoBeforeLeaving();
            currentState = next;
            next->DoBeforeEntering();
            // The loop must not go on after the hooks, since a hook that changed the list would
            // have invalidated its iterators.
            return;
        }
    }
}

void FSMSystem::Reason(host::SceneObject* owner) {
    if (!currentState) {
        host::log::Error("FSM ERROR: No current state for Reason");
        return;
    }
    // The local copy keeps the state alive through the call even if its Reason performs a
    // transition that replaces the current state.
    const std::shared_ptr<FSMState> state = currentState;
    state->Reason(owner);
}

void FSMSystem::Act(host::SceneObject* owner) {
    if (!currentState) {
        host::log::Error("FSM ERROR: No current state for Act");
        return;
    }
    // Held for the same reason as in Reason: Act may switch states while its own object is still
    // running.
    const std::shared_ptr<FSMState> state = currentState;
    state->Act(owner);
}

}  // namespace fw
