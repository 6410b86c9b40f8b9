// The particle pool, its motion and its drawing; see particles.h.
#include "host/fx/particles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

// Keeps a bounded pool of particles and a few words, moves them once per frame and draws them when
// the draw system asks. Emit and EmitText fill slots, RunPhase ages and frees them, and
// ContributeDraw turns what is alive into shapes and text. A life of 0 marks a free slot in both
// arrays, and live_ must match the number of particles whose life is above 0. Connect is tried
// again on emits and frames because the draw system may be made later than this one.
ParticleSystem::ParticleSystem(World& world) : world_(world) {
    world_.AddSystem(FramePhase::Tweens, this);
    Connect();
}

ParticleSystem::~ParticleSystem() {
    // Services go newest first: a DrawSystem made after this one is gone
    // already (and its list of contributors with it), an older one is found.
    if (connected_) {
        if (DrawSystem* draw = world_.FindService<DrawSystem>()) draw->RemoveContributor(this);
    }
    world_.RemoveSystem(this);
}

void ParticleSystem::Connect() {
    if (connected_) return;
    // FindService may give null, and then connected_ stays false so that a later call tries again.
    if (DrawSystem* draw = world_.FindService<DrawSystem>()) {
        draw->AddContributor(this, 0);
        connected_ = true;
    }
}

void ParticleSystem::SetCapacity(std::size_t capacity) {
    // At least one slot must exist, since TakeSlot returns a reference into the pool even when
    // nothing is free.
    capacity_ = std::max<std::size_t>(1, capacity);
    pool_.clear();
    pool_.shrink_to_fit();
    live_ = 0;
    EnsurePool();
}

void ParticleSystem::EnsurePool() {
    // A pool of the right size is left alone, so calling this on every emit does not drop live
    // particles.
    if (pool_.size() == capacity_) return;
    pool_.assign(capacity_, Particle{});
    live_ = 0;
    for (Word& w : words_) {
        // Room for the longest word is reserved here, so that laying out text while drawing need
        // not grow these buffers.
        w.layout.glyphs.reserve(kTextBytes);
        w.layout.lines.reserve(2);
    }
}

void ParticleSystem::SetEnabled(bool on) {
    enabled_ = on;
    if (!on) Clear();
}

void ParticleSystem::Clear() {
    for (Particle& p : pool_) p.life = 0;
    for (Word& w : words_) w.life = 0;
    live_ = 0;
}

ParticleSystem::Particle& ParticleSystem::TakeSlot() {
    // A free slot when there is one, else the oldest particle's.
    Particle* oldest = nullptr;
    for (Particle& p : pool_) {
        if (p.life <= 0) {
            // live_ rises only for a free slot. Taking over the oldest particle swaps one live
            // particle for another, so the count stays as it is.
            ++live_;
            return p;
        }
        if (oldest == nullptr || p.born < oldest->born) oldest = &p;
    }
    return *oldest;
}

int ParticleSystem::Emit(const ParticleBurst& b) {
    if (!enabled_ || b.count <= 0 || !(b.life > 0)) return 0;
    EnsurePool();
    Connect();
    int count = b.count;
    float speedScale = 1;
    if (reduced_) {
        // A burst of 12 becomes 3; a burst of 3 would divide to 0 and is raised to 1.
        count = std::max(1, count / 4);
        speedScale = 0.5f;
    }
    // Without this cap a burst larger than the pool would overwrite its own first particles: 1000
    // asked of 512 slots starts 512.
    count = std::min<int>(count, static_cast<int>(capacity_));
    for (int i = 0; i < count; ++i) {
        Particle& p = TakeSlot();
        const float angle = b.direction + rng_.Range(-b.spread, b.spread);
        // If the maximum is below the minimum, the range shrinks to the minimum: (3, 1) gives a
        // speed of 3.
        const float speed = rng_.Range(b.speedMin, std::max(b.speedMin, b.speedMax)) * speedScale;
        p.pos = {b.at.x, b.at.y};
        // Screen space has y down: "up" (pi/2) is a negative y velocity.
        const float ySign = b.space == ParticleSpace::Screen ? -1.f : 1.f;
        p.vel = {std::cos(angle) * speed, ySign * std::sin(angle) * speed};
        p.age = 0;
        p.life = b.life * rng_.Range(0.7f, 1.f);
        p.size = b.size * rng_.Range(0.6f, 1.f);
        // RunPhase subtracts gravity from the y velocity, so in screen space the sign is flipped
        // to pull towards larger y, which is down there.
        p.gravity = b.gravity * ySign;
        p.drag = std::clamp(b.drag, 0.f, 50.f);
        p.color = b.color;
        p.space = b.space;
        p.shape = b.shape;
        p.born = nextBorn_++;
    }
    return count;
}

void ParticleSystem::EmitText(std::string_view text, Vec3 at, Color color, ParticleSpace space, float size, float life,
                              float rise) {
    if (!enabled_ || !(life > 0) || text.empty()) return;
    EnsurePool();
    Connect();
    Word* slot = nullptr;
    for (Word& w : words_) {
        if (w.life <= 0) {
            slot = &w;
            break;
        }
        // Until a free slot turns up, slot tracks the word with the lowest born, which is replaced
        // when all are in use.
        if (slot == nullptr || w.born < slot->born) slot = &w;
    }
    Word& w = *slot;
    w.length = std::min(text.size(), kTextBytes);
    std::memcpy(w.text.data(), text.data(), w.length);
    w.pos = {at.x, at.y};
    w.age = 0;
    w.life = life;
    w.size = size;
    // A rise is upwards in both spaces, which means a falling y on the screen.
    w.rise = space == ParticleSpace::Screen ? -rise : rise;
    w.color = color;
    w.space = space;
    // The slot may still hold the layout of an earlier word, so the next draw must lay it out
    // afresh.
    w.laidOut = false;
    w.born = nextBorn_++;
}

std::size_t ParticleSystem::LiveCount() const { return live_; }

std::size_t ParticleSystem::LiveTextCount() const {
    std::size_t n = 0;
    for (const Word& w : words_) n += w.life > 0 ? 1 : 0;
    return n;
}

void ParticleSystem::RunPhase(World& world) {
    Connect();
    const float dt = world.DeltaTime();
    // With no time passing nothing ages or moves, so effects stay as they are.
    if (!(dt > 0)) return;
    if (live_ > 0) {
        for (Particle& p : pool_) {
            if (p.life <= 0) continue;
            p.age += dt;
            // Expiry is checked before moving, so whatever stays alive has age below life and the
            // drawing code's age / life stays below 1.
            if (p.age >= p.life) {
                p.life = 0;
                --live_;
                continue;
            }
            p.vel.y -= p.gravity * dt;
            // Drag 1 over 0.1 s keeps 0.9 of the speed. Drag 50 over the same step would give -4,
            // and the floor of 0 stops the particle where it would otherwise fly backwards.
            const float keep = std::max(0.f, 1.f - p.drag * dt);
            p.vel.x *= keep;
            p.vel.y *= keep;
            p.pos.x += p.vel.x * dt;
            p.pos.y += p.vel.y * dt;
        }
    }
    for (Word& w : words_) {
        if (w.life <= 0) continue;
        w.age += dt;
        if (w.age >= w.life) w.life = 0;
    }
}

void ParticleSystem::AddParticle(const Particle& p, const ScreenMapping& map, DrawList& list, float pixels) {
    const float t = p.age / p.life;
    // The side shrinks evenly from full size to 0.4 of it: at t = 0.5 it is 0.7.
    const float side = p.size * (1.f - 0.6f * t) * pixels;
    Color c = p.color;
    // Full alpha until t = 0.6, then a straight fade to nothing: at t = 0.8 half is left.
    c.a *= t < 0.6f ? 1.f : (1.f - t) / 0.4f;
    const Vec2 at = p.space == ParticleSpace::World ? map.ToScreen({p.pos.x, p.pos.y, 0}) : p.pos;
    const DrawRect r{at.x - side * 0.5f, at.y - side * 0.5f, side, side};
    if (p.shape == ParticleShape::Circle) {
        list.AddEllipse(r, c);
    } else {
        list.AddRect(r, c);
    }
}

void ParticleSystem::ContributeDraw(DrawList& list) {
    const DrawSystem* draw = world_.FindService<DrawSystem>();
    if (draw == nullptr) return;
    const ScreenMapping& map = draw->Mapping();
    // Without a world scale, world-space effects are skipped but go on ageing; screen-space ones
    // need no mapping and are still drawn.
    const bool haveWorld = map.pixelsPerUnit > 0;
    if (live_ > 0) {
        list.SetKey(DrawList::kSceneLayer, kWorldOrder);
        if (haveWorld) {
            for (const Particle& p : pool_) {
                if (p.life > 0 && p.space == ParticleSpace::World) AddParticle(p, map, list, map.pixelsPerUnit);
            }
        }
        list.SetKey(DrawList::kOverlayLayer, kScreenOrder);
        for (const Particle& p : pool_) {
            if (p.life > 0 && p.space == ParticleSpace::Screen) AddParticle(p, map, list, 1.f);
        }
    }
    if (!fontTried_) {
        // Set before the lookup, so a missing font is not searched for again on each draw; words
        // then use box layouts.
        fontTried_ = true;
        font_ = Font::Default();
    }
    for (Word& w : words_) {
        if (w.life <= 0) continue;
        if (w.space == ParticleSpace::World && !haveWorld) continue;
        const float pixels = w.space == ParticleSpace::World ? map.pixelsPerUnit : 1.f;
        const float fontSize = w.size * pixels;
        const std::string_view text(w.text.data(), w.length);
        if (!w.laidOut) {
            if (font_) {
                font_->LayoutText(text, fontSize, {}, w.layout);
            } else {
                LayoutBoxes(text, fontSize, {}, w.layout);
            }
            w.laidOut = true;
        }
        const float t = w.age / w.life;
        // Halfway through its life a word has covered 0.75 of its rise.
        const float lift = w.rise * (1.f - (1.f - t) * (1.f - t));  // fast start, settles
        const Vec3 at{w.pos.x, w.pos.y + lift, 0};
        const Vec2 mid = w.space == ParticleSpace::World ? map.ToScreen(at) : Vec2{at.x, at.y};
        Color c = w.color;
        // Fading starts at half the life: at t = 0.75 half the alpha is left.
        c.a *= t < 0.5f ? 1.f : (1.f - t) / 0.5f;
        list.SetKey(w.space == ParticleSpace::World ? DrawList::kSceneLayer : DrawList::kOverlayLayer,
                    w.space == ParticleSpace::World ? kWorldOrder + 1 : kScreenOrder + 1);
        // A dark copy a little below and right keeps the word readable on any background.
        const Vec2 origin{mid.x - w.layout.width * 0.5f, mid.y - w.layout.height * 0.5f};
        // The shadow's shift grows with the text, 3 pixels at a font size of 50, but is never
        // under one pixel.
        const float off = std::max(1.f, fontSize * 0.06f);
        list.AddText(font_, fontSize, Color{0, 0, 0, c.a * 0.6f}, {origin.x + off, origin.y + off}, w.layout);
        list.AddText(font_, fontSize, c, origin, w.layout);
    }
}

}  // namespace host
