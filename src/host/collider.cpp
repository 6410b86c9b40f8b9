// Box collider settings and world bounds.
#include "host/collider.h"

#include <algorithm>

#include "host/scene.h"
#include "host/template.h"

namespace host {

// Reads the box from settings, passing the present values as defaults, and derives its world
// bounds from two opposite corners taken through the object's transform.
void BoxCollider::Configure(Settings& s) {
    center = s.Vector3("center", center);
    size = s.Vector3("size", size);
    isTrigger = s.Bool("isTrigger", isTrigger);
}

Vec3 BoxCollider::WorldMin() const {
    const Vec3 a = Object().TransformPoint(center - size * 0.5f);
    const Vec3 b = Object().TransformPoint(center + size * 0.5f);
    // A negative size or scale swaps the corners on its axis, so each axis picks its own smaller
    // value.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vec3 BoxCollider::WorldMax() const {
    const Vec3 a = Object().TransformPoint(center - size * 0.5f);
    const Vec3 b = Object().TransformPoint(center + size * 0.5f);
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

}  // namespace host
