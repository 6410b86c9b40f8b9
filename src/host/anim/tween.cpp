// Scale tweens per world: the records, the per-frame pass and the easing curves.
#include "host/anim/tween.h"

#include <algorithm>
#include <exception>
#include <string>

#include "host/core/log.h"

namespace host {

namespace {
// Frame times are summed in double and rounded to ticks: a tween of 0.1 s at
// 60 frames a second ends on its sixth frame even if a tick short.
constexpr std::int64_t kTickTolerance = 1000;

// t may exceed 1, as OutBack returns such values, and the result then passes b.
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }
}  // namespace

float Eased(Ease ease, float t) {
    // Written as a negation so that NaN also gives 0 and cannot reach a scale or a setter.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        // Both halves give 0.5 at t = 0.5, so the curve has no jump where they meet.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            const float u = t - 1;
            // At t = 0.5, u is -0.5 and the sum is 1 - 0.338 + 0.425 = 1.088: a scale going from
            // 0.85 to 1 is already at about 1.013 and comes back down from there.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// ---------------------------------------------------------------------------

bool TweenHandle::IsRunning() const { return world_ != nullptr && Tweens::Of(*world_).IsRunning(id_); }

void TweenHandle::Cancel() const {
    if (world_ != nullptr) Tweens::Of(*world_).Cancel(id_);
}

TweenSystem::TweenSystem(World& world) : world_(world) { world_.AddSystem(FramePhase::Tweens, this); }

// The world holds a plain pointer to this system for its frame phase, so it has to be taken out
// before the system goes.
TweenSystem::~TweenSystem() { world_.RemoveSystem(this); }

TweenHandle TweenSystem::ScaleTo(SceneObject& object, float target, float duration, Ease ease,
                                 std::function<void()> onComplete) {
    if (!object.ActiveInHierarchy() || object.DestroyPending()) return {};
    // Has to come before the new record is added, or it would cancel that one as well.
    CancelKind(object, Kind::Scale);
    // During a pass the erase would shift records under RunPhase's index, so finished ones then
    // wait for its end.
    if (!running_) Compact();
    Record r;
    r.id = nextId_++;
    r.target = ObjectRef(&object);
    r.from = object.LocalScale();
    r.to = target;
    r.start = world_.GameTicks();
    r.length = WorldClock::FloatSecondsToTicks(duration);
    r.ease = ease;
    r.onComplete = std::move(onComplete);
    records_.push_back(std::move(r));
    return TweenHandle(&world_, records_.back().id);
}

TweenHandle TweenSystem::ValueTo(SceneObject& owner, float from, float to, float duration, Ease ease,
                                 std::function<void(float)> apply, std::function<void()> onComplete) {
    if (!owner.ActiveInHierarchy() || owner.DestroyPending() || !apply) return {};
    CancelKind(owner, Kind::Value);
    if (!running_) Compact();
    // No record is made here, so the callbacks run inside this call. ScaleTo has no such branch:
    // its zero-length record completes in the next tween pass.
    if (!(duration > 0)) {
        apply(to);
        if (onComplete) onComplete();
        return {};
    }
    // Called before the setter is moved into the record below, which leaves `apply` unusable.
    apply(from);
    Record r;
    r.id = nextId_++;
    r.kind = Kind::Value;
    r.target = ObjectRef(&owner);
    r.from = Vec3(from, 0, 0);
    r.to = to;
    r.start = world_.GameTicks();
    r.length = WorldClock::FloatSecondsToTicks(duration);
    r.ease = ease;
    r.onComplete = std::move(onComplete);
    r.apply = std::move(apply);
    records_.push_back(std::move(r));
    return TweenHandle(&world_, records_.back().id);
}

TweenSystem::Record* TweenSystem::Find(std::uint64_t id) {
    // Ids start at 1, so 0 belongs to empty handles.
    if (id == 0) return nullptr;
    for (Record& r : records_) {
        // A finished record can stay in the list until the next Compact, yet must already count as
        // gone.
        if (r.id == id) return r.done ? nullptr : &r;
    }
    return nullptr;
}

const TweenSystem::Record* TweenSystem::Find(std::uint64_t id) const {
    return const_cast<TweenSystem*>(this)->Find(id);
}

bool TweenSystem::IsRunning(std::uint64_t id) const {
    const Record* r = Find(id);
    if (r == nullptr) return false;
    // Its object may have gone since the last pass.
    const SceneObject* o = r->target.get();
    return o != nullptr && o->ActiveInHierarchy() && !o->DestroyPending();
}

void TweenSystem::Cancel(std::uint64_t id) {
    // Complete marks its record done before calling back, so a tween cancelled from its own
    // OnComplete is not found and nothing happens.
    if (Record* r = Find(id)) {
        r->done = true;
        r->onComplete = nullptr;
    }
}

void TweenSystem::Cancel(const SceneObject& object) {
    CancelKind(object, Kind::Scale);
    CancelKind(object, Kind::Value);
}

// Only marks records and never erases, so callbacks may reach it in the middle of a pass. A value
// tween replaced by its own setter is fine too: RunPhase has moved the running callable out, so
// clearing `apply` does not destroy it.
void TweenSystem::CancelKind(const SceneObject& object, Kind kind) {
    const SlotId key = object.Id();
    for (Record& r : records_) {
        if (!r.done && r.kind == kind && r.target.id() == key) {
            r.done = true;
            r.onComplete = nullptr;
            r.apply = nullptr;
        }
    }
}

bool TweenSystem::IsTweening(const SceneObject& object) const {
    const SlotId key = object.Id();
    for (const Record& r : records_) {
        // The first unfinished record can answer for both kinds, since beyond that IsRunning looks
        // only at the object they share.
        if (!r.done && r.target.id() == key) return IsRunning(r.id);
    }
    return false;
}

std::size_t TweenSystem::RunningCount() const {
    std::size_t n = 0;
    for (const Record& r : records_) n += IsRunning(r.id) ? 1 : 0;
    return n;
}

void TweenSystem::RunPhase(World& world) {
    running_ = true;
    const std::int64_t now = world.GameTicks();
    // By index, re-reading the size: OnComplete may start tweens (the vector
    // may grow and move) and those write their first scale in this pass too.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (r.done) continue;
        SceneObject* o = r.target.get();
        if (o == nullptr || o->DestroyPending() || !o->ActiveInHierarchy()) {
            r.done = true;
            r.onComplete = nullptr;
            r.apply = nullptr;
            continue;
        }
        const std::int64_t elapsed = now - r.start;
        // With a length of 100000000 ticks, an elapsed 99999999 already completes. Lengths within
        // the tolerance complete at once, so the division below never sees a zero length.
        if (elapsed + kTickTolerance < r.length) {
            // Divided in double because a float cannot hold large tick counts exactly.
            const float t = static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(r.length));
            if (r.kind == Kind::Scale) {
                o->SetLocalScale(Lerp(r.from, Vec3(r.to, r.to, r.to), Eased(r.ease, t)));
            } else {
                // Held outside the record while it runs: a setter that starts
                // a tween may move the records.
                const float value = r.from.x + (r.to - r.from.x) * Eased(r.ease, t);
                std::function<void(float)> apply = std::move(r.apply);
                apply(value);
                // Indexed again because `r` may dangle after the setter ran. If the setter
                // cancelled or replaced its own tween, the record is done and the callable is
                // dropped here.
                if (!records_[i].done) records_[i].apply = std::move(apply);
            }
            continue;
        }
        Complete(records_[i], o);
    }
    running_ = false;
    // Must follow the loop, as it moves the records that the index and references point to.
    Compact();
}

void TweenSystem::Complete(Record& r, SceneObject* o) {
    // Set before the callbacks, so a tween they start on the same object does not find this one
    // still running.
    r.done = true;
    std::function<void()> done = std::move(r.onComplete);
    std::function<void(float)> apply = std::move(r.apply);
    r.onComplete = nullptr;
    r.apply = nullptr;
    const float to = r.to;
    // A callback may destroy the object, so the error lines below ask the weak handle instead of
    // using `o`.
    const ObjectRef ref(o);
    // Catching here keeps one failing completion from ending the pass for the tweens after it.
    try {
        // The exact target last (the record may move once callbacks run).
        if (r.kind == Kind::Scale) {
            o->SetLocalScale(Vec3(to, to, to));
        } else if (apply) {
            apply(to);
        }
        if (done) done();
    } catch (const std::exception& e) {
        log::Error(std::string("tween OnComplete failed: ") + e.what(), ref.get());
    } catch (...) {
        log::Error("tween OnComplete failed: unknown error", ref.get());
    }
}

void TweenSystem::Compact() {
    // Keeps the remaining records in the order they were started, which is also the order RunPhase
    // steps them.
    records_.erase(std::remove_if(records_.begin(), records_.end(), [](const Record& r) { return r.done; }),
                   records_.end());
}

namespace Tweens {
TweenSystem& Of(World& world) { return world.Service<TweenSystem>(); }

TweenHandle ScaleTo(SceneObject& object, float target, float duration, Ease ease, std::function<void()> onComplete) {
    return Of(object.GetWorld()).ScaleTo(object, target, duration, ease, std::move(onComplete));
}

TweenHandle ValueTo(SceneObject& owner, float from, float to, float duration, Ease ease,
                    std::function<void(float)> apply, std::function<void()> onComplete) {
    return Of(owner.GetWorld()).ValueTo(owner, from, to, duration, ease, std::move(apply), std::move(onComplete));
}
}  // namespace Tweens

}  // namespace host
