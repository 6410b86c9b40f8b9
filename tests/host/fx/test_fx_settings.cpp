// The feedback settings: defaults, kept in the settings store, applied to a
// world's particles and shake, and answered from memory without allocating.
#include "host/fx/fx_settings.h"

#include <gtest/gtest.h>

#include "host/fx/particles.h"
#include "host/fx/shake.h"
#include "host/io/prefs.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

namespace fx = host::fx_settings;

TEST(FxSettings, DefaultsAreFullMotionAndHapticsOnAndChangesAreKept) {
    host::testing::TestWorld tw;
    fx::Reload();
    EXPECT_FALSE(fx::ReducedMotion());
    EXPECT_TRUE(fx::Haptics());
    fx::SetReducedMotion(true);
    fx::SetHaptics(false);
    EXPECT_EQ(host::prefs::GetInt(fx::kReducedMotionKey, -1), 1);
    EXPECT_EQ(host::prefs::GetInt(fx::kHapticsKey, -1), 0);
    fx::Reload();
    EXPECT_TRUE(fx::ReducedMotion()) << "read back from the store";
    EXPECT_FALSE(fx::Haptics());
    host::testing::AllocationCounter count;
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(fx::Haptics());
    EXPECT_EQ(count.Allocations(), 0u);
    fx::Apply(tw.world());
    EXPECT_TRUE(host::ParticleSystem::Of(tw.world()).ReducedMotion());
    EXPECT_TRUE(host::CameraShake::Of(tw.world()).ReducedMotion());
    fx::Reload();
}
