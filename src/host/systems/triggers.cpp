// Trigger detection: placement, sort-and-sweep along x, the difference with
// the last phase's overlapping pairs, and delivery.
#include "host/systems/triggers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/core/scene.h"

namespace host {

namespace {
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Unturned(const Quat& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1; }
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void TriggerSystem::Add(BoxCollider* c) {
    if (c->triggerSlot_ != UINT32_MAX) return;
    c->triggerSlot_ = static_cast<std::uint32_t>(volumes_.size());
    volumes_.push_back({c, nextSeq_++});
    if (volumes_.capacity() != reserved_) ReserveLists();
}

void TriggerSystem::ReserveLists() {
    const std::size_t n = volumes_.capacity();
    placed_.reserve(n);
    shapes_.reserve(n);
    order_.reserve(n);
    remap_.reserve(n);
    found_.reserve(n);
    touching_.reserve(n);
    touchingScratch_.reserve(n);
    entered_.reserve(n);
    reserved_ = n;
}

void TriggerSystem::Remove(BoxCollider* c) {
    const std::uint32_t slot = c->triggerSlot_;
    if (slot >= volumes_.size() || volumes_[slot].c != c) return;
    volumes_[slot].c = nullptr;
    c->triggerSlot_ = UINT32_MAX;
    ++removed_;
}

void TriggerSystem::Queue(BoxCollider* a, BoxCollider* b) {
    if (a == nullptr || b == nullptr || a == b) return;
    queued_.emplace_back(Ref<BoxCollider>(a), Ref<BoxCollider>(b));
}

void TriggerSystem::RunPhase(World& world) {
    if (detect_ && !volumes_.empty()) {
        Place();
        SortAlongX();
        Sweep();
        FindEntered();
        for (const RefPair& p : entered_) Deliver(world, p.first.get(), p.second.get());
        entered_.clear();
    }
    if (!queued_.empty()) {
        queuedScratch_.clear();
        std::swap(queuedScratch_, queued_);  // queued during delivery: next phase
        for (const RefPair& p : queuedScratch_) Deliver(world, p.first.get(), p.second.get());
        queuedScratch_.clear();
    }
}

Vec3 TriggerSystem::Reshape(Shape& shape, const BoxCollider* c) {
    const SceneObject& o = c->Object();
    const SceneObject::WorldPose& pose = o.KeptPose();
    if (!shape.made || shape.turn != o.TurnStamp() || !SameBits(shape.center, c->center) ||
        !SameBits(shape.size, c->size)) {
        const OrientedBox box = c->BoxAt(pose.rotation, pose.scale, pose.position);
        // An unturned box is its own bounds (Extent and AxisAligned
        // would only add zero terms and find the default axes).
        const bool unturned = Unturned(pose.rotation);
        // BoxAt's center before its last addition, the position.
        const Vec3 scaled = Scale(pose.scale, c->center);
        shape.turn = o.TurnStamp();
        shape.center = c->center;
        shape.size = c->size;
        shape.offset = unturned ? scaled : pose.rotation * scaled;
        shape.extent = unturned ? box.half : box.Extent();
        // A box flattened by a zero scale touches nothing.
        shape.solid = box.half.x > 0 && box.half.y > 0 && box.half.z > 0 && Finite(shape.extent);
        shape.aligned = unturned || box.AxisAligned();
        shape.made = true;
    }
    // The path: the object and its parent below the anchor, or the object
    // alone, or (a root) none; the kept poses were all refreshed just now.
    constexpr float kNoShift = -0.0f;
    const SceneObject* parent = o.Parent();
    shape.link[0] = shape.link[1] = &o;
    shape.linkStamp[0] = shape.linkStamp[1] = o.LocalStamp();
    shape.shift[0] = shape.shift[1] = {kNoShift, kNoShift, kNoShift};
    shape.anchor = &o;
    if (parent != nullptr) {
        shape.shift[0] = o.keptShift_;
        shape.anchor = parent;
        if (parent->Parent() != nullptr) {
            shape.link[1] = parent;
            shape.linkStamp[1] = parent->LocalStamp();
            shape.shift[1] = parent->keptShift_;
            shape.anchor = parent->Parent();
        }
    }
    shape.anchorTurn = shape.anchor->TurnStamp();
    return pose.position;
}

// One volume's placement in this phase (placed_[w] from the collider and
// its path; shapes_[w] remade when what it is made from changed).
inline void TriggerSystem::PlaceOne(const BoxCollider* c, std::size_t w) {
    Placed& p = placed_[w];
    p.valid = false;
    p.lo.x = std::numeric_limits<float>::infinity();
    // A volume without size (HasVolume) is left out as one whose box is
    // not solid: its box has a zero half size.
    if (!c->enabled_ || !c->objectLive_ || c->destroyPending_) return;
    Shape& shape = shapes_[w];
    Vec3 position;
    // The path holds while no link's local transform changed (a link whose
    // stamp is unchanged still has the same parent, so the links are checked
    // from the object up and the next one is alive) and the anchor did not
    // turn: the object's world position is then the shifts added to the
    // anchor's position in the order the kept poses add them.
    if (shape.made && SameBits(shape.center, c->center) && SameBits(shape.size, c->size) &&
        shape.link[0]->localStamp_ == shape.linkStamp[0] && shape.link[1]->localStamp_ == shape.linkStamp[1]) {
        const SceneObject::WorldPose& up = shape.anchor->KeptPose();
        if (shape.anchor->keptTurn_ == shape.anchorTurn) {
            position = shape.shift[0] + (shape.shift[1] + up.position);
        } else {
            position = Reshape(shape, c);
        }
    } else {
        position = Reshape(shape, c);
    }
    // As BoxAt: the turned, scaled center plus the position. A pose
    // that is not finite (a broken animation) is left out rather
    // than letting it poison the sort.
    const Vec3 center = shape.offset + position;
    if (shape.solid && Finite(center)) {
        p.lo = center - shape.extent;
        p.hi = center + shape.extent;
        p.object = &c->Object();
        p.valid = true;
        p.aligned = shape.aligned;
        p.trigger = c->isTrigger;
    }
}

// Drops removed volumes (a volume freed without its hooks, as in teardown,
// removes itself), keeping the sequence order, and places the others.
void TriggerSystem::Place() {
    const std::size_t n = volumes_.size();
    placed_.resize(n);
    shapes_.resize(n);  // volumes added since the last phase: nothing made yet
    if (removed_ == 0) {
        // Nothing to drop (most frames): every volume stays where it is.
        for (std::size_t i = 0; i < n; ++i) PlaceOne(volumes_[i].c, i);
    } else {
        remap_.resize(n);
        std::size_t w = 0, stillOrdered = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Volume v = volumes_[i];
            if (v.c == nullptr) {
                remap_[i] = UINT32_MAX;
                continue;
            }
            if (i < ordered_) ++stillOrdered;
            remap_[i] = static_cast<std::uint32_t>(w);
            if (w != i) {  // compacting; otherwise both are as they were
                v.c->triggerSlot_ = static_cast<std::uint32_t>(w);
                volumes_[w] = v;
                shapes_[w] = shapes_[i];
            }
            PlaceOne(v.c, w);
            ++w;
        }
        if (w != n) {
            volumes_.resize(w);
            placed_.resize(w);
            shapes_.resize(w);
            std::size_t k = 0;
            for (const SortKey& key : order_) {
                if (key.volume < n && remap_[key.volume] != UINT32_MAX) order_[k++].volume = remap_[key.volume];
            }
            order_.resize(k);
        }
        removed_ = 0;
        ordered_ = stillOrdered;
    }
    // Volumes added since the last phase go to the end; the sort moves them.
    for (std::size_t i = ordered_; i < volumes_.size(); ++i) order_.push_back({0, static_cast<std::uint32_t>(i)});
    ordered_ = volumes_.size();
    for (SortKey& key : order_) key.lo = placed_[key.volume].lo.x;
}

OrientedBox TriggerSystem::BoxOf(std::uint32_t volume) const {
    const BoxCollider* c = volumes_[volume].c;
    const SceneObject::WorldPose& pose = c->Object().KeptPose();
    return c->BoxAt(pose.rotation, pose.scale, pose.position);
}

// Insertion sort from the last frame's order: on a belt almost nothing
// changes place. When too much has moved, a full sort bounds the cost.
void TriggerSystem::SortAlongX() {
    const std::size_t n = order_.size();
    const std::size_t budget = 4 * n + 64;
    std::size_t moves = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const SortKey v = order_[i];
        if (!(order_[i - 1].lo > v.lo)) continue;  // in place already (nearly every volume)
        std::size_t j = i;
        while (j > 0 && order_[j - 1].lo > v.lo) {
            order_[j] = order_[j - 1];
            --j;
        }
        order_[j] = v;
        moves += i - j;
        if (moves > budget) {
            std::sort(order_.begin(), order_.end(), [](const SortKey& a, const SortKey& b) { return a.lo < b.lo; });
            return;
        }
    }
}

void TriggerSystem::Sweep() {
    found_.clear();
    const std::size_t n = order_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t ix = order_[k].volume;
        const Placed& x = placed_[ix];
        if (!x.valid) break;  // the rest are left out too (+infinity sorts last)
        for (std::size_t m = k + 1; m < n; ++m) {
            if (!(order_[m].lo < x.hi.x)) break;  // sorted: no later box reaches back into x
            const std::uint32_t iy = order_[m].volume;
            const Placed& y = placed_[iy];
            if (!x.trigger && !y.trigger) continue;
            if (x.object == y.object) continue;  // two boxes of one object
            if (x.hi.y <= y.lo.y || y.hi.y <= x.lo.y || x.hi.z <= y.lo.z || y.hi.z <= x.lo.z) continue;
            if (!(x.aligned && y.aligned) && !Overlap(BoxOf(ix), BoxOf(iy))) continue;
            const std::uint64_t sx = volumes_[ix].seq, sy = volumes_[iy].seq;
            found_.push_back(sx < sy ? Found{{sx, sy}, ix, iy} : Found{{sy, sx}, iy, ix});
        }
    }
}

// Pairs overlapping now but not in the last phase have begun to touch.
void TriggerSystem::FindEntered() {
    std::sort(found_.begin(), found_.end(), [](const Found& x, const Found& y) { return x.key < y.key; });
    entered_.clear();
    touchingScratch_.clear();
    std::size_t before = 0;
    for (const Found& f : found_) {
        while (before < touching_.size() && touching_[before] < f.key) ++before;
        if (before == touching_.size() || !(touching_[before] == f.key)) {
            entered_.emplace_back(Ref<BoxCollider>(volumes_[f.a].c), Ref<BoxCollider>(volumes_[f.b].c));
        }
        touchingScratch_.push_back(f.key);
    }
    std::swap(touching_, touchingScratch_);
}

void TriggerSystem::Deliver(World& world, BoxCollider* a, BoxCollider* b) {
    const Ref<BoxCollider> ra(a), rb(b);
    for (int side = 0; side < 2; ++side) {
        BoxCollider* self = (side == 0 ? ra : rb).get();
        BoxCollider* other = (side == 0 ? rb : ra).get();
        if (self == nullptr || other == nullptr) return;
        // Both still take part: an earlier hook may have parked either.
        if (!self->enabled_ || !self->objectLive_ || self->destroyPending_) return;
        if (!other->enabled_ || !other->objectLive_ || other->destroyPending_) return;
        SceneObject* o = &self->Object();
        const ObjectRef ref(o);
        const auto& components = o->Components();
        for (std::size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (!c->created_ || !c->enabled_ || c->destroyPending_) continue;
            world.Invoke(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*other); });
            if (!ref || !ra || !rb) break;
        }
    }
}

}  // namespace host
