// The level HUD's coach: what the first minute teaches, read from the screen
// alone. Until the player has once held the touch area for a second, a hand
// on the touch area shows "press and hold" (it presses, holds, lifts, again).
// The first time an obstacle comes towards the hammer it shows "let go!",
// once per install. A player who taps the touch area twice in a row without
// holding is told to hold (at most once every few seconds). None of its
// elements receives the pointer: every touch still reaches the touch area.
// Rule for callers: put it on an object of the HUD's template with the
// children "HoldHint" (with "Hand"), "LetGoHint" and "TapHint"; a missing
// child is a hint not shown. It reads the scene objects "ConveyorEnity" and
// "Hammer" by name and the settings keys kHoldDoneKey and kLetGoDoneKey.
#pragma once

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/scene.h"

namespace My::UI::Panel {

class HudCoach final : public host::Component {
public:
    static constexpr const char* kHoldDoneKey = "HintHoldDone";    // set after the first hold of a second
    static constexpr const char* kLetGoDoneKey = "HintLetGoDone";  // set once "let go!" was shown
    static constexpr float kHoldLearnedSeconds = 1.0f;             // a hold this long shows the player knows
    static constexpr float kTapSeconds = 0.25f;                    // a press shorter than this is a tap
    static constexpr float kShowSeconds = 2.5f;                    // how long "let go!" and the tap hint stay
    static constexpr float kTapHintPause = 6.0f;                   // least time between two tap hints
    static constexpr float kHandCycle = 1.6f;                      // the hand's press, hold and lift
    // "let go!" when an obstacle's centre is this far right of the hammer or nearer (world units).
    static constexpr float kObstacleNear = 1.8f;

protected:
    void OnCreate() override;  // hides what is not due before the first frame draws it
    void OnTick() override;

private:
    bool OnTouchArea() const;
    bool ObstacleNear() const;
    void AnimateHand();

    host::ObjectRef hold_, hand_, letGo_, tap_;
    host::ObjectRef carrier_, hammer_;
    bool holdDone_ = false, letGoDone_ = false;
    bool pressedOnArea_ = false;
    float pressSeconds_ = 0;
    int taps_ = 0;
    float handTime_ = 0;
    float letGoLeft_ = 0, tapLeft_ = 0, sinceTapHint_ = kTapHintPause;
    float handRestY_ = 0;
};

}  // namespace My::UI::Panel
