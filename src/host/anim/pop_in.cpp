// A panel's entrance; see pop_in.h.
#include "host/anim/pop_in.h"

#include "host/anim/tween.h"
#include "host/io/template.h"

namespace host {

// Checks the settings, remembers the object's scale once at creation, and on each enable drops to
// the starting fraction and lets a scale tween grow it back.
void PopInOnEnable::Configure(Settings& s) {
    from = s.Float("from", from);
    if (!(from >= 0.5f && from <= 1)) s.Fail("from", "is not within 0.5..1");
    seconds = s.Float("seconds", seconds);
    if (!(seconds >= 0 && seconds <= 2)) s.Fail("seconds", "is not within 0..2 seconds");
}

// Read here, not on enable, where an interrupted tween could have left a smaller scale.
void PopInOnEnable::OnCreate() { target_ = Object().LocalScale().x; }

void PopInOnEnable::OnEnable() {
    SceneObject& o = Object();
    if (!(seconds > 0) || !o.ActiveInHierarchy()) return;
    const float start = target_ * from;
    o.SetLocalScale({start, start, start});
    Tweens::ScaleTo(o, target_, seconds, Ease::OutBack);
}

}  // namespace host
