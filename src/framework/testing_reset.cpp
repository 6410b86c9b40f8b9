// The framework's test reset.
#include "framework/testing_reset.h"

#include "framework/coroutine_mgr.h"
#include "framework/event_center.h"
#include "framework/module_mgr.h"
#include "framework/pool.h"
#include "framework/res_mgr.h"

namespace fw {

// Clears the framework's static state holder by holder, so parked pieces and cached templates do
// not carry over into the next test.
void ResetForTests() {
    EventCenter::ResetForTests();
    PoolManager::ResetForTests();
    CoroutineMgr::ResetForTests();
    ResMgr::ResetForTests();
    ModuleMgr::ResetForTests();
}

}  // namespace fw
