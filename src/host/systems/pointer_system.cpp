// Pointer dispatch: polling state, hit testing through the router, and the
// down / up / click / exit hooks on the element or its nearest handling parent.
#include "host/systems/pointer_system.h"

#include "host/core/world.h"

namespace host {

// Walks up from the target and stops at the first object where a hook ran and left unhandled_
// clear. The remaining components of that object still get the event, but its ancestors don't.
void PointerSystem::Route(World& world, SceneObject* target, Hook hook, const PointerEvent& e) {
    // The nearest object (the target or an ancestor) with an enabled
    // component that handles the event gets it, on all such components.
    for (SceneObject* o = target; o != nullptr; o = o->Parent()) {
        // An inactive or dying object ends the walk; the event is not passed on to its parent.
        if (!o->ActiveInHierarchy() || o->DestroyPending()) return;
        bool handled = false;
        const ObjectRef ref(o);
        const auto& components = o->Components();
        // Indexed rather than iterated, since a hook may add components and reallocate the list.
        for (std::size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (!c->created_ || !c->enabled_ || c->destroyPending_) continue;
            c->unhandled_ = false;
            switch (hook) {
                case Hook::Down: world.Invoke(c, "OnPointerDown", [&] { c->OnPointerDown(e); }); break;
                case Hook::Up: world.Invoke(c, "OnPointerUp", [&] { c->OnPointerUp(e); }); break;
                case Hook::Click: world.Invoke(c, "OnPointerClick", [&] { c->OnPointerClick(e); }); break;
                case Hook::Exit: world.Invoke(c, "OnPointerExit", [&] { c->OnPointerExit(e); }); break;
            }
            // The hook may have destroyed the object, and its component list with it, so nothing
            // of either is touched after this.
            if (!ref) return;
            if (!c->unhandled_) handled = true;
            c->unhandled_ = false;
        }
        if (handled) return;
    }
}

void PointerSystem::Leave(World& world, const PointerEvent& e) {
    if (SceneObject* old = hovered_.get()) {
        // Cleared before the hooks run, so this departure is reported once; callers set the new
        // hovered element afterwards.
        hovered_.reset();
        Route(world, old, Hook::Exit, e);
    }
}

void PointerSystem::Run(World& world) {
    // Only the edges reset each frame; held and position carry over. A down and an up queued
    // together leave both edges true and held false.
    state_.wentDown = false;
    state_.wentUp = false;
    if (queue_.empty()) return;
    scratch_.clear();
    std::swap(scratch_, queue_);  // hooks may queue events: those wait for the next frame
    for (const PointerEvent& e : scratch_) {
        if (e.pointerId != 0) continue;  // the primary pointer only
        state_.position = e.position;
        SceneObject* hit = router_ != nullptr ? router_->HitTest(world, e.position) : nullptr;
        switch (e.phase) {
            case PointerPhase::Down: {
                state_.held = true;
                state_.wentDown = true;
                if (hovered_.get() != hit) Leave(world, e);
                hovered_ = ObjectRef(hit);
                pressed_ = ObjectRef(hit);
                if (hit != nullptr) Route(world, hit, Hook::Down, e);
                break;
            }
            case PointerPhase::Move: {
                // A null hit differs from a live hovered element too, so moving onto empty space
                // also sends the exit.
                if (hovered_.get() != hit) {
                    Leave(world, e);
                    hovered_ = ObjectRef(hit);
                }
                break;
            }
            case PointerPhase::Up: {
                // A release without a press sets no edge and calls no hook, though position has
                // already moved.
                if (!state_.held) break;
                state_.held = false;
                state_.wentUp = true;
                SceneObject* pressed = pressed_.get();
                pressed_.reset();
                if (pressed != nullptr) {
                    const ObjectRef pr(pressed);
                    Route(world, pressed, Hook::Up, e);
                    // Pressed on A and released over B, A gets the up but no click. The reference
                    // is checked first because the up hook may have destroyed the object.
                    if (pr && hit == pressed) Route(world, pressed, Hook::Click, e);
                }
                if (touchMode_) {
                    Leave(world, e);
                } else {
                    hovered_ = ObjectRef(hit);
                }
                break;
            }
        }
    }
    // Clearing keeps the capacity, so the two swapped buffers are reused from frame to frame.
    scratch_.clear();
}

}  // namespace host
