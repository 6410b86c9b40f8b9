// Box trigger volumes: a center and a size in the object's local frame.
// Contacts start when two active, enabled volumes begin to overlap; both
// sides' components then get OnTriggerEnter with the other volume. A box of
// zero size touches nothing. (Overlap detection runs as a trigger-phase
// system; tests and front ends may also queue contacts on the world.)
#pragma once

#include "host/component.h"
#include "host/math.h"

namespace host {

class BoxCollider : public Component {
public:
    Vec3 center;
    Vec3 size = Vec3::One();
    bool isTrigger = true;

    // Axis-aligned world bounds (rotation ignored; the belt does not rotate).
    Vec3 WorldMin() const;
    Vec3 WorldMax() const;
    bool HasVolume() const { return size.x != 0 && size.y != 0 && size.z != 0; }

protected:
    void Configure(Settings& s) override;
};

}  // namespace host
