// Box volumes in world space: oriented boxes from the object's pose, their
// enclosing bounds, and the oriented-box overlap test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/systems/collider.h"
#include "host/testing/test_world.h"

using host::OrientedBox;
using host::Quat;
using host::SceneObject;
using host::Vec3;
using host::testing::TestWorld;

namespace {

// Builds the box directly, without an object or collider. The axes are the turned unit vectors, so
// the rotation must be of unit length, and half holds half the edge lengths.
OrientedBox Box(Vec3 center, Quat rotation, Vec3 size) {
    OrientedBox b;
    b.center = center;
    b.axes[0] = rotation * Vec3{1, 0, 0};
    b.axes[1] = rotation * Vec3{0, 1, 0};
    b.axes[2] = rotation * Vec3{0, 0, 1};
    b.half = size * 0.5f;
    return b;
}

// A unit box turned about z reaches 0.5 * (cos 45 + sin 45) = 0.7071 along x and y. Its extent
// along z is untouched and stays 0.5.
TEST(BoxCollider, BoundsOfABoxTurned45DegreesEncloseItsCorners) {
    TestWorld tw;
    SceneObject* o = tw->CreateObject("Hammer");
    o->SetLocalEulerAngles({0, 0, 45});
    auto* box = o->AddComponent<host::BoxCollider>();
    EXPECT_NEAR(box->WorldMax().x, 0.70710678f, 1e-5f);
    EXPECT_NEAR(box->WorldMin().x, -0.70710678f, 1e-5f);
    EXPECT_NEAR(box->WorldMax().y, 0.70710678f, 1e-5f);
    EXPECT_NEAR(box->WorldMax().z, 0.5f, 1e-5f);
}

struct Pose {
    std::string name;
    Vec3 parentScale, parentAngles, childPosition, childAngles, childScale;
};

class WorldBounds : public ::testing::TestWithParam<Pose> {};

// Every corner of the turned, scaled, parented box lies inside the bounds,
// and each face of the bounds is reached by a corner (they are tight).
TEST_P(WorldBounds, EncloseEveryCornerTightly) {
    const Pose& p = GetParam();
    TestWorld tw;
    SceneObject* parent = tw->CreateObject("ConveyorEnity");
    parent->SetLocalScale(p.parentScale);
    parent->SetLocalEulerAngles(p.parentAngles);
    parent->SetPosition({3, -1, 2});
    SceneObject* child = tw->CreateObject("apple_base", parent);
    child->SetLocalPosition(p.childPosition);
    child->SetLocalEulerAngles(p.childAngles);
    child->SetLocalScale(p.childScale);
    auto* box = child->AddComponent<host::BoxCollider>();
    box->SetCenter({-0.36f, 0.07f, 0.2f});
    box->SetSize({0.3f, 0.14f, 1.2f});
    const Vec3 lo = box->WorldMin(), hi = box->WorldMax();
    constexpr float kTol = 1e-4f;
    // Started at the opposite ends, so that the first corner already pulls them in. After the loop
    // they hold the outermost corner coordinates, which must match the bounds; bounds that are
    // merely large enough would fail here.
    Vec3 reachLo = hi, reachHi = lo;
    for (int k = 0; k < 8; ++k) {
        // Each bit of k picks the side on one axis, so 0 to 7 covers all eight corners. For k = 5,
        // binary 101, the corner is (0.5, -0.5, 0.5) in units of the box size.
        const Vec3 d{(k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f};
        const Vec3 c = child->TransformPoint(box->center + host::Scale(box->size, d));
        EXPECT_GE(c.x, lo.x - kTol);
        EXPECT_GE(c.y, lo.y - kTol);
        EXPECT_GE(c.z, lo.z - kTol);
        EXPECT_LE(c.x, hi.x + kTol);
        EXPECT_LE(c.y, hi.y + kTol);
        EXPECT_LE(c.z, hi.z + kTol);
        reachLo = {std::min(reachLo.x, c.x), std::min(reachLo.y, c.y), std::min(reachLo.z, c.z)};
        reachHi = {std::max(reachHi.x, c.x), std::max(reachHi.y, c.y), std::max(reachHi.z, c.z)};
    }
    EXPECT_NEAR(reachLo.x, lo.x, kTol);
    EXPECT_NEAR(reachLo.y, lo.y, kTol);
    EXPECT_NEAR(reachLo.z, lo.z, kTol);
    EXPECT_NEAR(reachHi.x, hi.x, kTol);
    EXPECT_NEAR(reachHi.y, hi.y, kTol);
    EXPECT_NEAR(reachHi.z, hi.z, kTol);
}

// The poses go from plain to combined, among them an uneven parent scale over a turned child and
// negative scales. With a mirrored axis the low and high sides swap, so bounds that used signed
// extents would come out inside out. The names become test names and may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Poses, WorldBounds,
    ::testing::Values(Pose{"Plain", {1, 1, 1}, {}, {}, {}, {1, 1, 1}},
                      Pose{"Turned45", {1, 1, 1}, {}, {1, 0, 0}, {0, 0, 45}, {1, 1, 1}},
                      Pose{"ScaledParentTurnedChild", {2, 0.5f, 1}, {}, {1, 2, 0}, {0, 0, 30}, {1, 3, 1}},
                      Pose{"TurnedParentScaledChild", {1, 1, 1}, {10, 20, 30}, {1, 2, 0}, {0, 0, 0}, {2, 1, 0.5f}},
                      Pose{"BothTurnedMirrored", {-1, 2, 1}, {0, 90, 0}, {0.5f, 0, 1}, {45, 0, 15}, {1, -1, 2}}),
    [](const ::testing::TestParamInfo<Pose>& info) { return info.param.name; });

// The comparison is exact, without tolerance: WorldBox and TransformPoint must round alike,
// whatever the depth of the hierarchy. The uneven offsets, angles and scales at each level let a
// different order of operations show up in the last bits.
TEST(BoxCollider, WorldBoxCenterIsTheObjectsTransformOfTheBoxCenter) {
    for (const int depth : {1, 3, 20}) {  // 20: deeper than the one-walk path
        TestWorld tw;
        SceneObject* o = nullptr;
        for (int i = 0; i < depth; ++i) {
            o = tw->CreateObject("n", o);
            o->SetLocalPosition({0.25f * static_cast<float>(i), 1, -0.5f});
            o->SetLocalEulerAngles({3.f * static_cast<float>(i), 5, 7});
            o->SetLocalScale({1.01f, 0.99f, 1});
        }
        auto* box = o->AddComponent<host::BoxCollider>();
        box->SetCenter({0.3f, -0.2f, 0.1f});
        const Vec3 want = o->TransformPoint(box->center);
        const Vec3 got = box->WorldBox().center;
        EXPECT_EQ(got.x, want.x) << "depth " << depth;
        EXPECT_EQ(got.y, want.y) << "depth " << depth;
        EXPECT_EQ(got.z, want.z) << "depth " << depth;
    }
}

// Angles such as 90 degrees can leave small rounding residues in the axes, which must still count
// as aligned. The tolerance has to stay below a turn of half a degree, whose sine is about 0.009.
TEST(OrientedBox, AlignedWhenTurnedByWholeQuarterTurnsOnly) {
    EXPECT_TRUE(Box({}, Quat::Identity(), {1, 1, 1}).AxisAligned());
    EXPECT_TRUE(Box({}, Quat::Euler({0, 0, 90}), {1, 1, 1}).AxisAligned());
    EXPECT_TRUE(Box({}, Quat::Euler({90, 180, 0}), {1, 1, 1}).AxisAligned());
    EXPECT_FALSE(Box({}, Quat::Euler({0, 0, 30}), {1, 1, 1}).AxisAligned());
    EXPECT_FALSE(Box({}, Quat::Euler({0, 0.5f, 0}), {1, 1, 1}).AxisAligned());
}

struct OverlapCase {
    std::string name;
    OrientedBox a, b;
    bool overlap;
};

class Overlaps : public ::testing::TestWithParam<OverlapCase> {};

// Swapping the boxes changes whose axes are tested first and the sign of the distance between
// them, and neither may alter the answer.
TEST_P(Overlaps, AgreeWithTheBoxesGeometry) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(host::Overlap(c.a, c.b), c.overlap);
    EXPECT_EQ(host::Overlap(c.b, c.a), c.overlap) << "the test is symmetric";
}

// Two crossing edges: a turned about z, b about x, b above a by 1.414 + gap
// along y, the whole pair then turned together, so that only an edge-edge
// axis separates them and their bounds overlap.
OverlapCase CrossedEdges(std::string name, float gap, bool overlap) {
    // Applied to both rotations and to the offset, so the boxes keep their relative pose. The
    // 1.41421356 is twice 0.70710678, the reach of each turned box along y; a gap of 0.05
    // therefore leaves them apart and -0.05 makes them intersect.
    const Quat common = Quat::Euler({20, 30, 40});
    const OrientedBox a = Box({}, common * Quat::Euler({0, 0, 45}), {1, 1, 1});
    const OrientedBox b = Box(common * Vec3{0, 1.41421356f + gap, 0}, common * Quat::Euler({45, 0, 0}), {1, 1, 1});
    return {std::move(name), a, b, overlap};
}

// Touching faces count as no overlap. The turned unit box covers |x| + |y| up to 0.7071: the near
// corner at (0.65, 0.15) sums to 0.8 and misses, although the bounds overlap, while (0.55, 0.05)
// sums to 0.6 and is inside. In the tip case the face lies at x = 0.7, just short of 0.7071.
INSTANTIATE_TEST_SUITE_P(
    Cases, Overlaps,
    ::testing::Values(OverlapCase{"Same", Box({}, {}, {1, 1, 1}), Box({}, {}, {1, 1, 1}), true},
                      OverlapCase{"ApartOnX", Box({}, {}, {1, 1, 1}), Box({1.5f, 0, 0}, {}, {1, 1, 1}), false},
                      OverlapCase{"FacesTouchOnly", Box({}, {}, {1, 1, 1}), Box({1, 0, 0}, {}, {1, 1, 1}), false},
                      OverlapCase{"OneInsideTheOther", Box({}, {}, {4, 4, 4}),
                                  Box({0.5f, 0, 0}, Quat::Euler({10, 20, 30}), {0.1f, 0.1f, 0.1f}), true},
                      // a diamond (unit box turned 45 degrees) and a box beside its corner
                      OverlapCase{"DiamondCornerMisses", Box({}, Quat::Euler({0, 0, 45}), {1, 1, 1}),
                                  Box({1.15f, 0.65f, 0}, {}, {1, 1, 1}), false},
                      OverlapCase{"DiamondCornerReaches", Box({}, Quat::Euler({0, 0, 45}), {1, 1, 1}),
                                  Box({1.05f, 0.55f, 0}, {}, {1, 1, 1}), true},
                      OverlapCase{"DiamondTipIntoAFace", Box({}, Quat::Euler({0, 0, 45}), {1, 1, 1}),
                                  Box({1.2f, 0, 0}, {}, {1, 1, 1}), true},
                      CrossedEdges("CrossedEdgesApart", 0.05f, false), CrossedEdges("CrossedEdgesCutIn", -0.05f, true)),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return info.param.name; });

TEST(OrientedBox, CrossedEdgesApartHaveOverlappingBounds) {
    // The case above is only meaningful if the bounds cannot tell it.
    const OverlapCase c = CrossedEdges("x", 0.05f, false);
    // Extent gives the half size of the enclosing bounds on each world axis. Bounds overlap when
    // the centre distance is below the sum of both on all three axes, so a test that looked at
    // bounds alone would wrongly report a hit.
    const Vec3 ea = c.a.Extent(), eb = c.b.Extent();
    const Vec3 d = c.b.center - c.a.center;
    EXPECT_LT(std::fabs(d.x), ea.x + eb.x);
    EXPECT_LT(std::fabs(d.y), ea.y + eb.y);
    EXPECT_LT(std::fabs(d.z), ea.z + eb.z);
}

}  // namespace
