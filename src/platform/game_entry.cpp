// The entry component; see game_entry.h.
#include "platform/game_entry.h"

#include "host/app.h"
#include "host/log.h"
#include "host/scene.h"
#include "host/world.h"
#include "platform/platform_component.h"

namespace platform {

namespace {
struct Statics {
    host::Ref<GameEntry> instance;
    host::Ref<PlatformComponent> platform;
    host::Ref<host::Camera> camera;
};
Statics& State() {
    static Statics s;
    return s;
}

// World::Find sees active objects only, and while a scene is being created
// the objects after this one in the file are not active yet: fall back to a
// search of the roots' trees by name.
host::SceneObject* FindObject(host::World& world, std::string_view rootName, std::string_view childPath) {
    const std::string path = childPath.empty() ? std::string(rootName) : std::string(rootName) + "/" + std::string(childPath);
    if (host::SceneObject* o = world.Find(path)) return o;
    for (host::SceneObject* root : world.Roots()) {
        if (root->DestroyPending()) continue;
        if (root->Name() == rootName) {
            if (childPath.empty()) return root;
            if (host::SceneObject* o = root->FindChild(childPath)) return o;
        } else if (childPath.empty()) {
            if (host::SceneObject* o = root->FindChild(rootName)) return o;
        }
    }
    return nullptr;
}
}  // namespace

float GameEntry::OriginalMatchWidthOrHeight = 0;

PlatformComponent* GameEntry::Platform() { return State().platform.get(); }
host::Camera* GameEntry::UICamera() { return State().camera.get(); }
GameEntry* GameEntry::mInstance() { return State().instance.get(); }
void GameEntry::ResetForTests() { State() = Statics{}; }

void GameEntry::OnCreate() {
    Statics& s = State();
    if (s.instance) {
        GetWorld().Destroy(&Object());
        return;
    }
    s.instance = this;
    Object().SetKeepOnLoad(true);
    host::World& world = GetWorld();
    host::SceneObject* platform = FindObject(world, "GameEntry", "Platform");
    s.platform = platform != nullptr ? platform->GetComponent<PlatformComponent>() : nullptr;
    if (!s.platform) host::log::Error("no PlatformComponent at \"GameEntry/Platform\"", &Object());
    host::SceneObject* camera = FindObject(world, "Main Camera", "");
    s.camera = camera != nullptr ? camera->GetComponent<host::Camera>() : nullptr;
}

void GameEntry::OnStart() { host::app::SetMultiTouchEnabled(false); }

void GameEntry::OnAppPause(bool paused) { host::app::SetAudioPaused(paused); }

void GameEntry::TimeRepeat() {
    currentOLTime += 1;
    if (currentOLTime > maxOLTime) currentOLTime = 0;
}

}  // namespace platform
