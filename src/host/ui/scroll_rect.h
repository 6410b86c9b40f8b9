// Scrolling lists: a viewport element that clips, and a content element
// inside it (usually with a VerticalLayoutGroup that fits its height) moved
// up and down by dragging. The offset is the content's anchored y: 0 shows
// the top of the content at the top of the viewport, MaxOffset() its bottom
// at the viewport's bottom; it is kept in [0, MaxOffset()] (after every drag
// step and every layout, so a list that shrinks scrolls back).
//
// The rule a caller must know: a press in the list that moves more than
// dragThreshold canvas units (default 10) is a drag, not a click (see
// ui_pointer_router.h); anything shorter is a tap on what is under it. For
// presses between the cards to drag as well, give the viewport a receiving
// graphic (an Image with a clear colour).
//
// Template settings ("ScrollRect"): "content": {"$object": "Viewport/Content"}
// (required for scrolling), "viewport": {"$object": "Viewport"} (default:
// the list's own object), "dragThreshold": 10.
#pragma once

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/scene.h"
#include "host/ui/rect_transform.h"

namespace host {

class ScrollRect final : public Component {
public:
    float dragThreshold = 10;

    RectTransform* Content() const;
    RectTransform* Viewport() const;
    void SetContent(RectTransform* content);
    void SetViewport(RectTransform* viewport);

    float Offset() const;
    // Clamped to [0, MaxOffset()].
    void SetOffset(float offset);
    float MaxOffset() const;
    // Applies the clamp to the current offset (the UI system calls it after layout).
    void Clamp() { SetOffset(Offset()); }

protected:
    void Configure(Settings& s) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    ObjectRef content_, viewport_;
};

}  // namespace host
