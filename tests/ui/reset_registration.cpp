// Every TestWorld of this binary starts and ends with a clean framework and
// a fresh UI manager.
#include "framework/testing_reset.h"
#include "host/testing/test_world.h"
#include "ui/ui_mgr.h"

namespace {
[[maybe_unused]] const bool kRegistered = [] {
    host::testing::AddReset(fw::ResetForTests);
    host::testing::AddReset(My::UI::UIMgr::ResetForTests);
    return true;
}();
}  // namespace
