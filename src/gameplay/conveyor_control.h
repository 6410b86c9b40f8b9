// The belt: a two-state machine (conveyor_states.h) switched by the level-run
// events. GameEnter reloads the conveyor values and starts a fresh machine
// running; GameExit stops it unless it is stopped already; GamePause stops it
// without that test (a stopped belt then logs the machine's missing-transition
// error and stays stopped). Rule for callers: the scene provides "Conveyor"
// (with its Animator: int "ConveyorInt", state "CSDStay") and the carrier
// "ConveyorEnity"; both are found by name when the component is created, and
// the data center must be published before the first frame.
//
// The belt moves by translating the carrier alone: pieces ride on it as its
// children and are never moved one by one. The stopped state puts the carrier
// back at its local origin, so every placed piece jumps back with it.
//
// Template settings: none.
#pragma once

#include <memory>
#include <string>

#include "framework/fsm.h"
#include "host/anim/animator.h"
#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/scene.h"

namespace gameplay {

class ConveyorControl : public host::Component {
public:
    // Performs `t` on the machine (nothing before the first frame).
    void SetTransition(fw::Transition t);

    // Level-run listeners (the text of GameEnter is ignored).
    void GameEnter(const std::string& text);
    void GameExit();
    void GamePause();

    // The machine of the present run; null before the first frame.
    const fw::FSMSystem* Machine() const { return fsm.get(); }

    std::unique_ptr<fw::FSMSystem> fsm;
    host::ObjectRef con;  // "Conveyor": the owner passed to the states
    host::Ref<host::Animator> ani;
    host::ObjectRef enity;  // "ConveyorEnity"
    std::string ConId;
    std::string ConName;
    float ConSpeed = 0;
    std::string ConStyle;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnTick() override;
    void OnDestroy() override;

private:
    void GetValue();
    void MakeFSM();
};

}  // namespace gameplay
