// Box volumes: a center and a size in the object's local frame, placed in the
// world by the object's position, rotation and scale (parents included) as an
// oriented box. Rule for callers: a volume takes part in trigger detection
// while its component is enabled and its object active in hierarchy; a volume
// of zero size (or zero world scale) touches nothing. Contacts themselves are
// found and delivered by host/systems/triggers.h.
//
//   auto* box = piece->AddComponent<host::BoxCollider>();
//   box->SetCenter({-0.36f, 0.07f, 0});
//   box->SetSize({0.3f, 0.14f, 1.2f});
//   box->isTrigger = true;  // the default; two solid boxes never make a contact
#pragma once

#include <cstdint>

#include "host/core/component.h"
#include "host/core/math.h"

namespace host {

// A box in world space: center, three unit axes (the object's local x, y and
// z turned by its world rotation) and the half size along each.
struct OrientedBox {
    Vec3 center;
    Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 half;  // never negative

    // Half size of the smallest axis-aligned box that encloses this one.
    Vec3 Extent() const;
    // The axes lie along the world axes (within float rounding): the
    // enclosing axis-aligned box is the box itself.
    bool AxisAligned() const;
};

// Separating-axis test of two oriented boxes (the three face normals of each
// and the nine edge cross products). Boxes that only touch do not overlap,
// as for axis-aligned boxes whose faces meet.
bool Overlap(const OrientedBox& a, const OrientedBox& b);

class BoxCollider : public Component {
public:
    // Read as fields; written through SetCenter and SetSize, which give the
    // volume a new shape stamp, so the trigger phase tells an unchanged box
    // by one compare instead of comparing both vectors every frame.
    const Vec3& center = center_;
    const Vec3& size = size_;
    void SetCenter(Vec3 c) {
        center_ = c;
        shapeStamp_ = NextShapeStamp();
    }
    void SetSize(Vec3 s) {
        size_ = s;
        shapeStamp_ = NextShapeStamp();
    }
    // Trigger volumes report contacts; a solid box reports one only with a
    // trigger volume.
    bool isTrigger = true;

    BoxCollider() = default;
    BoxCollider(const BoxCollider&) = delete;
    BoxCollider& operator=(const BoxCollider&) = delete;
    // Leaves trigger detection also when freed without its disable hook
    // (teardown, a failed build), so the detection never meets a freed volume.
    ~BoxCollider() override;

    // The volume in world space, from the object's present pose.
    OrientedBox WorldBox() const;
    // Axis-aligned world bounds enclosing the (rotated, scaled) volume.
    Vec3 WorldMin() const;
    Vec3 WorldMax() const;
    bool HasVolume() const { return size_.x != 0 && size_.y != 0 && size_.z != 0; }

protected:
    void Configure(Settings& s) override;
    // Enter and leave trigger detection with the component's own state.
    void OnEnable() final;
    void OnDisable() final;

private:
    friend class TriggerSystem;
    // The volume for its object's world rotation, scale and position.
    OrientedBox BoxAt(const Quat& q, Vec3 s, Vec3 p) const;

    // Unique across all volumes (a count shared by them), so a kept shape of
    // one volume never matches another that later takes its place.
    static std::uint64_t NextShapeStamp() { return ++shapeEpoch_; }
    static inline std::uint64_t shapeEpoch_ = 0;

    Vec3 center_;
    Vec3 size_ = Vec3::One();
    std::uint64_t shapeStamp_ = NextShapeStamp();  // changes with center_ or size_
    std::uint32_t triggerSlot_ = UINT32_MAX;       // place in the trigger system's volume list
};

}  // namespace host
