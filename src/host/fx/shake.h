// Camera shake: a short jolt of the scene's view (a strike, an obstacle)
// that dies away. Kick() adds strength; the view is offset by up to
// strength x amplitude in world units along a seeded wobble, and strength
// falls to exactly 0 within the kick's duration (quadratic decay), so the
// view always comes back to rest where the camera is.
//
// Rules a caller must know:
// - Only the drawing moves: the offset goes to the DrawSystem's view
//   (DrawSystem::SetViewOffset), never to the camera object, so the game's
//   objects, trigger volumes and the UI stay where they are.
// - It follows game time (a paused world keeps its offset as it is).
// - Reduced motion scales every kick to a fifth; SetEnabled(false) ends
//   the shake at once and ignores kicks.
// - A wobble of its own (a seeded source, never the world's random source).
// Main thread only; allocates nothing after it is made.
//
//   host::CameraShake::Of(world).Kick(0.08f, 0.25f);  // 0.08 world units, a quarter second
#pragma once

#include <cstdint>

#include "host/core/math.h"
#include "host/core/random.h"
#include "host/core/world.h"

namespace host {

class CameraShake final : public FrameSystem, public WorldService {
public:
    explicit CameraShake(World& world);
    ~CameraShake() override;
    CameraShake(const CameraShake&) = delete;
    CameraShake& operator=(const CameraShake&) = delete;

    static CameraShake& Of(World& world) { return world.Service<CameraShake>(); }

    // Shakes by up to `amplitude` world units for `duration` seconds. A kick
    // weaker than what is left of the running shake is ignored; a stronger
    // one starts over.
    void Kick(float amplitude, float duration);
    void SetReducedMotion(bool reduced) { reduced_ = reduced; }
    bool ReducedMotion() const { return reduced_; }
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }

    // The view's offset now, in world units.
    Vec2 Offset() const { return offset_; }
    bool AtRest() const { return remaining_ <= 0; }
    // The amplitude left now (0 at rest).
    float Strength() const;

    void RunPhase(World& world) override;

private:
    void Apply();

    World& world_;
    Random rng_{0x5a4e};
    float amplitude_ = 0, duration_ = 0, remaining_ = 0;
    Vec2 offset_;
    bool reduced_ = false, enabled_ = true;
};

}  // namespace host
