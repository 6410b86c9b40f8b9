// Bursts from templates; see burst_on_enable.h.
#include "host/fx/burst_on_enable.h"

#include <vector>

#include "host/core/world.h"
#include "host/fx/shake.h"
#include "host/io/template.h"

namespace host {

namespace {
// Turns a template's settings into a particle burst and fires it whenever the component is
// enabled. Configure fills the stored burst, offset and shake values; OnEnable copies the burst,
// works out where it starts, emits it and then kicks the camera if a shake was set. Angles are
// written in degrees but kept in radians, hence this factor.
constexpr float kDegrees = 3.14159265f / 180.f;
}

void BurstOnEnable::Configure(Settings& s) {
    burst.count = s.Int("count", burst.count);
    if (burst.count < 0 || burst.count > 1000) s.Fail("count", "is not within 0..1000");
    if (s.Has("color")) {
        const std::vector<float> c = s.Floats("color");
        if (c.size() != 3 && c.size() != 4) s.Fail("color", "needs 3 or 4 numbers");
        // Three numbers leave the colour opaque: [0.6, 0.55, 0.5] becomes {0.6, 0.55, 0.5, 1}.
        burst.color = {c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.f};
    }
    if (s.Has("speed")) {
        const Vec2 v = s.Vector2("speed");
        burst.speedMin = v.x;
        burst.speedMax = v.y;
    }
    burst.life = s.Float("life", burst.life);
    // The negated test also refuses NaN, which fails every comparison.
    if (!(burst.life > 0 && burst.life <= 10)) s.Fail("life", "is not within (0, 10] seconds");
    burst.size = s.Float("size", burst.size);
    burst.gravity = s.Float("gravity", burst.gravity);
    burst.drag = s.Float("drag", burst.drag);
    // 90 degrees is stored as about 1.571 radians. An absent key sets this default and does not
    // keep the earlier burst.direction.
    burst.direction = s.Float("direction", 90) * kDegrees;
    burst.spread = s.Float("spread", 180) * kDegrees;
    const std::string shape = s.String("shape", "circle");
    if (shape == "circle") {
        burst.shape = ParticleShape::Circle;
    } else if (shape == "square") {
        burst.shape = ParticleShape::Square;
    } else {
        s.Fail("shape", "is neither \"circle\" nor \"square\"");
    }
    const std::string space = s.String("space", "world");
    if (space == "world") {
        burst.space = ParticleSpace::World;
    } else if (space == "screen") {
        burst.space = ParticleSpace::Screen;
    } else {
        s.Fail("space", "is neither \"world\" nor \"screen\"");
    }
    offset = s.Vector2("offset", offset);
    if (s.Has("shake")) {
        const Vec2 v = s.Vector2("shake");
        shakeAmplitude = v.x;
        shakeSeconds = v.y;
    }
}

void BurstOnEnable::OnEnable() {
    World& world = GetWorld();
    // Only the copy gets a position, so an object that has moved bursts from its new place next
    // time.
    ParticleBurst b = burst;
    if (b.space == ParticleSpace::World) {
        const Vec3 p = Object().Position();
        b.at = {p.x + offset.x, p.y + offset.y, 0};
    } else {
        b.at = {offset.x, offset.y, 0};
    }
    ParticleSystem::Of(world).Emit(b);
    if (shakeAmplitude > 0 && shakeSeconds > 0) CameraShake::Of(world).Kick(shakeAmplitude, shakeSeconds);
}

}  // namespace host
