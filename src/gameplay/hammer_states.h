// The hammer's five states, one per phase of a stroke: rest (HamStayState),
// fall (HamDownState), dwell at the bottom (HamPauseState), rise (HamUpState)
// and bounce after an obstacle (HamShakeUpState). Rule for callers: the owner
// passed to Reason and Act is the "Hammer" scene object; the states reach the
// machine through its HammerControl. Every state but the rest ends when the
// controller's current state of layer 0 has played once (normalized time
// >= 1), whatever state that is: the controller's own transitions keep it in
// the clip of the phase.
//
// On entering, a speed state reads its time factor from the data center's
// GeaValue (fall 0, dwell 1, rise 2, rest 3; a missing entry raises inside
// that transition); on every tick it writes the reciprocal to its float
// parameter, unless the factor is 0 or below.
#pragma once

#include "framework/fsm.h"
#include "host/anim/animator.h"
#include "host/core/handle.h"

namespace gameplay {

// The speed parameter for a time factor x: (0.016 / x) / 0.016 in single
// precision, the reciprocal of x up to its rounding.
float HammerSpeedOf(float x);

// The base of the five: the controller and the transition helper.
class HamState : public fw::FSMState {
public:
    host::Ref<host::Animator> HamAni;

protected:
    explicit HamState(host::Animator* ani) : HamAni(ani) {}
    // Performs `t` on the machine of the owner's HammerControl.
    static void Perform(host::SceneObject* owner, fw::Transition t);
    // The controller's current state of layer 0 (an empty record without one).
    host::AnimatorStateInfo CurrentInfo() const;
    void SetInteger(const char* name, int value) const;
    void SetFloat(const char* name, float value) const;
    bool GetBool(const char* name) const;
    static float GearValue(int index);
    // Writes the speed for time factor `factor` to `param`, unless the factor is 0 or below.
    void WriteSpeed(const char* param, float factor) const;
};

// The base of the states that end with their clip: AnimatorInfo holds the
// controller's current state as last read by ClipPlayed.
class HamClipState : public HamState {
public:
    host::AnimatorStateInfo AnimatorInfo;

protected:
    using HamState::HamState;
    // Reads AnimatorInfo; true once its clip has played (normalized time >= 1).
    bool ClipPlayed();
};

class HamStayState : public HamState {
public:
    explicit HamStayState(host::Animator* ani);
    void DoBeforeEntering() override;
    // HamClick while the primary pointer is held and a long press is on.
    void Reason(host::SceneObject* owner) override;
    // "HammerInt" 0; "StaySpeed" when StaySpeed > 0.
    void Act(host::SceneObject* owner) override;

    float StaySpeed = 0;
};

class HamDownState : public HamClipState {
public:
    explicit HamDownState(host::Animator* ani);
    void DoBeforeEntering() override;
    // HamPause once the current clip has played.
    void Reason(host::SceneObject* owner) override;
    // "HammerInt" 1; "DownSpeed" when DownSpeed > 0.
    void Act(host::SceneObject* owner) override;

    float DownSpeed = 0;
};

class HamPauseState : public HamClipState {
public:
    explicit HamPauseState(host::Animator* ani);
    void DoBeforeEntering() override;
    // Once the current clip has played: HamBottom when "IsBottom", else HamNoBottom.
    void Reason(host::SceneObject* owner) override;
    // "PauseSpeed" when PauseSpeed > 0.
    void Act(host::SceneObject* owner) override;

    float PauseSpeed = 0;
};

class HamUpState : public HamClipState {
public:
    explicit HamUpState(host::Animator* ani);
    void DoBeforeEntering() override;
    // HamTop once the current clip has played.
    void Reason(host::SceneObject* owner) override;
    // "UpSpeed" when UpSpeed > 0.
    void Act(host::SceneObject* owner) override;

    float UpSpeed = 0;
};

class HamShakeUpState : public HamClipState {
public:
    explicit HamShakeUpState(host::Animator* ani);
    void DoBeforeEntering() override {}
    // HamTop once the current clip has played.
    void Reason(host::SceneObject* owner) override;
    void Act(host::SceneObject*) override {}
};

}  // namespace gameplay
