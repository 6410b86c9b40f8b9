// The conveyor's states on their own: what each Act writes and moves, the
// record taken at construction, and that neither changes itself.
#include <gtest/gtest.h>

#include "belt_hammer_fixture.h"
#include "gameplay/conveyor_states.h"

namespace {

using belt_test::BeltWorld;

class ConveyorStates : public ::testing::Test {
protected:
    ConveyorStates() : bw(0.02) {
        bw.BuildBelt();
        bw.world().Destroy(bw.world().Find("Conveyor")->GetComponent<gameplay::ConveyorControl>());
        bw.tw().Step();
    }
    BeltWorld bw;
};

TEST_F(ConveyorStates, CarryTheirStateIds) {
    gameplay::ConOnState on(&bw.ConAni(), &bw.Carrier(), 1);
    gameplay::ConOffState off(&bw.ConAni(), &bw.Carrier());
    EXPECT_EQ(on.ID(), fw::StateID::ConOnState);
    EXPECT_EQ(off.ID(), fw::StateID::ConOffState);
}

TEST_F(ConveyorStates, RunningRecordsTheControllersStateOnceAtConstruction) {
    gameplay::ConOnState on(&bw.ConAni(), &bw.Carrier(), 1);
    EXPECT_TRUE(on.AnimatorInfo.IsName("CSDStay"));
    // The animator moves on after construction, yet the record must keep the state it saw then;
    // acting does not refresh it.
    bw.ConAni().Play("CSDRun");
    bw.tw().Step();
    on.Act(nullptr);
    EXPECT_TRUE(on.AnimatorInfo.IsName("CSDStay"));
}

TEST_F(ConveyorStates, RunningActMovesTheCarrierBySpeedTimesFrameTime) {
    gameplay::ConOnState on(&bw.ConAni(), &bw.Carrier(), 2.5f);
    on.Act(nullptr);
    // One act moves 2.5 * 0.02 = 0.05 to the left. The state needs no machine for this, so it can
    // be called directly.
    EXPECT_NEAR(bw.Carrier().Position().x, -0.05f, 1e-7f);
    EXPECT_EQ(bw.ConAni().GetInteger("ConveyorInt"), 1);
    EXPECT_FLOAT_EQ(bw.ConAni().Speed(), 2.5f);
}

TEST_F(ConveyorStates, ReasonChangesNothing) {
    gameplay::ConOnState on(&bw.ConAni(), &bw.Carrier(), 2.5f);
    gameplay::ConOffState off(&bw.ConAni(), &bw.Carrier());
    on.Reason(nullptr);
    off.Reason(nullptr);
    EXPECT_EQ(bw.Carrier().Position(), host::Vec3::Zero());
    // Still the untouched value: an act would have written 1 or -1.
    EXPECT_EQ(bw.ConAni().GetInteger("ConveyorInt"), 0);
}

TEST_F(ConveyorStates, StoppedActSnapsTheCarrierBackToItsLocalOrigin) {
    bw.Carrier().SetLocalPosition({-1.25f, 0.5f, 0});
    gameplay::ConOffState off(&bw.ConAni(), &bw.Carrier());
    off.Act(nullptr);
    // The whole position is reset, including the height of 0.5, not only the axis the belt moves
    // along.
    EXPECT_EQ(bw.Carrier().LocalPosition(), host::Vec3::Zero());
    EXPECT_EQ(bw.ConAni().GetInteger("ConveyorInt"), -1);
}

TEST_F(ConveyorStates, StoppedActLeavesAnOffsetBelowTheVectorToleranceInPlace) {
    bw.Carrier().SetLocalPosition({1e-6f, 0, 0});  // squared 1e-12
    gameplay::ConOffState off(&bw.ConAni(), &bw.Carrier());
    off.Act(nullptr);
    EXPECT_EQ(bw.Carrier().LocalPosition(), host::Vec3(1e-6f, 0, 0));
}

TEST_F(ConveyorStates, AGoneCarrierOrControllerIsLeftOut) {
    gameplay::ConOnState on(nullptr, nullptr, 2);
    gameplay::ConOffState off(nullptr, nullptr);
    on.Act(nullptr);
    off.Act(nullptr);
    // Without an animator to read at construction, the record keeps its default value, which
    // matches no state name.
    EXPECT_FALSE(on.AnimatorInfo.IsName("CSDStay"));
}

}  // namespace
