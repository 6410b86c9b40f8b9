// Trigger detection: placement, sort-and-sweep along x, the difference with
// the last phase's overlapping pairs, and delivery.
#include "host/systems/triggers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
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
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
float FromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
// 1 for infinity and NaN, 0 for a finite value.
std::uint32_t NotFinite(float f) {
    constexpr std::uint32_t kExponent = 0x7f800000u;
    return (Bits(f) & kExponent) == kExponent ? 1u : 0u;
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
    shapes_.reserve(n);
    for (Lanes* l : {&offset_, &extent_, &shift0_, &shift1_, &anchorAt_, &center_, &lo_, &hi_}) l->Reserve(n);
    object_.reserve(n);
    trigger_.reserve(n);
    aligned_.reserve(n);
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

Vec3 TriggerSystem::Reshape(std::size_t w, const BoxCollider* c) {
    Shape& shape = shapes_[w];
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
        const Vec3 extent = unturned ? box.half : box.Extent();
        shape.turn = o.TurnStamp();
        shape.center = c->center;
        shape.size = c->size;
        offset_.Set(w, unturned ? scaled : pose.rotation * scaled);
        extent_.Set(w, extent);
        // A box flattened by a zero scale touches nothing.
        shape.solid = box.half.x > 0 && box.half.y > 0 && box.half.z > 0 && Finite(extent);
        shape.made = true;
        aligned_[w] = unturned || box.AxisAligned() ? 1 : 0;
        object_[w] = &o;
    }
    // The path: the object and its parent below the anchor, or the object
    // alone, or (a root) none; the kept poses were all refreshed just now,
    // and each is its shift plus its parent's position, so the anchor's
    // position with the shifts added gives the object's position bit for bit.
    constexpr float kNoShift = -0.0f;
    const SceneObject* parent = o.Parent();
    shape.link[0] = shape.link[1] = &o;
    shape.linkStamp[0] = shape.linkStamp[1] = o.LocalStamp();
    shift0_.Set(w, {kNoShift, kNoShift, kNoShift});
    shift1_.Set(w, {kNoShift, kNoShift, kNoShift});
    shape.anchor = &o;
    if (parent != nullptr) {
        shift0_.Set(w, o.keptShift_);
        shape.anchor = parent;
        if (parent->Parent() != nullptr) {
            shape.link[1] = parent;
            shape.linkStamp[1] = parent->LocalStamp();
            shift1_.Set(w, parent->keptShift_);
            shape.anchor = parent->Parent();
        }
    }
    shape.anchorTurn = shape.anchor->TurnStamp();
    return shape.anchor->KeptPose().position;
}

inline void TriggerSystem::Gather(const BoxCollider* c, std::size_t w, const GatherOut& out) {
    constexpr float kOut = std::numeric_limits<float>::quiet_NaN();
    // A volume without size (HasVolume) is left out as one whose box is
    // not solid: its box has a zero half size.
    if (!c->enabled_ || !c->objectLive_ || c->destroyPending_) {
        out.x[w] = out.y[w] = out.z[w] = kOut;
        return;
    }
    Shape& shape = shapes_[w];
    Vec3 at;
    // The path holds while no link's local transform changed (a link whose
    // stamp is unchanged still has the same parent, so the links are checked
    // from the object up and the next one is alive) and the anchor did not
    // turn.
    if (shape.made && SameBits(shape.center, c->center) && SameBits(shape.size, c->size) &&
        shape.link[0]->localStamp_ == shape.linkStamp[0] && shape.link[1]->localStamp_ == shape.linkStamp[1]) {
        const SceneObject::WorldPose& up = shape.anchor->KeptPose();
        at = shape.anchor->keptTurn_ == shape.anchorTurn ? up.position : Reshape(w, c);
    } else {
        at = Reshape(w, c);
    }
    if (!shape.solid) at = {kOut, kOut, kOut};
    out.x[w] = at.x;
    out.y[w] = at.y;
    out.z[w] = at.z;
    out.trigger[w] = c->isTrigger ? 1 : 0;
}

namespace {

// One axis of the boxes of n volumes: the center as BoxAt makes it (the
// turned, scaled center plus the position, the shifts added to the anchor's
// position as the kept poses add them) and the bounds, the center less and
// plus the extent. Plain arrays that do not overlap and no branch, so the
// compiler runs several volumes at once; the float operations per volume
// are the same as one at a time, so the boxes are too.
void BoxAxis(std::size_t n, const float* __restrict offset, const float* __restrict shift0,
             const float* __restrict shift1, const float* __restrict anchor, const float* __restrict extent,
             float* __restrict center, float* __restrict lo, float* __restrict hi) {
    for (std::size_t i = 0; i < n; ++i) {
        const float c = offset[i] + (shift0[i] + (shift1[i] + anchor[i]));
        center[i] = c;
        lo[i] = c - extent[i];
        hi[i] = c + extent[i];
    }
}

// A box whose center is not finite (a broken animation, or a volume left
// out) gets lo.x = +infinity rather than letting it poison the sort. Chosen
// by bit masks (all exponent bits set: not finite), as a float comparison or
// a branch would keep the loop from running several volumes at once.
void LeaveOutNotFinite(std::size_t n, const float* __restrict cx, const float* __restrict cy,
                       const float* __restrict cz, float* __restrict lo) {
    const std::uint32_t inf = Bits(std::numeric_limits<float>::infinity());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t out = NotFinite(cx[i]) | NotFinite(cy[i]) | NotFinite(cz[i]);
        const std::uint32_t keep = out - 1;  // all ones when finite, else 0
        lo[i] = FromBits((Bits(lo[i]) & keep) | (inf & ~keep));
    }
}

}  // namespace

void TriggerSystem::Bounds(std::size_t n) {
    BoxAxis(n, offset_.x.data(), shift0_.x.data(), shift1_.x.data(), anchorAt_.x.data(), extent_.x.data(),
            center_.x.data(), lo_.x.data(), hi_.x.data());
    BoxAxis(n, offset_.y.data(), shift0_.y.data(), shift1_.y.data(), anchorAt_.y.data(), extent_.y.data(),
            center_.y.data(), lo_.y.data(), hi_.y.data());
    BoxAxis(n, offset_.z.data(), shift0_.z.data(), shift1_.z.data(), anchorAt_.z.data(), extent_.z.data(),
            center_.z.data(), lo_.z.data(), hi_.z.data());
    LeaveOutNotFinite(n, center_.x.data(), center_.y.data(), center_.z.data(), lo_.x.data());
}

void TriggerSystem::MoveVolume(std::size_t from, std::size_t to) {
    shapes_[to] = shapes_[from];
    object_[to] = object_[from];
    aligned_[to] = aligned_[from];
    for (Lanes* l : {&offset_, &extent_, &shift0_, &shift1_}) l->Move(from, to);
}

void TriggerSystem::ResizeVolumes(std::size_t n) {
    shapes_.resize(n);  // volumes added since the last phase: nothing made yet
    for (Lanes* l : {&offset_, &extent_, &shift0_, &shift1_, &anchorAt_, &center_, &lo_, &hi_}) l->Resize(n);
    object_.resize(n);
    trigger_.resize(n);
    aligned_.resize(n);
}

// Drops removed volumes (a volume freed without its hooks, as in teardown,
// removes itself), keeping the sequence order, and places the others.
void TriggerSystem::Place() {
    const std::size_t n = volumes_.size();
    ResizeVolumes(n);
    // Held here, so Gather's stores (bytes among them) cannot make the
    // compiler fetch the arrays again for every volume.
    const GatherOut out{anchorAt_.x.data(), anchorAt_.y.data(), anchorAt_.z.data(), trigger_.data()};
    if (removed_ == 0) {
        // Nothing to drop (most frames): every volume stays where it is.
        for (std::size_t i = 0; i < n; ++i) Gather(volumes_[i].c, i, out);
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
                MoveVolume(i, w);
            }
            Gather(v.c, w, out);
            ++w;
        }
        if (w != n) {
            volumes_.resize(w);
            ResizeVolumes(w);
            std::size_t k = 0;
            for (const SortKey& key : order_) {
                if (key.volume < n && remap_[key.volume] != UINT32_MAX) order_[k++].volume = remap_[key.volume];
            }
            order_.resize(k);
        }
        removed_ = 0;
        ordered_ = stillOrdered;
    }
    Bounds(volumes_.size());
    // Volumes added since the last phase go to the end; the sort moves them.
    for (std::size_t i = ordered_; i < volumes_.size(); ++i) order_.push_back({0, static_cast<std::uint32_t>(i)});
    ordered_ = volumes_.size();
}

OrientedBox TriggerSystem::BoxOf(std::uint32_t volume) const {
    const BoxCollider* c = volumes_[volume].c;
    const SceneObject::WorldPose& pose = c->Object().KeptPose();
    return c->BoxAt(pose.rotation, pose.scale, pose.position);
}

// Insertion sort from the last frame's order, each key taking its volume's
// new lo.x as the pass reaches it: on a belt almost nothing changes place.
// When too much has moved, a full sort bounds the cost.
void TriggerSystem::SortAlongX() {
    const std::size_t n = order_.size();
    if (n == 0) return;
    const float* lx = lo_.x.data();
    SortKey* keys = order_.data();
    const std::size_t budget = 4 * n + 64;
    std::size_t moves = 0;
    keys[0].lo = lx[keys[0].volume];
    for (std::size_t i = 1; i < n; ++i) {
        SortKey v = keys[i];
        v.lo = lx[v.volume];
        if (!(keys[i - 1].lo > v.lo)) {  // in place already (nearly every volume)
            keys[i].lo = v.lo;
            continue;
        }
        std::size_t j = i;
        while (j > 0 && keys[j - 1].lo > v.lo) {
            keys[j] = keys[j - 1];
            --j;
        }
        keys[j] = v;
        moves += i - j;
        if (moves > budget) {
            for (std::size_t k = i + 1; k < n; ++k) keys[k].lo = lx[keys[k].volume];
            std::sort(order_.begin(), order_.end(), [](const SortKey& a, const SortKey& b) { return a.lo < b.lo; });
            return;
        }
    }
}

void TriggerSystem::Sweep() {
    found_.clear();
    const SortKey* keys = order_.data();
    const std::size_t n = order_.size();
    const std::uint8_t* trigger = trigger_.data();
    const SceneObject* const* object = object_.data();
    const float *ly = lo_.y.data(), *lz = lo_.z.data();
    const float *hx = hi_.x.data(), *hy = hi_.y.data(), *hz = hi_.z.data();
    for (std::size_t k = 0; k < n; ++k) {
        // The rest are left out too (+infinity sorts last).
        if (!(keys[k].lo < std::numeric_limits<float>::infinity())) break;
        const std::uint32_t ix = keys[k].volume;
        const float reach = hx[ix];
        for (std::size_t m = k + 1; m < n && keys[m].lo < reach; ++m) {  // sorted: no later box reaches back into x
            const std::uint32_t iy = keys[m].volume;
            if ((trigger[ix] | trigger[iy]) == 0) continue;
            if (object[ix] == object[iy]) continue;  // two boxes of one object
            if (hy[ix] <= ly[iy] || hy[iy] <= ly[ix] || hz[ix] <= lz[iy] || hz[iy] <= lz[ix]) continue;
            if (!(aligned_[ix] != 0 && aligned_[iy] != 0) && !Overlap(BoxOf(ix), BoxOf(iy))) continue;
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
