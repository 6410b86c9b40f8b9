// Scene objects made from object templates loaded by resource path, in the
// current world. Rule for callers: a path without a template raises
// host::GameError and creates nothing.
#pragma once

#include <functional>
#include <string>

#include "framework/singleton.h"
#include "host/core/math.h"
#include "host/sched/routine.h"

namespace host {
class SceneObject;
}

namespace fw {

class ResMgr : public BaseSingleton<ResMgr> {
public:
    using Callback = std::function<void(host::SceneObject*)>;

    // A new root instance at the template's own placement.
    host::SceneObject* InstanceSceneObject(const std::string& path);
    // The same, at the world position `position` with no rotation (the
    // hooks already see that placement).
    host::SceneObject* InstanceSceneObject(const std::string& path, host::Vec3 position);
    // Starts, unnamed on CoroutineMgr, a routine that waits `delayTime`
    // seconds, loads the template and hands the new instance to `callback`
    // (which may be empty).
    void InstanceSceneObjectAsync(float delayTime, const std::string& path, Callback callback);
    // Destroys `obj` (at the end of the frame).
    void ReleaseSceneOject(host::SceneObject* obj);

private:
    static host::Routine LoadAsyncSceneObject(float delayTime, std::string path, Callback callback);
};

}  // namespace fw
