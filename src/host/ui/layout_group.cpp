// Vertical layout groups: stacking children, fitted height, settings.
#include "host/ui/layout_group.h"

#include <string>

#include "host/core/scene.h"
#include "host/io/template.h"
#include "host/ui/canvas.h"

namespace host {

// Stacks an element's active children from top to bottom during the UI layout pass. The setters
// store a value and mark the UI system dirty once the component has been created; placement waits
// for the pass. There RectTransform::LayOut asks for FittedHeight to settle the element's own
// height, and LayOutChildren then calls ArrangeChildren, which hands each child its size and
// position through Drive. That order matters, because ArrangeChildren reads the rect that the
// fitted height has just shaped.
void VerticalLayoutGroup::Dirty() {
    if (Created()) UiSystem::Of(GetWorld()).MarkDirty();
}

void VerticalLayoutGroup::SetPadding(Padding p) {
    padding_ = p;
    Dirty();
}

void VerticalLayoutGroup::SetSpacing(float s) {
    spacing_ = s;
    Dirty();
}

void VerticalLayoutGroup::SetChildAlignment(HorizontalAlign a) {
    align_ = a;
    Dirty();
}

void VerticalLayoutGroup::SetControlChildWidth(bool on) {
    controlWidth_ = on;
    Dirty();
}

void VerticalLayoutGroup::SetFitHeight(bool on) {
    fitHeight_ = on;
    Dirty();
}

void VerticalLayoutGroup::OnCreate() {
    // If the RectTransform is created later, its own OnCreate scan picks this group up, so either
    // order works.
    if (RectTransform* rt = RectTransform::Of(Object())) rt->AttachLayout(this, this);
}

void VerticalLayoutGroup::OnDestroy() {
    if (RectTransform* rt = RectTransform::Of(Object())) rt->DetachLayout(this);
}

float VerticalLayoutGroup::ChildHeight(const RectTransform& child, float groupHeight) const {
    // With sizeDelta.y 40 and vertical anchors 0 to 0.5, a group height of 600 gives 340.
    return child.SizeDelta().y + groupHeight * (child.AnchorMax().y - child.AnchorMin().y);
}

float VerticalLayoutGroup::PreferredHeight(const RectTransform& self) const {
    // The group's height before fitting: what its anchors give.
    const float base = self.Size().y;
    float h = padding_.top + padding_.bottom;
    int n = 0;
    for (const SceneObject* c : self.Object().Children()) {
        if (!c->ActiveSelf()) continue;
        const RectTransform* rt = RectTransform::Of(*c);
        if (rt == nullptr) continue;
        h += ChildHeight(*rt, base);
        ++n;
    }
    // Spacing goes between children only: three of height 100 with spacing 10 and no padding need
    // 320.
    if (n > 1) h += spacing_ * static_cast<float>(n - 1);
    return h;
}

float VerticalLayoutGroup::FittedHeight(const RectTransform& self) const {
    // LayOut ignores a negative height, so -1 leaves the height the anchors gave.
    return fitHeight_ ? PreferredHeight(self) : -1;
}

void VerticalLayoutGroup::ArrangeChildren(RectTransform& self) {
    const Rect r = self.LocalRect();
    const float innerWidth = r.Size().x - padding_.left - padding_.right;
    const float groupHeight = r.Size().y;
    float y = r.max.y - padding_.top;  // top edge of the next child
    for (SceneObject* c : self.Object().Children()) {
        if (!c->ActiveSelf()) continue;
        RectTransform* rt = RectTransform::Of(*c);
        if (rt == nullptr) continue;
        const float w =
            controlWidth_ ? innerWidth : rt->SizeDelta().x + r.Size().x * (rt->AnchorMax().x - rt->AnchorMin().x);
        const float h = ChildHeight(*rt, groupHeight);
        float left = r.min.x + padding_.left;
        // With innerWidth 500 and w 300, centring shifts by 100 and right alignment by 200. A
        // child wider than innerWidth gets a negative shift and overhangs.
        if (align_ == HorizontalAlign::Center) left += (innerWidth - w) * 0.5f;
        if (align_ == HorizontalAlign::Right) left += innerWidth - w;
        const Vec2 pivot = rt->Pivot();
        // Drive wants the pivot's position: with y 300, h 100 and pivot.y 0.5 that is 250, which
        // leaves the child's top edge at 300.
        rt->Drive({w, h}, {left + pivot.x * w, y - (1 - pivot.y) * h});
        y -= h + spacing_;
    }
}

void VerticalLayoutGroup::Configure(Settings& s) {
    if (s.Has("padding")) {
        const std::vector<float> p = s.Floats("padding");
        if (p.size() != 4) s.Fail("padding", "must be [left, right, top, bottom]");
        padding_ = {p[0], p[1], p[2], p[3]};
    }
    spacing_ = s.Float("spacing", spacing_);
    if (s.Has("childAlignment")) {
        const std::string a = s.String("childAlignment");
        if (a == "left") {
            align_ = HorizontalAlign::Left;
        } else if (a == "center") {
            align_ = HorizontalAlign::Center;
        } else if (a == "right") {
            align_ = HorizontalAlign::Right;
        } else {
            s.Fail("childAlignment", "must be \"left\", \"center\" or \"right\"");
        }
    }
    controlWidth_ = s.Bool("controlChildWidth", controlWidth_);
    fitHeight_ = s.Bool("fitHeight", fitHeight_);
}

}  // namespace host
