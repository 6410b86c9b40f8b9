// Pointer input: the primary pointer's polling state for the current frame,
// and the events front ends (or tests) queue for the next frame. The world
// routes each event to the pointer hooks of the topmost element under the
// pointer, as found by the installed PointerRouter (the UI provides one).
#pragma once

#include "host/math.h"

namespace host {

class SceneObject;
class World;

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    Vec2 position;  // logical screen coordinates
    int pointerId = 0;
};

// The primary pointer this frame.
struct PointerState {
    bool held = false;
    bool wentDown = false;  // went down this frame
    bool wentUp = false;    // went up this frame
    Vec2 position;
};

// Finds the topmost element under a position; null when none.
class PointerRouter {
public:
    virtual ~PointerRouter() = default;
    virtual SceneObject* HitTest(World& world, Vec2 position) = 0;
};

}  // namespace host
