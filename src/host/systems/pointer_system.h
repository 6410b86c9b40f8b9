// Pointer dispatch: the primary pointer's polling state for the frame and the
// routing of queued pointer events to the pointer hooks of scene objects. The
// world owns one and runs it as the pointer phase of every frame; front ends
// and tests queue events through World::PointerInput().Queue.
//
// Routing: for every queued event of the primary pointer (pointerId 0) the
// installed PointerRouter names the element under the pointer; the down goes
// to that element, the release (and, when released over the same element, the
// click after it) to the element that received the down, and the exit to the
// element the pointer leaves. Each goes to the nearest object, the element or
// an ancestor, with an enabled component that handles that hook, on all such
// components of that object. Without a router only the polling state moves.
//
// WARNING: the router is not owned. Remove it (SetRouter(nullptr)) before it
// is destroyed.
#pragma once

#include <vector>

#include "host/core/scene.h"
#include "host/systems/input.h"

namespace host {

class World;

class PointerSystem {
public:
    // Delivered in the next pointer phase, in the order queued.
    void Queue(const PointerEvent& e) { queue_.push_back(e); }
    const PointerState& State() const { return state_; }
    void SetRouter(PointerRouter* router) { router_ = router; }
    PointerRouter* Router() const { return router_; }
    // Touch screens end a press with up, click, then exit (the default); a
    // mouse keeps hovering the element it was released over.
    void SetTouchMode(bool touch) { touchMode_ = touch; }
    bool TouchMode() const { return touchMode_; }

    // The pointer phase: clears this frame's edges, then works the queue.
    void Run(World& world);

private:
    enum class Hook { Down, Up, Click, Exit };
    void Route(World& world, SceneObject* target, Hook hook, const PointerEvent& e);
    void Leave(World& world, const PointerEvent& e);  // exit to the hovered element, if any

    std::vector<PointerEvent> queue_, scratch_;
    PointerState state_;
    PointerRouter* router_ = nullptr;
    ObjectRef pressed_, hovered_;
    bool touchMode_ = true;
};

}  // namespace host
