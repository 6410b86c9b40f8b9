// Template instantiation by resource path.
#include "framework/res_mgr.h"

#include "framework/coroutine_mgr.h"
#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/io/resources.h"

namespace fw {

namespace {
// Builds scene objects from templates found by path, in the world that is current when the
// instance is made. The direct calls finish before they return, while the delayed one gives
// CoroutineMgr a routine that waits, polls the load once per frame and then passes on the
// instance. A missing template or world raises GameError before anything is instantiated.
host::World& CurrentWorld() {
    host::World* world = host::World::Current();
    if (world == nullptr) throw host::GameError("ResMgr: no world to create objects in");
    return *world;
}

std::shared_ptr<host::Template> RequireTemplate(const std::string& path) {
    auto tpl = host::Resources::LoadTemplate(path);
    if (!tpl) throw host::GameError("no template at \"" + path + "\"");
    return tpl;
}
}  // namespace

host::SceneObject* ResMgr::InstanceSceneObject(const std::string& path) {
    const auto tpl = RequireTemplate(path);
    return CurrentWorld().Instantiate(*tpl);
}

host::SceneObject* ResMgr::InstanceSceneObject(const std::string& path, host::Vec3 position) {
    // A placed copy: the cached template keeps its own placement.
    host::Template placed = *RequireTemplate(path);
    placed.root.position = position;
    // Position and rotation are replaced; the root's scale stays as the template has it.
    placed.root.rotation = host::Quat::Identity();
    return CurrentWorld().Instantiate(placed);
}

void ResMgr::InstanceSceneObjectAsync(float delayTime, const std::string& path, Callback callback) {
    CoroutineMgr::Start(LoadAsyncSceneObject(delayTime, path, std::move(callback)));
}

// Path and callback are taken by value so that the routine owns them while suspended, when the
// caller's string may be gone.
host::Routine ResMgr::LoadAsyncSceneObject(float delayTime, std::string path, Callback callback) {
    co_await host::WaitSeconds(delayTime);
    host::Resources::AsyncLoad load = host::Resources::LoadTemplateAsync(path);
    while (!load.IsDone()) co_await host::NextFrame();
    if (!load.Asset()) throw host::GameError("no template at \"" + path + "\"");
    // The world is looked up only now, so a world change during the wait decides where the
    // instance goes.
    host::SceneObject* instance = CurrentWorld().Instantiate(*load.Asset());
    if (callback) callback(instance);
}

// Null is ignored, and the object's own world destroys it, which need not be the current one.
void ResMgr::ReleaseSceneOject(host::SceneObject* obj) {
    if (obj != nullptr) obj->GetWorld().Destroy(obj);
}

}  // namespace fw
