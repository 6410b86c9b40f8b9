// Pointer input types: the primary pointer's polling state for the current
// frame, the events front ends (or tests) queue for the next frame, and the
// PointerRouter seam through which the UI's hit testing tells the pointer
// system (pointer_system.h) which element is under the pointer.
#pragma once

#include "host/core/math.h"

namespace host {

class SceneObject;
class World;

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    Vec2 position;  // logical screen coordinates
    int pointerId = 0;
};

// A front end's pointer (x right, y down from the top-left corner of a
// screen `screenHeight` pixels tall, as windows and pages give it) as the
// world's pointer event (the same pixels, y up from the bottom).
inline PointerEvent PointerFromTop(PointerPhase phase, Vec2 fromTop, float screenHeight) {
    PointerEvent e;
    e.phase = phase;
    e.position = {fromTop.x, screenHeight - fromTop.y};
    return e;
}

// The primary pointer this frame.
struct PointerState {
    bool held = false;
    bool wentDown = false;  // went down this frame
    bool wentUp = false;    // went up this frame
    Vec2 position;
};

// The hit test the pointer system asks, once per event of the primary pointer
// in the pointer phase, for the element under `position` (logical screen
// coordinates): the topmost object that receives pointer events there, or
// null for none. The pointer system routes the event from that object up to
// the nearest one that handles it (see pointer_system.h), so a router names
// elements and need not know which of them handle what. The UI provides one;
// it is installed with World::PointerInput().SetRouter and not owned by the world.
// A router should not create or destroy objects.
class PointerRouter {
public:
    virtual ~PointerRouter() = default;
    virtual SceneObject* HitTest(World& world, Vec2 position) = 0;
};

}  // namespace host
