// The autoplay over many seeds: every seed from 1 to 50 wins every shipped
// level, and no run repeats a tap the game refused (a run that kept tapping
// a purchase it could not pay sends thousands of events, and never ends).
// Under the address sanitizer, one seed over the first eleven levels: the
// one whose run once tapped a refused unlock after the ninth win.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "autoplay/run.h"

#if defined(__SANITIZE_ADDRESS__)
#define JB_SEEDS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JB_SEEDS_SANITIZED 1
#endif
#endif

namespace {

#ifdef JB_SEEDS_SANITIZED
constexpr int kLevels = 11;
#else
constexpr int kLevels = 0;  // every shipped level
#endif
// Seed 1 sends about 750 events over all levels; a run that repeats refused
// taps sends far more.
constexpr std::size_t kMostEvents = 3000;

class AutoplaySeed : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(AutoplaySeed, WinsEveryLevelAskedWithoutRepeatingRefusedTaps) {
    autoplay::AutoplayOptions o;
    o.seed = GetParam();
    o.levels = kLevels;
    o.assets = JB_AUTOPLAY_ASSETS;
    const autoplay::AutoplayResult r = autoplay::RunAutoplay(o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GT(r.levelsAsked, 0);
    EXPECT_TRUE(r.AllWon()) << r.report.Table();
    EXPECT_EQ(r.report.Lost(), 0) << r.report.Table();
    EXPECT_LT(r.eventsSent, kMostEvents);
    EXPECT_EQ(r.errorLines, 0u);
}

#ifdef JB_SEEDS_SANITIZED
INSTANTIATE_TEST_SUITE_P(Seeds, AutoplaySeed, ::testing::Values(std::uint64_t{24}));
#else
INSTANTIATE_TEST_SUITE_P(Seeds, AutoplaySeed, ::testing::Range(std::uint64_t{1}, std::uint64_t{51}));
#endif

TEST(AutoplayVerdict, ARunThatEndsBeforeWinningWhatWasAskedIsNoSuccess) {
    autoplay::AutoplayOptions o;
    o.seed = 1;
    o.levels = 2;
    o.maxFrames = 600;  // ten seconds: not even the first level
    o.assets = JB_AUTOPLAY_ASSETS;
    const autoplay::AutoplayResult r = autoplay::RunAutoplay(o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.levelsAsked, 2);
    EXPECT_FALSE(r.AllWon());
}

}  // namespace
