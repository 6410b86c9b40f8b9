// The HUD's hints as the strategy players meet them on the real levels: the
// hand's "press and hold" until the first hold of a second, "let go!" when the
// first obstacle comes towards the hammer, and the word to hold for a player
// who only taps.
#include <gtest/gtest.h>

#include "autoplay/profiles.h"
#include "autoplay/run.h"
#include "host/core/scene.h"
#include "host/core/world.h"

namespace {

struct Seen {
    int holdHint = 0, letGo = 0, tapHint = 0;  // frames each was shown
    std::uint64_t lastHoldHint = 0;
};

Seen Watch(int level, const char* profile) {
    Seen seen;
    autoplay::AutoplayOptions o;
    o.seed = 2;
    o.levels = 1;
    o.maxRuns = 1;
    o.startLevel = level;
    o.stopAtDeadEnd = true;
    o.assets = JB_AUTOPLAY_ASSETS;
    o.player.profile = *autoplay::FindProfile(profile);
    o.frameHook = [&seen](host::World& w, std::uint64_t frame) {
        // Find sees active objects only: found is shown.
        if (w.Find("HoldHint") != nullptr) {
            ++seen.holdHint;
            seen.lastHoldHint = frame;
        }
        seen.letGo += w.Find("LetGoHint") != nullptr ? 1 : 0;
        seen.tapHint += w.Find("TapHint") != nullptr ? 1 : 0;
    };
    const autoplay::AutoplayResult r = autoplay::RunAutoplay(o);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.errorLines, 0u);
    return seen;
}

TEST(Coach, TheHandLeavesOnceThePlayerHoldsAndLetGoComesWithTheFirstObstacle) {
    const Seen s = Watch(10, "skilled");
    EXPECT_GT(s.holdHint, 0);
    // The skilled player holds from its first look: the hand is gone within a few seconds.
    EXPECT_LT(s.holdHint, 60 * 5);
    EXPECT_GT(s.letGo, 0) << "level 10 has obstacles from the start";
    EXPECT_EQ(s.tapHint, 0);
}

TEST(Coach, APlayerWhoOnlyTapsIsToldToHoldAndKeepsTheHand) {
    const Seen s = Watch(1, "tap only");
    EXPECT_GT(s.tapHint, 0);
    EXPECT_GT(s.holdHint, 60 * 30) << "the hand stays until a real hold";
    EXPECT_EQ(s.letGo, 0) << "level 1 has no obstacle";
}

}  // namespace
