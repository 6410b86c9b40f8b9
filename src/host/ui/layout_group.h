// Vertical layout groups: the active children of the element (those with a
// RectTransform) stacked top to bottom in sibling order, inside the padding,
// `spacing` apart. The rule a caller must know: the group owns its
// children's placement, so their anchors and anchored positions are not
// used while they are in it; a child keeps its own height (sizeDelta.y plus
// its vertical anchor span of the group's height) and, unless
// controlChildWidth, its own width, aligned left, centre or right. With
// fitHeight the element takes the height its children need (the content of
// a scrolling list). Children attached with SetParent are arranged at the
// next layout, in their sibling order.
//
// Template settings ("VerticalLayoutGroup", all optional):
// "padding": [left, right, top, bottom], "spacing": 0,
// "childAlignment": "left" | "center" | "right" (default "center"),
// "controlChildWidth": false, "fitHeight": false.
#pragma once

#include "host/core/component.h"
#include "host/ui/rect_transform.h"

namespace host {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

enum class HorizontalAlign { Left, Center, Right };

class VerticalLayoutGroup final : public Component, public LayoutController {
public:
    Padding Pad() const { return padding_; }
    void SetPadding(Padding p);
    float Spacing() const { return spacing_; }
    void SetSpacing(float s);
    HorizontalAlign ChildAlignment() const { return align_; }
    void SetChildAlignment(HorizontalAlign a);
    bool ControlChildWidth() const { return controlWidth_; }
    void SetControlChildWidth(bool on);
    bool FitHeight() const { return fitHeight_; }
    void SetFitHeight(bool on);

    // The height the children need with the padding (whatever fitHeight says).
    float PreferredHeight(const RectTransform& self) const;

    float FittedHeight(const RectTransform& self) const override;
    void ArrangeChildren(RectTransform& self) override;

protected:
    void Configure(Settings& s) override;
    void OnCreate() override;
    void OnEnable() override { Dirty(); }
    void OnDisable() override { Dirty(); }
    void OnDestroy() override;

private:
    void Dirty();
    float ChildHeight(const RectTransform& child, float groupHeight) const;

    Padding padding_;
    float spacing_ = 0;
    HorizontalAlign align_ = HorizontalAlign::Center;
    bool controlWidth_ = false;
    bool fitHeight_ = false;
};

}  // namespace host
