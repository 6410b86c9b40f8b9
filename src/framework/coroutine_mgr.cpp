// The routine runner and its name table.
#include "framework/coroutine_mgr.h"

#include <memory>

#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/core/world.h"

namespace fw {

namespace {
// Holding a pointer in the static, not the manager itself, lets Instance replace it and
// ResetForTests empty it.
std::unique_ptr<CoroutineMgr>& Slot() {
    static std::unique_ptr<CoroutineMgr> instance;
    return instance;
}
}  // namespace

CoroutineMgr::CoroutineMgr() {
    host::World* world = host::World::Current();
    // Throws before anything is created, so a failed construction leaves no object behind.
    if (world == nullptr) throw host::GameError("CoroutineMgr: no world to run routines in");
    host::SceneObject* obj = world->CreateObject("CoroutineMgr");
    obj->SetKeepOnLoad(true);
    _corontineObj = obj;
    runner = obj->AddComponent<MyGame>();
}

CoroutineMgr& CoroutineMgr::Instance() {
    std::unique_ptr<CoroutineMgr>& slot = Slot();
    // Replacing the manager also drops its name table, so names recorded with the old runner are
    // forgotten.
    if (!slot || !slot->runner) slot.reset(new CoroutineMgr());
    return *slot;
}

MyGame& CoroutineMgr::Checked() { return runner.Checked(); }

host::RoutineHandle CoroutineMgr::Start(host::Routine routine) {
    return Instance().Checked().StartRoutine(std::move(routine));
}

host::RoutineHandle CoroutineMgr::Start(const std::string& name, host::Routine routine) {
    // Stopping first means two routines of one name never run side by side. The new handle is
    // recorded only after StartRoutine returns.
    Stop(name);
    CoroutineMgr& mgr = Instance();
    const host::RoutineHandle handle = mgr.Checked().StartRoutine(std::move(routine));
    mgr.routines[name] = handle;
    return handle;
}

void CoroutineMgr::Stop(const std::string& name) {
    CoroutineMgr& mgr = Instance();
    auto it = mgr.routines.find(name);
    if (it == mgr.routines.end()) return;
    // Copied before the erase, which invalidates the iterator.
    const host::RoutineHandle handle = it->second;
    mgr.routines.erase(it);
    mgr.Checked().StopRoutine(handle);
}

host::Routine CoroutineMgr::DelayCall(float t, std::function<void()> action) {
    // Both parameters are taken by value, so the coroutine keeps its own `action` across the wait.
    // The test below matters because calling an empty std::function throws.
    co_await host::WaitSeconds(t);
    if (action) action();
}

host::RoutineHandle CoroutineMgr::Recorded(const std::string& name) const {
    auto it = routines.find(name);
    return it == routines.end() ? host::RoutineHandle{} : it->second;
}

void CoroutineMgr::ResetForTests() { Slot().reset(); }

}  // namespace fw
