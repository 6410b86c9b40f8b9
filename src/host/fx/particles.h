// Particles: short-lived dots, squares and rising words (a juice splash, a
// puff of dust, "+120") that a game throws into the world for feedback. They
// are no scene objects: they live in one fixed pool per world, move in the
// tween phase with game time, and draw through the draw list (draw_list.h),
// so the window, the offscreen pictures and the page all show them.
//
// Rules a caller must know:
// - The pool is bounded: Capacity() particles and kTextCapacity words at
//   most. A burst into a full pool takes the slots of the oldest ones (a new
//   splash matters more than the tail of an old one). Once the pool has been
//   made (the first Emit), neither an emit nor a frame allocates.
// - Particles never touch the game: they read nothing of it and draw their
//   spread from a random source of their own (Seed), never the world's, so a
//   replay of the game is the same with or without them.
// - Reduced motion (SetReducedMotion) keeps a quarter of every burst's
//   particles (at least one), at half the speed; words still rise.
//   SetEnabled(false) drops what is alive and ignores every emit (a setting,
//   or a benchmark's "effects off").
// - World-space bursts follow the camera of the drawing pass; screen-space
//   ones (Space::Screen, logical pixels, y down) sit above the UI.
// - Drawing: registered with the world's DrawSystem when there is one (a
//   world nobody draws simulates the pool but never makes a DrawSystem).
// Main thread only.
//
//   host::ParticleBurst b;
//   b.at = {0, -0.8f, 0};
//   b.count = 14;
//   b.color = host::Color::FromBytes(226, 32, 64);
//   host::ParticleSystem::Of(world).Emit(b);
//   host::ParticleSystem::Of(world).EmitText("+120", {540, 300}, host::Color::White(), host::ParticleSpace::Screen);
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/core/math.h"
#include "host/core/random.h"
#include "host/core/world.h"
#include "host/draw/draw_system.h"
#include "host/draw/font.h"

namespace host {

enum class ParticleSpace : std::uint8_t {
    World,   // world units, y up; drawn in the scene's layer above its renderers
    Screen,  // logical pixels of the screen, y down; drawn above the UI
};

enum class ParticleShape : std::uint8_t { Circle, Square };

// One burst: `count` particles thrown from `at` in directions within
// `spread` radians either side of `direction` (0: right, pi/2: up in the
// world), at speeds in [speedMin, speedMax], each living `life` seconds
// (shrinking and fading towards its end), pulled by `gravity` (units per
// second squared, downwards) and slowed by `drag` (fraction of speed lost
// per second). Units are those of `space`.
struct ParticleBurst {
    ParticleSpace space = ParticleSpace::World;
    ParticleShape shape = ParticleShape::Circle;
    Vec3 at;
    int count = 12;
    Color color = Color::White();
    float direction = 1.5707964f;
    float spread = 3.1415927f;
    float speedMin = 1, speedMax = 3;
    float life = 0.5f;
    float size = 0.12f;
    float gravity = 6;
    float drag = 1;
};

class ParticleSystem final : public FrameSystem, public WorldService, public DrawContributor {
public:
    static constexpr std::size_t kDefaultCapacity = 512;
    static constexpr std::size_t kTextCapacity = 8;
    static constexpr std::size_t kTextBytes = 24;  // a word's longest text, in bytes (longer is cut)
    // The draw-list keys: world particles above every scene renderer, screen
    // ones above every canvas.
    static constexpr int kWorldOrder = 10000;
    static constexpr int kScreenOrder = 10000;

    explicit ParticleSystem(World& world);
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    static ParticleSystem& Of(World& world) { return world.Service<ParticleSystem>(); }

    // Changes the bound (drops every live particle); allocates.
    void SetCapacity(std::size_t capacity);
    std::size_t Capacity() const { return capacity_; }
    void Seed(std::uint64_t seed) { rng_.Seed(seed); }

    void SetReducedMotion(bool reduced) { reduced_ = reduced; }
    bool ReducedMotion() const { return reduced_; }
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }

    // Returns how many particles the burst started (after the reduced-motion cut).
    int Emit(const ParticleBurst& burst);
    // A word that rises `rise` units and fades over `life` seconds; its
    // middle at `at`. Text height `size` in the space's units.
    void EmitText(std::string_view text, Vec3 at, Color color, ParticleSpace space = ParticleSpace::World,
                  float size = 0.5f, float life = 0.9f, float rise = 1.2f);

    std::size_t LiveCount() const;
    std::size_t LiveTextCount() const;
    // Drops every live particle and word.
    void Clear();

    void RunPhase(World& world) override;
    void ContributeDraw(DrawList& list) override;

private:
    struct Particle {
        Vec2 pos, vel;
        float age = 0, life = 0;  // life 0: a free slot
        float size = 0, gravity = 0, drag = 0;
        Color color;
        ParticleSpace space = ParticleSpace::World;
        ParticleShape shape = ParticleShape::Circle;
        std::uint32_t born = 0;  // emit order, to find the oldest
    };
    struct Word {
        std::array<char, kTextBytes> text{};
        std::size_t length = 0;
        Vec2 pos;
        float age = 0, life = 0, size = 0, rise = 0;
        Color color;
        ParticleSpace space = ParticleSpace::World;
        TextLayout layout;  // laid out at the first draw, reused after
        bool laidOut = false;
        std::uint32_t born = 0;
    };
    void EnsurePool();
    Particle& TakeSlot();
    void Connect();
    void AddParticle(const Particle& p, const ScreenMapping& map, DrawList& list, float pixels);

    World& world_;
    Random rng_{0xf00d};
    std::vector<Particle> pool_;
    std::array<Word, kTextCapacity> words_;
    std::size_t capacity_ = kDefaultCapacity;
    std::size_t live_ = 0;
    std::uint32_t nextBorn_ = 1;
    bool reduced_ = false, enabled_ = true;
    bool connected_ = false;
    std::shared_ptr<const Font> font_;
    bool fontTried_ = false;
};

}  // namespace host
