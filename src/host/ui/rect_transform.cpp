// Rect transforms: anchor arithmetic, the layout walk and template settings.
#include "host/ui/rect_transform.h"

#include <algorithm>
#include <typeinfo>

#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/io/template.h"
#include "host/ui/canvas.h"
#include "host/ui/ui_graphic.h"

namespace host {

namespace {
// Turns anchors, pivot and size delta into a size and a local position, walking the element tree
// from parent to child. Setters store their value and ask the UI system for a layout; LayOut and
// LayOutChildren then call each other down the tree, since a child's size depends on its parent's.
// The reference point kept from one pass lets the next move an object by the difference alone, and
// lets the anchored position be read back from the local position. Graphics and layout controllers
// are held as plain pointers, so they must detach before they go away.
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

// An exact type comparison is enough because the class is final, and it spares the layout walk a
// dynamic_cast per component.
RectTransform* RectTransform::Of(const SceneObject& o) {
    for (const auto& c : o.Components()) {
        Component& x = *c;
        if (typeid(x) == typeid(RectTransform)) return static_cast<RectTransform*>(&x);
    }
    return nullptr;
}

void RectTransform::MarkDirty() { UiSystem::Of(GetWorld()).MarkDirty(); }

void RectTransform::SetAnchorMin(Vec2 a) {
    anchorMin_ = a;
    MarkDirty();
}

void RectTransform::SetAnchorMax(Vec2 a) {
    anchorMax_ = a;
    MarkDirty();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    MarkDirty();
}

void RectTransform::SetPivot(Vec2 p) {
    pivot_ = p;
    MarkDirty();
}

void RectTransform::SetSizeDelta(Vec2 d) {
    sizeDelta_ = d;
    MarkDirty();
}

// Solves the size formula for the delta: a parent width of 1000, anchors 0.2 to 0.7 and a wanted
// width of 600 give sizeDelta.x 100.
void RectTransform::SetSize(Vec2 size) { SetSizeDelta(size - Mul(parentSize_, anchorMax_ - anchorMin_)); }

Vec2 RectTransform::AnchoredPosition() const {
    const Vec3 p = Object().LocalPosition();
    return Vec2{p.x, p.y} - anchorRef_;
}

void RectTransform::SetAnchoredPosition(Vec2 a) {
    const Vec3 p = Object().LocalPosition();
    Object().SetLocalPosition({anchorRef_.x + a.x, anchorRef_.y + a.y, p.z});
}

Rect RectTransform::CanvasRect() const {
    const Rect r = LocalRect();
    const SceneObject& o = Object();
    const Canvas* canvas = o.GetComponentInParent<Canvas>();
    const Vec3 local[4] = {{r.min.x, r.min.y, 0}, {r.max.x, r.min.y, 0}, {r.max.x, r.max.y, 0}, {r.min.x, r.max.y, 0}};
    Rect out{{0, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        // Under rotation any corner can be the extreme, so all four are taken: a 100 x 100 square
        // turned by 45 degrees gives a box about 141 wide.
        Vec3 p = o.TransformPoint(local[i]);
        if (canvas != nullptr) p = canvas->Object().InverseTransformPoint(p);
        const Vec2 q{p.x, p.y};
        if (i == 0) {
            out = {q, q};
        } else {
            out.min = {std::min(out.min.x, q.x), std::min(out.min.y, q.y)};
            out.max = {std::max(out.max.x, q.x), std::max(out.max.y, q.y)};
        }
    }
    return out;
}

LayoutController* RectTransform::GetLayoutController() const {
    // A disabled controller counts as absent without detaching, so its children return to their
    // anchors at the next layout.
    return layoutComp_ != nullptr && layoutComp_->IsActiveAndEnabled() ? layout_ : nullptr;
}

void RectTransform::AttachGraphic(Graphic* g) {
    if (graphic_ == nullptr) graphic_ = g;
}

void RectTransform::DetachGraphic(Graphic* g) {
    if (graphic_ != g) return;
    graphic_ = nullptr;
    // Another graphic on the object takes over.
    for (const auto& c : Object().Components()) {
        // `g` may still be in the component list while it detaches, so it is excluded by pointer.
        if (auto* other = dynamic_cast<Graphic*>(c.get()); other != nullptr && other != g && other->Created()) {
            graphic_ = other;
            return;
        }
    }
}

void RectTransform::AttachLayout(Component* c, LayoutController* l) {
    // The first controller keeps the slot. The same one may attach twice, once from its own
    // OnCreate and once from the scan in RectTransform::OnCreate.
    if (layoutComp_ != nullptr && layoutComp_ != c) return;
    layoutComp_ = c;
    layout_ = l;
    MarkDirty();
}

void RectTransform::DetachLayout(Component* c) {
    if (layoutComp_ != c) return;
    layoutComp_ = nullptr;
    layout_ = nullptr;
    MarkDirty();
}

void RectTransform::OnCreate() {
    // The graphic or layout group may have been made first.
    for (const auto& c : Object().Components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g != nullptr && g->Created()) AttachGraphic(g);
        if (auto* l = dynamic_cast<LayoutController*>(c.get()); l != nullptr && c->Created()) {
            AttachLayout(c.get(), l);
        }
    }
    MarkDirty();
}

void RectTransform::Drive(Vec2 size, Vec2 pivotPosition) {
    driven_ = true;
    size_ = size;
    const Vec3 p = Object().LocalPosition();
    // Skipping equal positions avoids transform writes when a layout changes nothing.
    if (p.x != pivotPosition.x || p.y != pivotPosition.y)
        Object().SetLocalPosition({pivotPosition.x, pivotPosition.y, p.z});
}

void RectTransform::DriveAsCanvas(Vec2 size) {
    driven_ = true;
    size_ = size;
    // A zero pivot puts the local origin at the bottom-left corner, so LocalRect runs from (0, 0)
    // to the size.
    pivot_ = {0, 0};
    parentSize_ = size;
}

void RectTransform::LayOut(Vec2 parentSize, Vec2 parentPivot, const SceneObject* parent, bool parentIsUi) {
    const SlotId parentId = parent != nullptr ? parent->Id() : SlotId{};
    parentSize_ = parentSize;
    const Vec2 span = anchorMax_ - anchorMin_;
    const Vec2 parentMin{-parentPivot.x * parentSize.x, -parentPivot.y * parentSize.y};
    // A parent 1000 wide with a centred pivot starts at -500; anchors 0.2 to 0.6 and pivot 0.5
    // then put ref.x at -100.
    const Vec2 ref = parentMin + Mul(parentSize, anchorMin_ + Mul(span, pivot_));
    if (!driven_) {
        size_ = Mul(parentSize, span) + sizeDelta_;
        if (const LayoutController* l = GetLayoutController()) {
            const float h = l->FittedHeight(*this);
            // Zero is a valid fitted height, for instance for an empty group without padding.
            if (h >= 0) size_.y = h;
        }
        if (parentId == refParent_ || !refParentUi_) {
            // Same parent, or coming from outside any rect (where the local
            // position was the anchored position): move with the reference.
            const Vec2 shift = ref - anchorRef_;
            // On the first layout the old reference is 0, so the whole of `ref` is added. Later, a
            // reference going from 100 to 130 moves the object by 30 and keeps its offset.
            if (shift.x != 0 || shift.y != 0) {
                const Vec3 p = Object().LocalPosition();
                Object().SetLocalPosition({p.x + shift.x, p.y + shift.y, p.z});
            }
        }
        // Moved from one rect to another: SetParent already placed it.
    }
    // Recorded for driven and reparented elements too, so the next shift starts from the current
    // reference.
    anchorRef_ = ref;
    refParent_ = parentId;
    refParentUi_ = parentIsUi;
    LayOutChildren(Object(), size_, pivot_, true);
}

void RectTransform::LayOutChildren(SceneObject& o, Vec2 size, Vec2 pivot, bool isUi) {
    RectTransform* self = isUi ? Of(o) : nullptr;
    // Cleared before arranging, so a child the controller no longer places goes back to its
    // anchors.
    for (SceneObject* child : o.Children()) {
        if (RectTransform* rt = Of(*child)) rt->driven_ = false;
    }
    if (self != nullptr) {
        // Must run before the walk below, which lays out each child's subtree in the size Drive
        // has set.
        if (LayoutController* l = self->GetLayoutController()) l->ArrangeChildren(*self);
    }
    for (SceneObject* child : o.Children()) {
        if (child->GetComponent<Canvas>() != nullptr) continue;  // a canvas lays out its own tree
        if (RectTransform* rt = Of(*child)) {
            rt->LayOut(size, pivot, &o, isUi);
        } else {
            // Elements below an object without a rect get an empty parent rect: their size is
            // sizeDelta and their reference point 0.
            LayOutChildren(*child, {0, 0}, {0, 0}, false);
        }
    }
}

void RectTransform::Configure(Settings& s) {
    anchorMin_ = s.Vector2("anchorMin", anchorMin_);
    anchorMax_ = s.Vector2("anchorMax", anchorMax_);
    pivot_ = s.Vector2("pivot", pivot_);
    sizeDelta_ = s.Vector2("sizeDelta", sizeDelta_);
    size_ = sizeDelta_;
    // While the reference is still 0, this writes the value straight into the local position; the
    // first LayOut adds the reference.
    if (s.Has("anchoredPosition")) SetAnchoredPosition(s.Vector2("anchoredPosition"));
    clipChildren_ = s.Bool("clipChildren", clipChildren_);
}

}  // namespace host
