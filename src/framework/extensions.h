// Small helpers on the runtime's types: a timer bound to a component and a
// per-axis change of a local position. Rule for callers: the timer ends
// without calling anything once its component's object is destroyed.
#pragma once

#include <functional>

#include "host/sched/timer.h"

namespace host {
class Component;
class SceneObject;
}  // namespace host

namespace fw {

namespace TimerExtensions {
// Registers a timer with the world of `behaviour`, bound to it.
host::TimerHandle AttachTimer(host::Component* behaviour, float duration, std::function<void()> onComplete,
                              std::function<void(float)> onUpdate = {}, bool isLooped = false,
                              bool useRealTime = false);
}  // namespace TimerExtensions

// Adds `deltaValue` to the y of the local position; x and z stay. A missing
// object raises host::GameError (ending the calling hook, not the game).
void AddLocalPositionY(host::SceneObject* transform, float deltaValue);

}  // namespace fw
