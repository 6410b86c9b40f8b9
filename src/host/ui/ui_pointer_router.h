// The UI's pointer router: finds the element the world delivers a pointer
// event to, over every canvas of the world (stacking in canvas.h), and turns
// a press inside a scrolling list that moves past the list's drag threshold
// into a drag of the list.
//
// The rule a caller must know: while a list is being dragged the router
// answers "nothing under the pointer", so the world sends the pressed
// element its exit (a button lets go of its pressed look, a gesture area
// clears its hold) and the release is no click; a press that stays within
// the threshold is a tap and clicks as usual.
//
// The world calls HitTest once per primary-pointer event, before it updates
// the polling state for that event: an event seen while the pointer is not
// held is where a press may begin (the down itself); later ones, until the
// release, belong to that press.
#pragma once

#include "host/core/handle.h"
#include "host/systems/input.h"

namespace host {

class Canvas;
class ScrollRect;
class UiSystem;

class UiPointerRouter final : public PointerRouter {
public:
    explicit UiPointerRouter(UiSystem& ui) : ui_(ui) {}

    // Lays out what changed, then routes as described above.
    SceneObject* HitTest(World& world, Vec2 position) override;
    // The topmost receiving element at a screen position, without drags.
    SceneObject* TopmostAt(Vec2 screen);

    bool Dragging() const { return dragging_; }

private:
    SceneObject* HitCanvas(Canvas& canvas, Vec2 screen);

    UiSystem& ui_;
    Ref<ScrollRect> pressList_;  // the list under the current press
    Vec2 pressAt_;               // screen position of the press
    float pressOffset_ = 0;      // the list's offset at the press
    float pressScale_ = 1;       // its canvas's scale factor
    bool dragging_ = false;
};

}  // namespace host
