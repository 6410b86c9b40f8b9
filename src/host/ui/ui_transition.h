// Screen changes without hard cuts: a panel that opens fades in (its group
// alpha, RectTransform::GroupAlpha, runs from 0 to 1 through a value tween),
// and a panel that leaves fades out as a picture: what the last frame drew of
// it is kept and drawn under the live UI, fading to nothing, while the panel
// itself is closed at once. So the state of the game (objects, poses, active
// flags, what input reaches) is the hard cut's from the first frame on, and
// only the drawn picture differs until the fade ends; input can never reach
// a panel that is leaving, since it is gone.
//
//   auto& t = host::UiSystem::Of(world).Transitions();
//   t.FadeOut(oldPanel);   // before closing it
//   ... close oldPanel, open newPanel ...
//   t.FadeIn(newPanel);
//
// Rules a caller must know:
// - One leaving picture at a time: a new FadeOut replaces the one still
//   fading. The leaving picture follows game time (it stands still while the
//   time scale is 0) and is gone, exactly, `Seconds()` after its FadeOut.
// - FadeIn ends on a group alpha of exactly 1, as the cut leaves it; an
//   object that goes or stops being active mid-fade keeps the alpha it had,
//   so FadeIn on a panel that is re-shown starts it again from 0.
// - Reduced motion (SetReducedMotion, host/fx/fx_settings.h Apply) or
//   Seconds() of 0 make both instant: FadeIn sets alpha 1, FadeOut keeps
//   nothing.
// - Nothing is kept before the first frame was drawn (nobody saw the panel).
// Allocation: none once the leaving picture's buffers have held the largest
// panel (the tween's setter fits the standard function's small buffer).
#pragma once

#include <cstdint>

#include "host/draw/draw_list.h"

namespace host {

class SceneObject;
class UiSystem;
class World;

class UiTransitions {
public:
    static constexpr float kDefaultSeconds = 0.22f;

    UiTransitions(UiSystem& ui, World& world) : ui_(ui), world_(world) {}
    UiTransitions(const UiTransitions&) = delete;
    UiTransitions& operator=(const UiTransitions&) = delete;

    float Seconds() const { return seconds_; }
    void SetSeconds(float seconds) { seconds_ = seconds > 0 ? seconds : 0; }
    bool ReducedMotion() const { return reduced_; }
    // Also ends a leaving picture at once.
    void SetReducedMotion(bool reduced);
    bool Instant() const { return reduced_ || !(seconds_ > 0); }

    // Starts `panel` at group alpha 0 and fades it to 1 (at once when Instant()).
    void FadeIn(SceneObject& panel);
    // Keeps what the last frame drew of `panel` and fades it out from now on.
    void FadeOut(const SceneObject& panel);

    // A leaving picture is still fading.
    bool Leaving() const;
    // The leaving picture's alpha now (0 when none).
    float LeavingAlpha() const;
    const DrawList& LeavingPicture() const { return leaving_; }
    // For UiDraw: appends the leaving picture, faded, to the frame's list.
    void AddLeaving(DrawList& list);

private:
    UiSystem& ui_;
    World& world_;
    float seconds_ = kDefaultSeconds;
    bool reduced_ = false;
    DrawList leaving_;
    bool hasLeaving_ = false;
    std::int64_t start_ = 0, length_ = 0;  // game ticks
};

}  // namespace host
