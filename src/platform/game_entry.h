// The entry component: publishes the platform component as
// GameEntry::Platform(), the one way the game reaches platform services, and
// the UI camera. Only the first GameEntry counts: a second one destroys its
// own scene object. Rule: the statics are weak: Platform() raises
// host::GameError while no platform component is published (before the entry
// was created, when "GameEntry/Platform" has none, once it is gone); the
// others answer null then.
#pragma once

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/draw/camera.h"

namespace platform {

class PlatformComponent;

class GameEntry : public host::Component {
public:
    // The platform component of "GameEntry/Platform". Raises GameError while
    // none is published, so a caller never goes on with a missing platform.
    static PlatformComponent& Platform();
    // The same, or null instead of the error.
    static PlatformComponent* PlatformOrNull();
    static host::Camera* UICamera();  // of the object "Main Camera"
    static GameEntry* mInstance();
    static float OriginalMatchWidthOrHeight;  // declared; nothing uses it

    float currentOLTime = 0;
    float maxOLTime = 60;
    // Online-time counter: grows by one and wraps to 0 past maxOLTime. Nothing
    // schedules it.
    void TimeRepeat();

    // Forgets the published statics (tests).
    static void ResetForTests();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnAppPause(bool paused) override;
};

}  // namespace platform
