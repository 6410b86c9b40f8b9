// The logical screen's shape for an output: 1080 wide, 1920 to 2520 high.
#include "host/draw/screen_fit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FitLogicalScreen, TakesThePortraitShapeBetween9x16And9x21) {
    struct Case {
        host::Vec2 pixels, logical;
    };
    const Case cases[] = {
        {{540, 960}, {1080, 1920}},  // 9:16
        {{390, 844}, {1080, 2337}},  // 9:19.5, whole pixels
        {{360, 840}, {1080, 2520}},  // 9:21
        {{300, 900}, {1080, 2520}},  // taller: letterboxed at 9:21
        {{960, 540}, {1080, 1920}},  // landscape: letterboxed at 9:16
        {{0, 844}, {1080, 1920}},    // no size: the 9:16 screen
        {{390, -1}, {1080, 1920}},  {{NAN, 844}, {1080, 1920}},
    };
    for (const Case& c : cases) {
        const host::Vec2 got = host::FitLogicalScreen(c.pixels);
        EXPECT_EQ(got.x, c.logical.x) << c.pixels.x << " x " << c.pixels.y;
        EXPECT_EQ(got.y, c.logical.y) << c.pixels.x << " x " << c.pixels.y;
    }
}

}  // namespace
