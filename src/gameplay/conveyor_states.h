// The conveyor's two states: running (ConOnState) tells the belt's controller
// to run and moves the carrier left; stopped (ConOffState) tells it to stop and
// snaps the carrier back to its local origin. Rule for callers: neither state
// changes itself (Reason does nothing); ConveyorControl switches them.
//
// Both keep weak references: a controller or carrier that is gone (or was
// never found) is simply left out of the state's work.
#pragma once

#include "framework/fsm.h"
#include "host/anim/animator.h"
#include "host/core/handle.h"
#include "host/core/scene.h"

namespace gameplay {

class ConOnState : public fw::FSMState {
public:
    // Records the controller's current state of layer 0 now, once.
    ConOnState(host::Animator* ani, host::SceneObject* enity, float speed);

    // "ConveyorInt" 1; the controller's playback speed ConSpeed when the
    // recorded state is "CSDStay"; the carrier moved by (-1, 0, 0) x frame
    // time x ConSpeed in world space.
    void Act(host::SceneObject* owner) override;
    void Reason(host::SceneObject* owner) override;

    host::Ref<host::Animator> ConAni;
    host::ObjectRef ConEnity;
    float ConSpeed = 0;
    host::AnimatorStateInfo AnimatorInfo;  // as recorded at construction; never refreshed
};

class ConOffState : public fw::FSMState {
public:
    ConOffState(host::Animator* ani, host::SceneObject* enity);

    // "ConveyorInt" -1; the carrier back at local (0, 0, 0) when it is not
    // there already.
    void Act(host::SceneObject* owner) override;
    void Reason(host::SceneObject* owner) override;

    host::Ref<host::Animator> ConAni;
    host::ObjectRef ConEnity;
};

}  // namespace gameplay
