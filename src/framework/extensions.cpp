// Timer and placement helpers.
#include "framework/extensions.h"

#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/core/world.h"

namespace fw {

// Wraps two runtime calls, starting a timer owned by a component and moving an object along its
// local y axis, and raises a GameError when the object to act on is null.
host::TimerHandle TimerExtensions::AttachTimer(host::Component* behaviour, float duration,
                                               std::function<void()> onComplete, std::function<void(float)> onUpdate,
                                               bool isLooped, bool useRealTime) {
    // Checked first because the component is dereferenced below to reach its world's scheduler.
    if (behaviour == nullptr) throw host::GameError("AttachTimer: no component to bind the timer to");
    host::TimerOptions options;
    options.duration = duration;
    options.onComplete = std::move(onComplete);
    options.onUpdate = std::move(onUpdate);
    options.loop = isLooped;
    options.realTime = useRealTime;
    return behaviour->GetWorld().Sched().StartTimer(behaviour, std::move(options));
}

void AddLocalPositionY(host::SceneObject* transform, float deltaValue) {
    if (transform == nullptr) throw host::GameError("AddLocalPositionY: no object to move");
    host::Vec3 p = transform->LocalPosition();
    p.y += deltaValue;
    // The change is made on a local copy, so it takes effect only here: a y of 2 with a delta of
    // -0.5 is stored as 1.5.
    transform->SetLocalPosition(p);
}

}  // namespace fw
