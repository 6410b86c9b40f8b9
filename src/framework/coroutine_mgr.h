// A process-wide runner of routines, optionally under a name, on a scene
// object of its own ("CoroutineMgr", kept across scene loads) made on first
// use in the current world. Rule for callers: a named start stops the
// routine recorded under that name first; unnamed routines cannot be stopped
// through the manager. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/sched/routine.h"

namespace fw {

// The runner component: no fields, no behaviour; routines run on it.
class MyGame : public host::Component {};

class CoroutineMgr {
public:
    // The runner, made on first use. If its object has gone with its world
    // (tests), a new one is made in the current world.
    static CoroutineMgr& Instance();

    static host::RoutineHandle Start(host::Routine routine);
    static host::RoutineHandle Start(const std::string& name, host::Routine routine);
    // Stops the routine recorded under `name` and forgets the name; nothing
    // when the name is not recorded.
    static void Stop(const std::string& name);

    // A routine that waits `t` seconds of game time, then calls `action` once.
    // Starts nothing by itself.
    static host::Routine DelayCall(float t, std::function<void()> action);

    host::SceneObject* RunnerObject() const { return _corontineObj.get(); }
    MyGame* Runner() const { return runner.get(); }
    // The handle recorded under `name` (also after the routine ended), or none.
    host::RoutineHandle Recorded(const std::string& name) const;

    static void ResetForTests();

private:
    CoroutineMgr();
    MyGame& Checked();

    host::Ref<host::SceneObject> _corontineObj;
    host::Ref<MyGame> runner;
    std::map<std::string, host::RoutineHandle> routines;
};

}  // namespace fw
