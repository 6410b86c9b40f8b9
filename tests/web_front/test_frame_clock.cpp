// The page's frame clock: whole steps out of the wall time, the speed, the
// per-frame cap with the rest dropped, and pause emptying the accumulator.
#include "web_front/frame_clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using web_front::FrameClock;

// Feeds wall times to the clock and checks how many whole steps each call hands back. Time too
// short for a step stays in the accumulator for later calls, while steps beyond the cap are
// counted as dropped. Each test builds its own clock, since the result depends on the calls
// before.
constexpr double kStep = 1.0 / 60.0;

TEST(FrameClock, OneFrameAtSixtyHertzRunsOneStepEveryTime) {
    FrameClock c(kStep, 1);
    int steps = 0;
    for (int i = 0; i < 600; ++i) {
        const int n = c.Advance(1.0 / 60.0);
        EXPECT_EQ(n, 1) << "frame " << i;
        steps += n;
    }
    EXPECT_EQ(steps, 600);
}

TEST(FrameClock, FastFramesRunAStepEveryOtherFrame) {
    FrameClock c(kStep, 1);
    int steps = 0;
    // Each frame is worth half a step, so 120 frames give 60.
    for (int i = 0; i < 120; ++i) steps += c.Advance(1.0 / 120.0);
    EXPECT_EQ(steps, 60);
}

TEST(FrameClock, TheSpeedMultipliesTheSteps) {
    FrameClock c(kStep, 4);
    EXPECT_EQ(c.Advance(1.0 / 60.0), 4);
    FrameClock slow(kStep, 0.5);
    int steps = 0;
    for (int i = 0; i < 60; ++i) steps += slow.Advance(1.0 / 60.0);
    EXPECT_EQ(steps, 30);
}

TEST(FrameClock, AStallRunsAtMostTheCapAndDropsTheRest) {
    FrameClock c(kStep, 1);
    EXPECT_EQ(c.StepCap(), 8);
    EXPECT_EQ(c.Advance(0.25), 8);  // 15 steps' worth
    // 0.25 s times 60 is 15 steps; the cap lets 8 run and 7 are dropped.
    EXPECT_EQ(c.DroppedSteps(), 7u);
    EXPECT_LT(c.Accumulated(), kStep) << "the rest is not caught up later";
    EXPECT_EQ(c.Advance(1.0 / 60.0), 1);
}

TEST(FrameClock, TheCapGrowsWithTheSpeed) {
    FrameClock c(kStep, 10);
    EXPECT_EQ(c.StepCap(), 20);
    EXPECT_EQ(c.Advance(0.1), 20);  // 60 steps' worth
    EXPECT_EQ(FrameClock(kStep, 64).StepCap(), 128);
    // The tested caps fit twice the speed with a floor of 8: 10 gives 20 and 64 gives 128, but 3.2
    // would give only 6.4.
    EXPECT_EQ(FrameClock(kStep, 3.2).StepCap(), 8);
}

TEST(FrameClock, WallTimeIsClampedAndNonFiniteTimeCountsNothing) {
    FrameClock c(kStep, 64);
    EXPECT_EQ(c.Advance(1000.0), c.StepCap()) << "a long stall counts as 0.25 s";
    FrameClock d(kStep, 1);
    EXPECT_EQ(d.Advance(-1.0), 0);
    EXPECT_EQ(d.Advance(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(d.Advance(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(d.Accumulated(), 0.0);
}

TEST(FrameClock, PausedRunsNothingAndEmptiesTheAccumulator) {
    FrameClock c(kStep, 1);
    // 0.01 s is less than a step of about 0.0167 s, so it is only stored.
    EXPECT_EQ(c.Advance(0.01), 0);
    EXPECT_GT(c.Accumulated(), 0.0);
    c.SetPaused(true);
    EXPECT_EQ(c.Accumulated(), 0.0);
    EXPECT_EQ(c.Advance(0.25), 0);
    EXPECT_EQ(c.Accumulated(), 0.0);
    c.SetPaused(false);
    // Had the 0.01 s from before the pause been kept, the total of 0.02 s would already give a
    // step here.
    EXPECT_EQ(c.Advance(0.01), 0) << "coming back does not rush";
    EXPECT_EQ(c.Advance(0.01), 1);
}

TEST(FrameClock, BadSettingsFallBackToSixtyHertzAtSpeedOne) {
    FrameClock c(0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(c.Advance(1.0 / 60.0), 1);
    // 8 is also the cap of a clock built with speed 1.
    EXPECT_EQ(c.StepCap(), 8);
}

}  // namespace
