// Camera shake and its decay; see shake.h.
#include "host/fx/shake.h"

#include <algorithm>
#include <cmath>

#include "host/draw/draw_system.h"

namespace host {

CameraShake::CameraShake(World& world) : world_(world) { world_.AddSystem(FramePhase::Tweens, this); }

CameraShake::~CameraShake() {
    // Leave an older drawing pass looking where the camera is.
    if (!AtRest() || offset_.x != 0 || offset_.y != 0) {
        if (DrawSystem* draw = world_.FindService<DrawSystem>()) draw->SetViewOffset({0, 0});
    }
    world_.RemoveSystem(this);
}

void CameraShake::Kick(float amplitude, float duration) {
    if (!enabled_ || !(amplitude > 0) || !(duration > 0)) return;
    if (reduced_) amplitude *= 0.2f;
    // A kick weaker than what is left of the running shake changes nothing.
    if (amplitude < Strength()) return;
    amplitude_ = amplitude;
    duration_ = duration;
    remaining_ = duration;
}

float CameraShake::Strength() const {
    if (remaining_ <= 0 || duration_ <= 0) return 0;
    const float left = remaining_ / duration_;
    return amplitude_ * left * left;
}

void CameraShake::SetEnabled(bool on) {
    enabled_ = on;
    if (!on) {
        remaining_ = 0;
        offset_ = {0, 0};
        Apply();
    }
}

void CameraShake::RunPhase(World& world) {
    if (remaining_ <= 0 && offset_.x == 0 && offset_.y == 0) return;
    const float dt = world.DeltaTime();
    if (!(dt > 0)) return;
    remaining_ = std::max(0.f, remaining_ - dt);
    const float s = Strength();
    if (s <= 0) {
        remaining_ = 0;
        offset_ = {0, 0};
    } else {
        offset_ = {rng_.Range(-s, s), rng_.Range(-s, s)};
    }
    Apply();
}

void CameraShake::Apply() {
    if (DrawSystem* draw = world_.FindService<DrawSystem>()) draw->SetViewOffset(offset_);
}

}  // namespace host
