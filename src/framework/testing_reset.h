// Test-only reset of every static holder of the framework: the event table,
// the pools, the routine runner, and the singletons ResMgr and ModuleMgr.
// Test binaries register it once with host::testing::AddReset so that every
// TestWorld starts and ends with a clean framework. The game never calls it.
#pragma once

namespace fw {

void ResetForTests();

}  // namespace fw
