// Panel fades: the entering panel's group alpha tween and the leaving picture.
#include "host/ui/ui_transition.h"

#include "host/anim/tween.h"
#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"

namespace host {

namespace {
constexpr Ease kFadeEase = Ease::OutQuad;
}

void UiTransitions::SetReducedMotion(bool reduced) {
    reduced_ = reduced;
    if (reduced) hasLeaving_ = false;
}

void UiTransitions::FadeIn(SceneObject& panel) {
    RectTransform* rt = RectTransform::Of(panel);
    if (rt == nullptr) return;
    if (Instant() || !panel.ActiveInHierarchy()) {
        // A zero-length value tween ends a fade still running on the panel.
        Tweens::ValueTo(panel, 1, 1, 0, kFadeEase, [rt](float a) { rt->SetGroupAlpha(a); });
        rt->SetGroupAlpha(1);
        return;
    }
    Tweens::ValueTo(panel, 0, 1, seconds_, kFadeEase, [rt](float a) { rt->SetGroupAlpha(a); });
}

void UiTransitions::FadeOut(const SceneObject& panel) {
    if (Instant()) {
        hasLeaving_ = false;
        return;
    }
    leaving_.Clear();
    hasLeaving_ = ui_.Drawing().AddSubtree(panel, leaving_);
    start_ = world_.GameTicks();
    length_ = WorldClock::FloatSecondsToTicks(seconds_);
    if (leaving_.Empty()) hasLeaving_ = false;
}

float UiTransitions::LeavingAlpha() const {
    if (!hasLeaving_ || length_ <= 0) return 0;
    const std::int64_t elapsed = world_.GameTicks() - start_;
    if (elapsed >= length_) return 0;
    const float t = static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(length_));
    return 1 - Eased(kFadeEase, t);
}

bool UiTransitions::Leaving() const { return LeavingAlpha() > 0; }

void UiTransitions::AddLeaving(DrawList& list) {
    const float alpha = LeavingAlpha();
    // A picture kept at another logical size (a screenshot of another shape) does not fit this one.
    if (!(alpha > 0) || !(list.LogicalSize() == leaving_.LogicalSize())) {
        hasLeaving_ = false;
        return;
    }
    list.AppendFaded(leaving_, alpha);
}

}  // namespace host
