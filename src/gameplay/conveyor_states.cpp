// The conveyor's running and stopped states.
#include "gameplay/conveyor_states.h"

#include "host/core/world.h"

namespace gameplay {

// Does the belt's work for a frame: the running state shifts the carrier, the stopped one resets
// it. Act resolves its weak references anew, so the animator can be gone while the carrier is
// still served, and the reverse. Speed and animator state are taken at construction.
ConOnState::ConOnState(host::Animator* ani, host::SceneObject* enity, float speed)
    : ConAni(ani), ConEnity(enity), ConSpeed(speed) {
    stateID = fw::StateID::ConOnState;
    if (ani != nullptr) AnimatorInfo = ani->GetCurrentStateInfo(0);
}

void ConOnState::Act(host::SceneObject*) {
    if (host::Animator* ani = ConAni.get()) {
        ani->SetInteger("ConveyorInt", 1);
        if (AnimatorInfo.IsName("CSDStay")) ani->SetSpeed(ConSpeed);
    }
    if (host::SceneObject* enity = ConEnity.get()) {
        const float dt = enity->GetWorld().DeltaTime();
        // Scaled by frame time: at speed 0.5 and a frame of 0.02 s the carrier goes 0.01 to the
        // left.
        enity->SetPosition(enity->Position() + host::Vec3(-1, 0, 0) * dt * ConSpeed);
    }
}

void ConOnState::Reason(host::SceneObject*) {}

ConOffState::ConOffState(host::Animator* ani, host::SceneObject* enity) : ConAni(ani), ConEnity(enity) {
    stateID = fw::StateID::ConOffState;
}

void ConOffState::Act(host::SceneObject*) {
    if (host::Animator* ani = ConAni.get()) ani->SetInteger("ConveyorInt", -1);
    // Tested before writing, so a carrier already at rest is not set again.
    if (host::SceneObject* enity = ConEnity.get()) {
        // Equal within the usual vector tolerance: a squared distance below 1e-10.
        if (enity->LocalPosition().SqrMagnitude() >= 1e-10f) enity->SetLocalPosition(host::Vec3::Zero());
    }
}

void ConOffState::Reason(host::SceneObject*) {}

}  // namespace gameplay
