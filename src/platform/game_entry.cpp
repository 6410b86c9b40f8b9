// The entry component; see game_entry.h.
#include "platform/game_entry.h"

#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/io/app.h"
#include "platform/platform_component.h"

namespace platform {

namespace {
// OnCreate fills these refs and the static accessors read them back. Since they are weak, a
// destroyed entry leaves instance empty, and the next GameEntry to be created publishes itself in
// its place.
struct Statics {
    host::Ref<GameEntry> instance;
    host::Ref<PlatformComponent> platform;
    host::Ref<host::Camera> camera;
};
// Built on the first call, so it is ready even for code that runs during static initialization.
Statics& State() {
    static Statics s;
    return s;
}
}  // namespace

float GameEntry::OriginalMatchWidthOrHeight = 0;

PlatformComponent& GameEntry::Platform() {
    PlatformComponent* p = State().platform.get();
    if (p == nullptr) {
        throw host::GameError("GameEntry.Platform is not set: no PlatformComponent at \"GameEntry/Platform\"");
    }
    return *p;
}
PlatformComponent* GameEntry::PlatformOrNull() { return State().platform.get(); }
host::Camera* GameEntry::UICamera() { return State().camera.get(); }
GameEntry* GameEntry::mInstance() { return State().instance.get(); }
void GameEntry::ResetForTests() { State() = Statics{}; }

void GameEntry::OnCreate() {
    Statics& s = State();
    // Tested before anything is published, so a duplicate leaves the first entry's refs untouched.
    if (s.instance) {
        GetWorld().Destroy(&Object());
        return;
    }
    s.instance = this;
    Object().SetKeepOnLoad(true);
    // The whole start scene is active before its first creation hook, so the
    // entry's child and the camera are found here.
    host::World& world = GetWorld();
    host::SceneObject* platform = world.Find("GameEntry/Platform");
    s.platform = platform != nullptr ? platform->GetComponent<PlatformComponent>() : nullptr;
    // A missing platform is only logged and creation goes on; callers meet the error at
    // Platform(). A missing camera is not logged.
    if (!s.platform) host::log::Error("no PlatformComponent at \"GameEntry/Platform\"", &Object());
    host::SceneObject* camera = world.Find("Main Camera");
    s.camera = camera != nullptr ? camera->GetComponent<host::Camera>() : nullptr;
}

void GameEntry::OnStart() { host::app::SetMultiTouchEnabled(false); }

void GameEntry::OnAppPause(bool paused) { host::app::SetAudioPaused(paused); }

// The test is strict, so maxOLTime itself is reached: with 60, the 60th call gives 60 and the 61st
// gives 0.
void GameEntry::TimeRepeat() {
    currentOLTime += 1;
    if (currentOLTime > maxOLTime) currentOLTime = 0;
}

}  // namespace platform
