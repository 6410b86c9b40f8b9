// A component that throws a particle burst (and optionally shakes the view)
// each time its object or the component becomes active, so templates add
// feedback without code: an effect switched on again (dust on an obstacle,
// a full cup), a popup opening (the win).
//
// Template settings (all optional):
//   "count" (12), "color" [r, g, b(, a)] (white), "speed" [min, max] (1, 3),
//   "life" seconds (0.5), "size" (0.12), "gravity" (6), "drag" (1),
//   "direction" degrees (90: up), "spread" degrees either side (180),
//   "shape" "circle" | "square", "offset" [x, y] from the object,
//   "space" "world" (the object's world position, world units) |
//   "screen" ("offset" is the point in logical pixels, y down; units are
//   pixels), "shake" [amplitude, seconds] (none).
//
//   {"type": "BurstOnEnable", "settings": {"count": 10, "color": [0.6, 0.55, 0.5], "shake": [0.08, 0.25]}}
//
// Rule: it reads nothing of the game and changes nothing but the particle
// pool and the shake (particles.h, shake.h).
#pragma once

#include "host/core/component.h"
#include "host/fx/particles.h"

namespace host {

class BurstOnEnable final : public Component {
public:
    ParticleBurst burst;
    Vec2 offset;
    float shakeAmplitude = 0, shakeSeconds = 0;

protected:
    void Configure(Settings& s) override;
    void OnEnable() override;
};

}  // namespace host
