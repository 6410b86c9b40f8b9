// A panel's entrance: each time the object (or the component) becomes
// active, its local scale starts a little smaller and grows to exactly its
// own uniform scale along OutBack (a small overshoot that settles), so a
// popup arrives instead of appearing. The scale tween (tween.h) ends on the
// target exactly, so once it is over the object is where a hard cut would
// have left it; the object's position is never touched.
//
// Template settings (optional): "from" (fraction of the scale to start at,
// 0.5..1, default 0.85), "seconds" (0..2, default 0.18).
//
//   {"type": "PopInOnEnable", "settings": {"from": 0.85, "seconds": 0.18}}
//
// Rule: it takes the object's local x scale as the target (panels are
// scaled uniformly); while the tween runs, another scale tween on the same
// object replaces it, as tweens do.
#pragma once

#include "host/core/component.h"

namespace host {

class PopInOnEnable final : public Component {
public:
    float from = 0.85f;
    float seconds = 0.18f;

protected:
    void Configure(Settings& s) override;
    void OnCreate() override;
    void OnEnable() override;

private:
    float target_ = 1;
};

}  // namespace host
