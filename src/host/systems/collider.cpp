// Box collider settings, world boxes and the oriented-box overlap test.
#include "host/systems/collider.h"

#include <cmath>

#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/io/template.h"
#include "host/systems/triggers.h"

namespace host {

namespace {
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float At(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Entries closer than this to 0 or to 1 count as exact when deciding that
// a rotation keeps the box aligned with the world axes.
constexpr float kAlignedTolerance = 1e-6f;
// Added to the rotation terms of the edge-axis tests: when two edges are
// (nearly) parallel their cross product vanishes and the test along it says
// nothing; the padding keeps rounding from reporting a false separation.
constexpr float kParallelPadding = 1e-6f;
}  // namespace

Vec3 OrientedBox::Extent() const {
    const Vec3 a0 = Abs(axes[0]) * half.x, a1 = Abs(axes[1]) * half.y, a2 = Abs(axes[2]) * half.z;
    return a0 + a1 + a2;
}

bool OrientedBox::AxisAligned() const {
    for (const Vec3& a : axes) {
        for (int i = 0; i < 3; ++i) {
            const float v = std::fabs(At(a, i));
            if (v > kAlignedTolerance && v < 1 - kAlignedTolerance) return false;
        }
    }
    return true;
}

bool Overlap(const OrientedBox& a, const OrientedBox& b) {
    // r[i][j]: b's axis j in a's frame; t: b's center in a's frame. The face
    // tests use |r| as it is (faces that meet do not overlap); the edge tests
    // use the padded pr.
    float r[3][3], ar[3][3], pr[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axes[i], b.axes[j]);
            ar[i][j] = std::fabs(r[i][j]);
            pr[i][j] = ar[i][j] + kParallelPadding;
        }
    }
    const Vec3 d = b.center - a.center;
    const float t[3] = {Dot(d, a.axes[0]), Dot(d, a.axes[1]), Dot(d, a.axes[2])};
    const float ha[3] = {a.half.x, a.half.y, a.half.z};
    const float hb[3] = {b.half.x, b.half.y, b.half.z};

    for (int i = 0; i < 3; ++i) {  // a's face normals
        const float rb = hb[0] * ar[i][0] + hb[1] * ar[i][1] + hb[2] * ar[i][2];
        if (std::fabs(t[i]) >= ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {  // b's face normals
        const float ra = ha[0] * ar[0][j] + ha[1] * ar[1][j] + ha[2] * ar[2][j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) >= ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {  // a's edge i crossed with b's edge j
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ha[i1] * pr[i2][j] + ha[i2] * pr[i1][j];
            const float rb = hb[j1] * pr[i][j2] + hb[j2] * pr[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) >= ra + rb) return false;
        }
    }
    return true;
}

void BoxCollider::Configure(Settings& s) {
    SetCenter(s.Vector3("center", center_));
    SetSize(s.Vector3("size", size_));
    isTrigger = s.Bool("isTrigger", isTrigger);
}

// The object's transform scales a local point, turns it, then moves it (see
// SceneObject::TransformPoint), so the world volume is exactly an oriented box.
OrientedBox BoxCollider::WorldBox() const {
    // The world pose in one walk down the parent chain, with the same float
    // operations as SceneObject's Rotation, LossyScale and Position (which
    // walk the chain again at every level).
    constexpr int kMaxDepth = 16;
    const SceneObject* chain[kMaxDepth];
    int depth = 0;
    for (const SceneObject* o = &Object(); o != nullptr && depth <= kMaxDepth; o = o->Parent()) {
        if (depth < kMaxDepth) chain[depth] = o;
        ++depth;
    }
    Quat q;
    Vec3 s, p;
    if (depth > kMaxDepth) {
        q = Object().Rotation();
        s = Object().LossyScale();
        p = Object().Position();
    } else {
        q = chain[depth - 1]->LocalRotation();
        s = chain[depth - 1]->LocalScale();
        p = chain[depth - 1]->LocalPosition();
        for (int i = depth - 2; i >= 0; --i) {
            const SceneObject* o = chain[i];
            p = q * Scale(s, o->LocalPosition()) + p;
            q = q * o->LocalRotation();
            s = Scale(s, o->LocalScale());
        }
    }
    return BoxAt(q, s, p);
}

OrientedBox BoxCollider::BoxAt(const Quat& q, Vec3 s, Vec3 p) const {
    OrientedBox box;
    box.half = Abs(Scale(s, size_)) * 0.5f;
    if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1) {
        // Unturned (most volumes): the general sums below with their zero
        // terms left out. The axes keep their defaults.
        box.center = Scale(s, center_) + p;
        return box;
    }
    box.center = q * Scale(s, center_) + p;
    // The columns of q's rotation matrix (q * unit axis, in fewer operations).
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    box.axes[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
    box.axes[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
    box.axes[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
    return box;
}

Vec3 BoxCollider::WorldMin() const {
    const OrientedBox b = WorldBox();
    return b.center - b.Extent();
}

Vec3 BoxCollider::WorldMax() const {
    const OrientedBox b = WorldBox();
    return b.center + b.Extent();
}

BoxCollider::~BoxCollider() {
    if (triggerSlot_ != UINT32_MAX) GetWorld().Triggers().Remove(this);
}

void BoxCollider::OnEnable() { GetWorld().Triggers().Add(this); }

void BoxCollider::OnDisable() { GetWorld().Triggers().Remove(this); }

}  // namespace host
