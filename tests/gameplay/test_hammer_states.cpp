// The hammer's states on their own: the speed of a time factor in single
// precision, which GeaValue entry each state reads on entering, and how a
// missing entry fails.
#include <gtest/gtest.h>

#include "belt_hammer_fixture.h"
#include "gameplay/hammer_states.h"
#include "host/core/error.h"

namespace {

using belt_test::BeltWorld;

// The speed is 0.016 / factor / 0.016, so for 0.5 it is 0.032 / 0.016 = 2. The comparisons are
// exact on purpose: EXPECT_FLOAT_EQ tolerates a few units in the last place and would hide the
// rounding checked here.
TEST(HammerStates, TheSpeedOfAFactorIsComputedAsTwoSingleDivisions) {
    EXPECT_EQ(gameplay::HammerSpeedOf(0.5f), 2.0f);
    EXPECT_EQ(gameplay::HammerSpeedOf(0.2f), 5.0f);
    // 0.016 / 0.32 / 0.016 rounds one bit above 1 / 0.32 = 3.125.
    EXPECT_EQ(gameplay::HammerSpeedOf(0.32f), 0x1.900002p+1f);
    // Guards against simplifying the formula to 1 / factor, which gives a different last bit for
    // 0.32.
    EXPECT_NE(gameplay::HammerSpeedOf(0.32f), 1.0f / 0.32f);
}

TEST(HammerStates, CarryTheirStateIds) {
    EXPECT_EQ(gameplay::HamStayState(nullptr).ID(), fw::StateID::HamStayState);
    EXPECT_EQ(gameplay::HamDownState(nullptr).ID(), fw::StateID::HamDownState);
    EXPECT_EQ(gameplay::HamPauseState(nullptr).ID(), fw::StateID::HamPauseState);
    EXPECT_EQ(gameplay::HamUpState(nullptr).ID(), fw::StateID::HamUpState);
    EXPECT_EQ(gameplay::HamShakeUpState(nullptr).ID(), fw::StateID::HamShakeUpState);
}

// Four different values, so a state reading the wrong index is noticed. SetGearData has to run
// first, because the states take their factor from the data center when they are entered.
TEST(HammerStates, EnteringReadsFallDwellRiseAndRestFromGeaValueZeroToThree) {
    BeltWorld bw(1.0 / 60, R"([{"GearID": 1, "GearValue": "0.1,0.2,0.3,0.4", "GearChangeTime": "1,1"}])");
    bw.dc().SetGearData("1");
    gameplay::HamDownState down(nullptr);
    gameplay::HamPauseState pause(nullptr);
    gameplay::HamUpState up(nullptr);
    gameplay::HamStayState stay(nullptr);
    down.DoBeforeEntering();
    pause.DoBeforeEntering();
    up.DoBeforeEntering();
    stay.DoBeforeEntering();
    EXPECT_FLOAT_EQ(down.DownSpeed, 0.1f);
    EXPECT_FLOAT_EQ(pause.PauseSpeed, 0.2f);
    EXPECT_FLOAT_EQ(up.UpSpeed, 0.3f);
    EXPECT_FLOAT_EQ(stay.StaySpeed, 0.4f);
}

TEST(HammerStates, AShortGearRowRaisesWhenTheRestIsEntered) {
    BeltWorld bw(1.0 / 60, R"([{"GearID": 1, "GearValue": "1,1,1", "GearChangeTime": "1,1"}])");
    bw.dc().SetGearData("1");
    gameplay::HamStayState stay(nullptr);
    EXPECT_THROW(stay.DoBeforeEntering(), host::GameError);
    // The failed read leaves the factor at 0, for which no speed is written.
    EXPECT_EQ(stay.StaySpeed, 0);
}

// One factor is negative and the other zero, which covers both sides of the "greater than zero"
// condition.
TEST(HammerStates, ActWritesNoSpeedForAFactorOfZeroOrBelow) {
    BeltWorld bw(1.0 / 60, R"([{"GearID": 1, "GearValue": "-1,0,1,1", "GearChangeTime": "1,1"}])");
    bw.BuildHammer();
    bw.dc().SetGearData("1");
    gameplay::HamDownState down(&bw.HamAni());
    gameplay::HamPauseState pause(&bw.HamAni());
    down.DoBeforeEntering();
    pause.DoBeforeEntering();
    down.Act(nullptr);
    pause.Act(nullptr);
    // Still the 1 that the parameter held before; a division by -1 would have left -1 here.
    EXPECT_FLOAT_EQ(bw.HamAni().GetFloat("DownSpeed"), 1);
    EXPECT_FLOAT_EQ(bw.HamAni().GetFloat("PauseSpeed"), 1);
    // Skipping the speed does not skip the rest of Act: HammerInt is written all the same.
    EXPECT_EQ(bw.HamAni().GetInteger("HammerInt"), 1);
}

TEST(HammerStates, WithoutAControllerTheStatesDoNothing) {
    BeltWorld bw;
    gameplay::HamShakeUpState shake(nullptr);
    gameplay::HamUpState up(nullptr);
    shake.Reason(nullptr);
    up.Reason(nullptr);
    up.Act(nullptr);
    // Still -1, so no state information was taken from the absent animator.
    EXPECT_EQ(shake.AnimatorInfo.stateIndex, -1);
    EXPECT_TRUE(bw.tw().Errors().empty());
}

}  // namespace
