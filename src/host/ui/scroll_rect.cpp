// Scrolling lists: offset, clamping, viewport clipping, settings.
#include "host/ui/scroll_rect.h"

#include <algorithm>

#include "host/io/template.h"
#include "host/ui/canvas.h"

namespace host {

// Scrolls a list by moving its content element, whose anchored y is the offset itself, so no
// separate copy can drift from it. Every change ends in SetOffset, which clamps against the
// content and viewport sizes of the last layout. Enabling registers the list with the UI system,
// which applies the clamp again after layout.
RectTransform* ScrollRect::Content() const {
    SceneObject* o = content_.get();
    return o != nullptr ? RectTransform::Of(*o) : nullptr;
}

RectTransform* ScrollRect::Viewport() const {
    SceneObject* o = viewport_.get();
    return RectTransform::Of(o != nullptr ? *o : Object());
}

void ScrollRect::SetContent(RectTransform* content) {
    content_ = content != nullptr ? ObjectRef(&content->Object()) : ObjectRef();
    Clamp();
}

void ScrollRect::SetViewport(RectTransform* viewport) {
    viewport_ = viewport != nullptr ? ObjectRef(&viewport->Object()) : ObjectRef();
    if (RectTransform* v = Viewport()) v->SetClipChildren(true);
    Clamp();
}

float ScrollRect::Offset() const {
    const RectTransform* c = Content();
    return c != nullptr ? c->AnchoredPosition().y : 0;
}

float ScrollRect::MaxOffset() const {
    const RectTransform* c = Content();
    const RectTransform* v = Viewport();
    if (c == nullptr || v == nullptr) return 0;
    // Content 1500 high in a viewport of 600 scrolls up to 900. Shorter content gives 0, which
    // also keeps the upper bound of std::clamp from dropping below its lower one.
    return std::max(0.f, c->Size().y - v->Size().y);
}

void ScrollRect::SetOffset(float offset) {
    RectTransform* c = Content();
    if (c == nullptr) return;
    const float y = std::clamp(offset, 0.f, MaxOffset());
    const Vec2 a = c->AnchoredPosition();
    // An offset already in range causes no write, so repeated clamping costs no transform change.
    if (a.y != y) c->SetAnchoredPosition({a.x, y});
}

void ScrollRect::OnCreate() {
    // Configure stores only the reference, so clipping is switched on here, for the default
    // viewport as well.
    if (RectTransform* v = Viewport()) v->SetClipChildren(true);
}

void ScrollRect::OnEnable() { UiSystem::Of(GetWorld()).AddScrollRect(this); }

void ScrollRect::OnDisable() { UiSystem::Of(GetWorld()).RemoveScrollRect(this); }

void ScrollRect::Configure(Settings& s) {
    if (s.Has("content")) {
        SceneObject* o = s.Object("content");
        content_ = o != nullptr ? ObjectRef(o) : ObjectRef();
    }
    if (s.Has("viewport")) {
        SceneObject* o = s.Object("viewport");
        viewport_ = o != nullptr ? ObjectRef(o) : ObjectRef();
    }
    dragThreshold = s.Float("dragThreshold", dragThreshold);
    if (dragThreshold < 0) s.Fail("dragThreshold", "must not be negative");
}

}  // namespace host
