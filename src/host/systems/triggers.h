// Trigger detection: finds box volumes (host/systems/collider.h) that began to overlap
// since the last trigger phase and tells both sides. Rule for callers: a
// contact starts when two volumes that take part (component enabled, object
// active in hierarchy and not queued for destruction, non-zero world size),
// at least one of them a trigger, on different objects, begin to overlap;
// every created, enabled component of each side's object then gets
// OnTriggerEnter with the other volume, once per contact. A volume that is
// deactivated, disabled, shrunk to nothing or destroyed ends its contacts, so
// when it takes part again (a pooled piece put back, even at the same place
// within the same frame) or leaves and re-enters, that is a new contact.
// There is no exit notification.
//
//   struct Piece : host::Component {
//       void OnTriggerEnter(host::BoxCollider& other) override {
//           if (other.Object().Name() == "Limit") Object().Parent()->SetActive(false);
//       }
//   };
//   base->AddComponent<host::BoxCollider>()->size = {0.3f, 0.14f, 1.2f};
//   base->AddComponent<Piece>();
//   world.Triggers().Queue(a, b);  // tests and front ends: delivered in the next trigger phase
//
// Overlap: the world volumes are oriented boxes; two boxes whose rotations
// keep them aligned with the world axes overlap when their bounds do, others
// are settled by a separating-axis test. Boxes that only touch do not overlap.
//
// Order (replays depend on it): every volume gets a sequence number when it
// starts taking part (its enable hook), counting up per world. New contacts
// are delivered sorted by the pair (earlier number, later number); within a
// contact the earlier volume's object hears first, each object's components
// in their order. Contacts queued with Queue follow, in queue order, the
// first volume's side first. A contact whose volume an earlier delivery of
// the same phase disabled, deactivated or destroyed is dropped.
//
// Costs per frame: parked (inactive) and disabled volumes cost nothing; each
// taking part costs its world box and a place in a list kept sorted along x
// (insertion sort from the last frame's order, so coherent motion costs
// O(n); falls back to an O(n log n) sort when much has moved); the sweep
// then tests only the pairs whose x ranges overlap: O(n + pairs) on a belt.
// Volumes that all share one x range (a column along y) cost O(n^2). The
// working lists grow when the volume list does (a volume joining), to as many
// entries, so a frame allocates only when it finds more pairs than there are
// volumes; once the volume list has reached its size (pieces pooled) nothing
// allocates. A volume's box comes from its path: its object and that
// object's parent, each with the shift its kept pose (SceneObject::KeptPose)
// adds, and the ancestor above them (a piece's carrier); while neither link's
// local transform changed and the ancestor did not turn, the volume costs a
// few stamp checks and its boxes are the shifts added to the ancestor's kept
// position (the kept poses' own additions, so the boxes are bit for bit those
// of the poses), made for all volumes at once in arrays per axis; the poses
// between are not refreshed. Anything else on the path remakes it from the
// object's kept pose. On a belt (bench/host) a frame with 960 volumes takes
// about 15 us, a fortieth of testing every pair.
// Main thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/core/world.h"
#include "host/systems/collider.h"

namespace host {

class TriggerSystem final : public FrameSystem {
public:
    // Detects, then delivers the new contacts and the queued ones.
    void RunPhase(World& world) override;

    // Delivered in the next trigger phase when both volumes still take part
    // (overlapping or not, trigger or not).
    void Queue(BoxCollider* a, BoxCollider* b);
    // Off: no detection; queued contacts are still delivered.
    void SetDetection(bool on) { detect_ = on; }
    bool Detection() const { return detect_; }

    // Volumes taking part in detection (enabled and active).
    std::size_t VolumeCount() const { return volumes_.size() - removed_; }
    // Pairs found overlapping in the last trigger phase.
    std::size_t OverlapCount() const { return touching_.size(); }

    // From the volumes' own enable and disable hooks.
    void Add(BoxCollider* c);
    void Remove(BoxCollider* c);

private:
    struct Volume {
        BoxCollider* c;  // null once removed
        std::uint64_t seq;
    };
    // What a volume's box was last made from (its object's turn stamp: the
    // world rotation and scale; its own center and size, bit for bit) and
    // the path its position comes from: the volume's object and up to one
    // parent (the links), each with its local stamp, and the ancestor above
    // them (the anchor, the carrier of a piece) with its turn stamp. What
    // came of it is kept in lanes (below): the turned, scaled center, the
    // extent, and each link's kept shift (its position before its parent's
    // is added). While no link's local transform changed and the anchor did
    // not turn, the object's world position is the shifts added to the
    // anchor's position in the order its kept pose adds them, so the volume
    // is placed without refreshing the poses between (one pose per carrier
    // instead of a parent walk per volume).
    struct Shape {
        std::uint64_t turn = 0;
        Vec3 center, size;
        bool made = false;
        bool solid;  // every half size above zero and the extent finite
        // Only when made. Always two links: a shorter path repeats the
        // object as its second link and pads its shifts with -0, which adds
        // nothing (x + -0 is x, bit for bit, zeros and NaN included).
        const SceneObject* link[2];
        std::uint64_t linkStamp[2];
        const SceneObject* anchor;
        std::uint64_t anchorTurn;
    };
    // Three floats per volume as three arrays parallel to volumes_, so the
    // box arithmetic of all volumes runs as one loop over plain arrays.
    struct Lanes {
        std::vector<float> x, y, z;
        void Resize(std::size_t n) {
            x.resize(n);
            y.resize(n);
            z.resize(n);
        }
        void Reserve(std::size_t n) {
            x.reserve(n);
            y.reserve(n);
            z.reserve(n);
        }
        void Set(std::size_t i, Vec3 v) {
            x[i] = v.x;
            y[i] = v.y;
            z[i] = v.z;
        }
        void Move(std::size_t from, std::size_t to) {
            x[to] = x[from];
            y[to] = y[from];
            z[to] = z[from];
        }
    };
    // A place in the order along x, with its volume's lo.x beside it.
    struct SortKey {
        float lo;
        std::uint32_t volume;
    };
    struct PairKey {
        std::uint64_t a, b;  // sequence numbers, a < b
        friend bool operator<(const PairKey& x, const PairKey& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
        friend bool operator==(const PairKey& x, const PairKey& y) { return x.a == y.a && x.b == y.b; }
    };
    struct Found {
        PairKey key;
        std::uint32_t a, b;  // volume indices, a the earlier
    };
    using RefPair = std::pair<Ref<BoxCollider>, Ref<BoxCollider>>;

    // Grows the working lists with the volume list's capacity.
    void ReserveLists();
    void Place();
    // Where Gather writes: anchorAt_ and trigger_.
    struct GatherOut {
        float *x, *y, *z;
        std::uint8_t* trigger;
    };
    // A volume's part of the placement that reads its collider and path:
    // the anchor's position (NaN when the volume does not take part, so its
    // box comes out not finite) and whether it is a trigger.
    void Gather(const BoxCollider* c, std::size_t w, const GatherOut& out);
    // Gather's part when the path or the volume changed: the object's kept
    // pose, the shape when what it is made from changed, and the path again.
    // Returns the anchor's position.
    [[gnu::noinline]] Vec3 Reshape(std::size_t w, const BoxCollider* c);
    // The boxes of volumes [0, n) from the lanes, in one loop.
    void Bounds(std::size_t n);
    // Volume `from`'s kept state to place `to` (compaction).
    void MoveVolume(std::size_t from, std::size_t to);
    void ResizeVolumes(std::size_t n);
    // A placed volume's world box, from its object's kept pose.
    OrientedBox BoxOf(std::uint32_t volume) const;
    void SortAlongX();
    void Sweep();
    void FindEntered();
    void Deliver(World& world, BoxCollider* a, BoxCollider* b);

    std::vector<Volume> volumes_;  // in sequence order
    std::size_t removed_ = 0;      // removed entries still in volumes_
    std::uint64_t nextSeq_ = 1;
    std::vector<Shape> shapes_;  // parallel to volumes_
    // Kept while the path holds: the turned, scaled center (box center =
    // offset + position), the half size of the enclosing axis-aligned box,
    // the links' shifts.
    Lanes offset_, extent_, shift0_, shift1_;
    // This phase: the anchors' positions, the box centers and bounds; lo_.x
    // is +infinity for a volume that does not take part.
    Lanes anchorAt_, center_, lo_, hi_;
    std::vector<const SceneObject*> object_;  // each volume's object (from Reshape)
    std::vector<std::uint8_t> trigger_;       // this phase's isTrigger
    std::vector<std::uint8_t> aligned_;       // the box lies along the world axes (from Reshape)
    std::vector<SortKey> order_;              // volumes_ by lo.x
    std::vector<std::uint32_t> remap_;        // old index -> new index while compacting
    std::size_t ordered_ = 0;                 // volumes_[0, ordered_) are in order_
    std::vector<Found> found_;
    std::vector<PairKey> touching_, touchingScratch_;  // overlapping pairs, sorted
    std::vector<RefPair> entered_, queued_, queuedScratch_;
    std::size_t reserved_ = 0;  // volume capacity the working lists are reserved for
    bool detect_ = true;
};

}  // namespace host
