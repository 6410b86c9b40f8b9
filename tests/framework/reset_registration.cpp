// Every TestWorld of this binary starts and ends with a clean framework.
#include "framework/testing_reset.h"
#include "host/testing/test_world.h"

namespace {
[[maybe_unused]] const bool kRegistered = [] {
    host::testing::AddReset(fw::ResetForTests);
    return true;
}();
}  // namespace
