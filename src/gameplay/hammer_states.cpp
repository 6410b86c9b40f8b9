// The hammer's states: entering reads the gear's time factor, Act writes the
// controller's parameters, Reason watches the controller's clip.
#include "gameplay/hammer_states.h"

#include "data/data_center.h"
#include "framework/value_forms.h"
#include "gameplay/hammer_control.h"
#include "host/core/scene.h"
#include "host/core/world.h"

namespace gameplay {

// Runs the phases of a hammer stroke by reading the animator and writing its parameters. On
// entering, four of the five states copy a time factor from the data center; Act turns it into a
// playback speed through WriteSpeed and HammerSpeedOf. Reason decides when to leave, from the
// pointer at rest and from clip progress elsewhere, and hands the transition to HammerControl
// through Perform. The states share no data with each other except through the animator's
// parameters.
float HammerSpeedOf(float x) {
    // Kept in two float divisions on purpose: the parameter is that value,
    // which for some factors differs from 1 / x in the last bit.
    const float scaled = 0.016f / x;
    // A factor of 0.5 gives 0.032 and then about 2, so half the time means double speed; a factor
    // of 2 gives about 0.5. Zero would divide to infinity, which WriteSpeed prevents.
    return scaled / 0.016f;
}

void HamState::Perform(host::SceneObject* owner, fw::Transition t) {
    if (owner == nullptr) return;
    if (HammerControl* hc = owner->GetComponent<HammerControl>()) hc->SetTransition(t);
}

host::AnimatorStateInfo HamState::CurrentInfo() const {
    host::Animator* ani = HamAni.get();
    return ani != nullptr ? ani->GetCurrentStateInfo(0) : host::AnimatorStateInfo{};
}

void HamState::SetInteger(const char* name, int value) const {
    if (host::Animator* ani = HamAni.get()) ani->SetInteger(name, value);
}

void HamState::SetFloat(const char* name, float value) const {
    if (host::Animator* ani = HamAni.get()) ani->SetFloat(name, value);
}

bool HamState::GetBool(const char* name) const {
    host::Animator* ani = HamAni.get();
    // Without an animator the answer is false, which HamPauseState takes as an obstacle hit.
    return ani != nullptr && ani->GetBool(name);
}

float HamState::GearValue(int index) { return fw::At(data::DataCenter::Instance().GeaValue, index, "GeaValue"); }

void HamState::WriteSpeed(const char* param, float factor) const {
    // When the factor is skipped, the parameter keeps its last written value; it is not reset.
    if (factor > 0) SetFloat(param, HammerSpeedOf(factor));
}

bool HamClipState::ClipPlayed() {
    AnimatorInfo = CurrentInfo();
    // The bound is inclusive: 0.99 keeps the state, 1.0 ends it. Values above 1 pass too, so a
    // tick that jumps past the end is not missed.
    return AnimatorInfo.normalizedTime >= 1.0f;
}

// --- rest ---------------------------------------------------------------------

HamStayState::HamStayState(host::Animator* ani) : HamState(ani) { stateID = fw::StateID::HamStayState; }

// The factor is copied once per entry, so a gear change during a phase shows only when that phase
// is next entered.
void HamStayState::DoBeforeEntering() { StaySpeed = GearValue(3); }

void HamStayState::Reason(host::SceneObject* owner) {
    if (owner == nullptr) return;
    // Both conditions are levels, not edges: while the finger stays down after a press, each
    // return to rest starts another stroke.
    if (owner->GetWorld().PointerInput().State().held && HammerControl::isLongPress)
        Perform(owner, fw::Transition::HamClick);
}

void HamStayState::Act(host::SceneObject*) {
    SetInteger("HammerInt", 0);
    WriteSpeed("StaySpeed", StaySpeed);
}

// --- fall ---------------------------------------------------------------------

HamDownState::HamDownState(host::Animator* ani) : HamClipState(ani) { stateID = fw::StateID::HamDownState; }

void HamDownState::DoBeforeEntering() { DownSpeed = GearValue(0); }

void HamDownState::Reason(host::SceneObject* owner) {
    if (ClipPlayed()) Perform(owner, fw::Transition::HamPause);
}

void HamDownState::Act(host::SceneObject*) {
    // The dwell, rise and bounce never write "HammerInt", so this 1 lasts through them until the
    // rest state, or GameEnter, writes 0.
    SetInteger("HammerInt", 1);
    WriteSpeed("DownSpeed", DownSpeed);
}

// --- dwell --------------------------------------------------------------------

HamPauseState::HamPauseState(host::Animator* ani) : HamClipState(ani) { stateID = fw::StateID::HamPauseState; }

void HamPauseState::DoBeforeEntering() { PauseSpeed = GearValue(1); }

void HamPauseState::Reason(host::SceneObject* owner) {
    if (!ClipPlayed()) return;
    // "IsBottom" is sampled only once the dwell clip has played, so an obstacle met during the
    // fall or the dwell still sends this stroke to the bounce, unless a later contact set it back
    // to true.
    Perform(owner, GetBool("IsBottom") ? fw::Transition::HamBottom : fw::Transition::HamNoBottom);
}

void HamPauseState::Act(host::SceneObject*) { WriteSpeed("PauseSpeed", PauseSpeed); }

// --- rise ---------------------------------------------------------------------

HamUpState::HamUpState(host::Animator* ani) : HamClipState(ani) { stateID = fw::StateID::HamUpState; }

void HamUpState::DoBeforeEntering() { UpSpeed = GearValue(2); }

void HamUpState::Reason(host::SceneObject* owner) {
    if (ClipPlayed()) Perform(owner, fw::Transition::HamTop);
}

void HamUpState::Act(host::SceneObject*) { WriteSpeed("UpSpeed", UpSpeed); }

// --- bounce -------------------------------------------------------------------

HamShakeUpState::HamShakeUpState(host::Animator* ani) : HamClipState(ani) { stateID = fw::StateID::HamShakeUpState; }

// The bounce has no time factor and writes no parameter; it only waits for its clip and then
// rejoins the cycle at rest, as the rise does.
void HamShakeUpState::Reason(host::SceneObject* owner) {
    if (ClipPlayed()) Perform(owner, fw::Transition::HamTop);
}

}  // namespace gameplay
