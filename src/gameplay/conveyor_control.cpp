// The belt's controller: finds its scene objects, builds its machine, and
// follows the level-run events.
#include "gameplay/conveyor_control.h"

#include "data/data_center.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "gameplay/conveyor_states.h"
#include "host/core/log.h"
#include "host/core/world.h"

namespace gameplay {

// Runs the belt by passing level-run events to a two-state machine. The references found on
// creation go into the states that MakeFSM builds, and a tick lets the machine do its Reason and
// then its Act. Speed reaches the belt by one path: GetValue copies it from the data center, then
// MakeFSM hands it to the running state, so the two must keep that order. The listeners added on
// creation are removed on destruction.
void ConveyorControl::OnCreate() {
    host::World& world = GetWorld();
    con = world.Find("Conveyor");
    if (con) ani = con->GetComponent<host::Animator>();
    enity = world.Find("ConveyorEnity");
    if (!con) host::log::Error("ConveyorControl: no scene object \"Conveyor\"", &Object());
    if (con && !ani) host::log::Error("ConveyorControl: \"Conveyor\" has no Animator", &Object());
    if (!enity) host::log::Error("ConveyorControl: no scene object \"ConveyorEnity\"", &Object());

    fw::EventCenter::AddListener(fw::EventCode::GameEnter,
                                 fw::CallBack<std::string>::Bind<&ConveyorControl::GameEnter>(this));
    fw::EventCenter::AddListener(fw::EventCode::GameExit, fw::CallBack<>::Bind<&ConveyorControl::GameExit>(this));
    fw::EventCenter::AddListener(fw::EventCode::GamePause, fw::CallBack<>::Bind<&ConveyorControl::GamePause>(this));
}

void ConveyorControl::OnStart() {
    GetValue();
    MakeFSM();
}

void ConveyorControl::OnTick() {
    if (!fsm) return;
    host::SceneObject* owner = con.get();
    fsm->Reason(owner);
    fsm->Act(owner);
}

void ConveyorControl::OnDestroy() {
    // Binds the same methods on the same object as OnCreate did. A listener added there needs its
    // counterpart here, or its callback would outlive the component.
    fw::EventCenter::RemoveListener(fw::EventCode::GameEnter,
                                    fw::CallBack<std::string>::Bind<&ConveyorControl::GameEnter>(this));
    fw::EventCenter::RemoveListener(fw::EventCode::GameExit, fw::CallBack<>::Bind<&ConveyorControl::GameExit>(this));
    fw::EventCenter::RemoveListener(fw::EventCode::GamePause, fw::CallBack<>::Bind<&ConveyorControl::GamePause>(this));
}

void ConveyorControl::SetTransition(fw::Transition t) {
    if (fsm) fsm->PerformTransition(t);
}

void ConveyorControl::GameEnter(const std::string&) {
    GetValue();
    // The running state keeps the speed it was built with, so newly read values take effect only
    // through a new machine. It begins stopped, hence the start transition that follows.
    MakeFSM();
    fsm->PerformTransition(fw::Transition::ConGameStart);
}

void ConveyorControl::GameExit() {
    if (fsm && fsm->CurrentStateID() != fw::StateID::ConOffState) {
        fsm->PerformTransition(fw::Transition::ConGameOver);
    }
}

void ConveyorControl::GamePause() {
    if (fsm) fsm->PerformTransition(fw::Transition::ConGameOver);
}

void ConveyorControl::GetValue() {
    const data::DataCenter& dc = data::DataCenter::Instance();
    ConId = dc.ConId;
    ConName = dc.ConName;
    ConSpeed = dc.ConSpeed;
    ConStyle = dc.ConStyle;
}

void ConveyorControl::MakeFSM() {
    auto on = std::make_shared<ConOnState>(ani.get(), enity.get(), ConSpeed);
    on->AddTransition(fw::Transition::ConGameOver, fw::StateID::ConOffState);
    auto off = std::make_shared<ConOffState>(ani.get(), enity.get());
    off->AddTransition(fw::Transition::ConGameStart, fw::StateID::ConOnState);
    auto machine = std::make_unique<fw::FSMSystem>();
    machine->AddState(on);
    machine->AddState(off);
    // Only the running state has a ConGameOver transition, so this step relies on that state being
    // current, and it leaves the machine stopped. The member is replaced last, once the machine is
    // complete.
    machine->PerformTransition(fw::Transition::ConGameOver);
    fsm = std::move(machine);
}

}  // namespace gameplay
