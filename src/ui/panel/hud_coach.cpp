// The HUD's coach; see hud_coach.h.
#include "ui/panel/hud_coach.h"

#include <algorithm>
#include <cmath>

#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/io/prefs.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "ui/panel/panel_widgets.h"

namespace My::UI::Panel {

namespace {

// Chooses which teaching hints the HUD shows. Creation resolves the hint children and scene
// objects and reads which lessons are already learnt; after that each tick turns the pointer state
// into press time and a tap count, looks for a close obstacle, runs down the hint timers and
// switches the hints. Switching goes through one helper that skips missing objects and changes the
// active state only when it differs.
void Show(const host::ObjectRef& o, bool on) {
    if (host::SceneObject* s = o.get(); s != nullptr && s->ActiveSelf() != on) s->SetActive(on);
}

}  // namespace

void HudCoach::OnCreate() {
    host::SceneObject& self = Object();
    hold_ = host::ObjectRef(self.FindChild("HoldHint"));
    hand_ = host::ObjectRef(self.FindChild("HoldHint/Hand"));
    letGo_ = host::ObjectRef(self.FindChild("LetGoHint"));
    tap_ = host::ObjectRef(self.FindChild("TapHint"));
    carrier_ = host::ObjectRef(GetWorld().Find("ConveyorEnity"));
    hammer_ = host::ObjectRef(GetWorld().Find("Hammer"));
    holdDone_ = host::prefs::GetInt(kHoldDoneKey, 0) != 0;
    letGoDone_ = host::prefs::GetInt(kLetGoDoneKey, 0) != 0;
    if (host::SceneObject* hand = hand_.get()) {
        // The template's own height is the pressed position; it is read before the animation first
        // moves the hand, which then lifts from it.
        if (const host::RectTransform* rt = host::RectTransform::Of(*hand)) handRestY_ = rt->AnchoredPosition().y;
    }
    Show(hold_, !holdDone_);
    Show(letGo_, false);
    Show(tap_, false);
}

bool HudCoach::OnTouchArea() const {
    const host::PointerState& p = GetWorld().PointerInput().State();
    // Only the topmost element counts, so a press on a button lying over the touch area is not
    // taken for a hammer press.
    const host::SceneObject* top = host::UiSystem::Of(GetWorld()).Router().TopmostAt(p.position);
    return top != nullptr && top->Name() == "TouchArea";
}

bool HudCoach::ObstacleNear() const {
    const host::SceneObject* carrier = carrier_.get();
    const host::SceneObject* hammer = hammer_.get();
    if (carrier == nullptr || hammer == nullptr) return false;
    const float x = hammer->Position().x;
    for (const host::SceneObject* piece : carrier->Children()) {
        if (!piece->ActiveSelf() || piece->Tag() != "zhangai") continue;
        // Signed distance: with the hammer at x = 2, a piece at 3.5 is near (1.5), one at 4 is too
        // far (2), and one at 1.9 has already passed.
        const float d = piece->Position().x - x;
        if (d >= 0 && d <= kObstacleNear) return true;
    }
    return false;
}

void HudCoach::AnimateHand() {
    host::SceneObject* hand = hand_.get();
    if (hand == nullptr) return;
    host::RectTransform* rt = host::RectTransform::Of(*hand);
    // Down in the first fifth of the cycle, held (a little smaller) to four fifths, then up.
    const float t = std::fmod(handTime_, kHandCycle) / kHandCycle;
    // 1 is fully raised, 0 pressed. At t = 0.1 lift is 0.5: the hand sits 20 units above its rest
    // height at scale 0.94.
    float lift = 0;
    if (t < 0.2f) {
        lift = 1 - t / 0.2f;
    } else if (t > 0.8f) {
        lift = (t - 0.8f) / 0.2f;
    }
    if (rt != nullptr) rt->SetAnchoredPosition({rt->AnchoredPosition().x, handRestY_ + 40 * lift});
    const float s = 1 - 0.12f * (1 - lift);
    hand->SetLocalScale({s, s, 1});
}

void HudCoach::OnTick() {
    const float dt = GetWorld().DeltaTime();
    const host::PointerState& p = GetWorld().PointerInput().State();
    if (p.wentDown) {
        // Decided once, at the moment of pressing; sliding off the touch area later does not end
        // the press.
        pressedOnArea_ = OnTouchArea();
        pressSeconds_ = 0;
    }
    if (p.held && pressedOnArea_) {
        pressSeconds_ += dt;
        // A press of 0.25 seconds or more breaks the row, so only taps with no longer press
        // between them add up to two.
        if (pressSeconds_ >= kTapSeconds) taps_ = 0;
        if (!holdDone_ && pressSeconds_ >= kHoldLearnedSeconds) {
            holdDone_ = true;
            RememberHintLearnt(kHoldDoneKey);
            Show(hold_, false);
        }
    }
    if (p.wentUp && pressedOnArea_) {
        if (pressSeconds_ < kTapSeconds) ++taps_;
        pressedOnArea_ = false;
    }
    sinceTapHint_ += dt;
    // sinceTapHint_ starts at the full pause, so the first hint need not wait. Taps made during a
    // pause stay counted, and the hint can come as soon as the pause ends.
    if (taps_ >= 2 && sinceTapHint_ >= kTapHintPause) {
        tapLeft_ = kShowSeconds;
        sinceTapHint_ = 0;
        taps_ = 0;
    }
    // The flag is tested first, so the carrier's children are no longer searched once the lesson
    // was given.
    if (!letGoDone_ && ObstacleNear()) {
        letGoDone_ = true;
        RememberHintLearnt(kLetGoDoneKey);
        letGoLeft_ = kShowSeconds;
    }
    letGoLeft_ = std::max(0.0f, letGoLeft_ - dt);
    tapLeft_ = std::max(0.0f, tapLeft_ - dt);
    Show(letGo_, letGoLeft_ > 0);
    // "Let go!" takes precedence, while the tap timer runs on behind it: with 1 second of "let
    // go!" left, a new tap hint is seen for only its last 1.5 seconds.
    Show(tap_, tapLeft_ > 0 && letGoLeft_ <= 0);
    if (!holdDone_) {
        handTime_ += dt;
        AnimateHand();
    }
}

}  // namespace My::UI::Panel
