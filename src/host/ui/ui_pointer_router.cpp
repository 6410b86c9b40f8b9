// The UI's pointer router: topmost receiving element over the canvases, and
// drags of scrolling lists.
#include "host/ui/ui_pointer_router.h"

#include <cmath>

#include "host/core/scene.h"
#include "host/ui/canvas.h"
#include "host/ui/scroll_rect.h"
#include "host/ui/ui_graphic.h"

namespace host {

namespace {
// The point `p` of the parent's local frame in the child's local frame.
bool IntoChild(const SceneObject& child, Vec2 p, Vec2& out) {
    const Vec3 s = child.LocalScale();
    if (s.x == 0 || s.y == 0) return false;  // shrunk to nothing: cannot be hit
    const Vec3 pos = child.LocalPosition();
    const Vec3 d = child.LocalRotation().Inverse() * Vec3{p.x - pos.x, p.y - pos.y, 0};
    out = {d.x / s.x, d.y / s.y};
    return true;
}

bool Receives(const Graphic* g) { return g != nullptr && g->raycastTarget && g->IsActiveAndEnabled(); }

// Reverse drawing order below `o`: later siblings first, children before
// their parent. `p` is in o's local frame.
SceneObject* HitBelow(SceneObject& o, Vec2 p, const RectTransform* rt) {
    if (rt != nullptr && rt->ClipChildren() && !rt->LocalRect().Contains(p)) return nullptr;
    const auto& kids = o.Children();
    for (std::size_t i = kids.size(); i-- > 0;) {
        SceneObject& c = *kids[i];
        if (!c.ActiveInHierarchy() || c.DestroyPending()) continue;
        Vec2 q;
        if (!IntoChild(c, p, q)) continue;
        const RectTransform* crt = RectTransform::Of(c);
        if (SceneObject* hit = HitBelow(c, q, crt)) return hit;
        if (crt != nullptr && Receives(crt->GetGraphic()) && crt->LocalRect().Contains(q)) return &c;
    }
    return nullptr;
}
}  // namespace

SceneObject* UiPointerRouter::HitCanvas(Canvas& canvas, Vec2 screen) {
    SceneObject& root = canvas.Object();
    const Vec2 p = canvas.ScreenToCanvas(screen);
    if (SceneObject* hit = HitBelow(root, p, nullptr)) return hit;
    const RectTransform* rt = RectTransform::Of(root);
    if (rt != nullptr && Receives(rt->GetGraphic()) && rt->LocalRect().Contains(p)) return &root;
    return nullptr;
}

SceneObject* UiPointerRouter::TopmostAt(Vec2 screen) {
    const auto& canvases = ui_.Canvases();
    for (std::size_t i = canvases.size(); i-- > 0;) {
        if (SceneObject* hit = HitCanvas(*canvases[i], screen)) return hit;
    }
    return nullptr;
}

SceneObject* UiPointerRouter::HitTest(World& world, Vec2 position) {
    ui_.Refresh();
    if (!world.PointerInput().State().held) {
        // Where a press may begin: remember the list under it.
        dragging_ = false;
        pressList_ = {};
        SceneObject* hit = TopmostAt(position);
        for (SceneObject* o = hit; o != nullptr; o = o->Parent()) {
            ScrollRect* s = o->GetComponent<ScrollRect>();
            if (s != nullptr && s->IsActiveAndEnabled()) {
                pressList_ = Ref<ScrollRect>(s);
                pressOffset_ = s->Offset();
                const Canvas* canvas = o->GetComponentInParent<Canvas>();
                pressScale_ = canvas != nullptr ? canvas->ScaleFactor() : 1;
                break;
            }
            if (o->GetComponent<Canvas>() != nullptr) break;
        }
        pressAt_ = position;
        return hit;
    }
    ScrollRect* list = pressList_.get();
    if (list != nullptr && list->IsActiveAndEnabled()) {
        const float k = pressScale_ > 0 ? pressScale_ : 1;
        const Vec2 moved{(position.x - pressAt_.x) / k, (position.y - pressAt_.y) / k};
        if (!dragging_ && std::hypot(moved.x, moved.y) > list->dragThreshold) dragging_ = true;
        if (dragging_) {
            list->SetOffset(pressOffset_ + moved.y);
            return nullptr;
        }
    } else if (dragging_) {
        return nullptr;  // the list went during the drag: the press stays captured
    }
    return TopmostAt(position);
}

}  // namespace host
