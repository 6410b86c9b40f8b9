// Application facts: the version string comes from the build and tests may
// set the versions the layout checks compare against.
#include <gtest/gtest.h>

#include "host/io/app.h"
#include "host/testing/test_world.h"

using host::testing::TestWorld;

namespace {

TEST(AppVersion, DefaultsToTheProjectVersionOfTheBuild) {
    TestWorld tw;  // resets the application facts
    EXPECT_EQ(host::app::Version(), "1.1.0");
}

TEST(AppVersion, ATestMaySetTheVersionsTheLayoutChecksLookFor) {
    TestWorld tw;
    for (const char* v : {"1.0.0", "1.0.1"}) {
        host::app::SetVersion(v);
        EXPECT_EQ(host::app::Version(), v);
    }
}

TEST(AppVersion, ResetRestoresTheBuildsVersion) {
    TestWorld tw;
    host::app::SetVersion("1.0.1");
    host::app::Reset();
    EXPECT_EQ(host::app::Version(), "1.1.0");
}

}  // namespace
