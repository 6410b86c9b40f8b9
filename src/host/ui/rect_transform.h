// Rect transforms: the rectangle of a user-interface element, placed in its
// parent's rectangle by anchors. The rule a caller must know: the scene
// object's local position is the truth, and
//     localPosition.xy = anchor reference point + anchoredPosition,
// where the reference point is the spot inside the parent's rect that the
// anchors and the pivot name. Layout (done by the UI system when something
// changed, never per frame otherwise) only moves the reference point; a
// local position written by game code ("BgImage" moved up by 500) stays
// where it was put relative to its anchors. Scale and rotation stay the scene
// object's own (tweens scale an element around its pivot).
//
//   size   = parentSize * (anchorMax - anchorMin) + sizeDelta
//   ref    = parentRectMin + parentSize * (anchorMin + (anchorMax - anchorMin) * pivot)
//   rect   = [-pivot * size, (1 - pivot) * size] in the element's local frame
//
// Units are canvas units (reference pixels, see canvas.h), x right, y up.
// Anchors and pivot default to the centre; sizeDelta to 100 x 100.
//
// Template settings (all optional): "anchorMin": [x, y], "anchorMax": [x, y],
// "pivot": [x, y], "anchoredPosition": [x, y], "sizeDelta": [w, h],
// "clipChildren": false (descendants are hit and drawn only inside this rect).
//
// NOTE: Size() and the placement are as of the last layout; the UI system
// lays out in the drawing phase and before every hit test. Call
// UiSystem::Of(world).Refresh() to read them right after a change.
#pragma once

#include <optional>

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/math.h"

namespace host {

class Graphic;
class RectTransform;

// An axis-aligned rectangle.
struct Rect {
    Vec2 min, max;
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    // Edges included, so neighbouring elements share their border line.
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    friend bool operator==(const Rect& a, const Rect& b) { return a.min == b.min && a.max == b.max; }
};

// Something that places the children of its element (a layout group).
class LayoutController {
public:
    virtual ~LayoutController() = default;
    // The height the element takes from its children; negative: its anchors decide.
    virtual float FittedHeight(const RectTransform& self) const = 0;
    // Sets the size and local position of the children it arranges (RectTransform::Drive).
    virtual void ArrangeChildren(RectTransform& self) = 0;
};

class RectTransform final : public Component {
public:
    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 a);
    void SetAnchorMax(Vec2 a);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 p);
    void SetSizeDelta(Vec2 d);
    // The size delta that gives `size` in the parent's current rect.
    void SetSize(Vec2 size);

    // Relative to the anchor reference point; setting it moves the object at
    // once (no layout needed: sizes do not depend on it).
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);

    bool ClipChildren() const { return clipChildren_; }
    void SetClipChildren(bool clip) { clipChildren_ = clip; }

    // A fade of the element and everything under it as drawn (0..1, default
    // 1; a panel fading in): it multiplies the alpha of every image and text
    // in the subtree. Drawing only: hit testing and layout ignore it.
    float GroupAlpha() const { return groupAlpha_; }
    void SetGroupAlpha(float alpha) { groupAlpha_ = alpha > 0 ? (alpha < 1 ? alpha : 1) : 0; }

    // As of the last layout.
    Vec2 Size() const { return size_; }
    Rect LocalRect() const {
        return {{-pivot_.x * size_.x, -pivot_.y * size_.y}, {(1 - pivot_.x) * size_.x, (1 - pivot_.y) * size_.y}};
    }
    // The bounding box of the rect's corners in the space of the canvas
    // above (the world's x and y when there is none).
    Rect CanvasRect() const;
    // Placed by a layout controller of the parent in the last layout (its
    // anchors and anchored position were not used).
    bool Driven() const { return driven_; }

    // The graphic on this object (first one made), if any.
    Graphic* GetGraphic() const { return graphic_; }
    LayoutController* GetLayoutController() const;

    // The rect transform of `o`, if any (fast: checks exact types).
    static RectTransform* Of(const SceneObject& o);

    // Asks the UI system for a layout before the next hit test or drawing.
    void MarkDirty();

    // --- for the UI system and layout controllers -------------------------
    // Lays this element out in a parent rect of `parentSize` whose pivot is
    // `parentPivot`, then its children. `parent` is null for an element
    // outside any rect (the canvas's children get the canvas).
    void LayOut(Vec2 parentSize, Vec2 parentPivot, const SceneObject* parent, bool parentIsUi);
    // Lays out the children of `o` (which has no rect transform or is a
    // canvas) in a rect of `size` with pivot `pivot`.
    static void LayOutChildren(SceneObject& o, Vec2 size, Vec2 pivot, bool isUi);
    // A layout controller's placement: size and pivot position in the parent's local frame.
    void Drive(Vec2 size, Vec2 pivotPosition);
    // The canvas: the size of the whole canvas, pivot at its bottom-left.
    void DriveAsCanvas(Vec2 size);

    void AttachGraphic(Graphic* g);
    void DetachGraphic(Graphic* g);
    void AttachLayout(Component* c, LayoutController* l);
    void DetachLayout(Component* c);

protected:
    void Configure(Settings& s) override;
    void OnCreate() override;
    void OnEnable() override { MarkDirty(); }
    void OnDisable() override { MarkDirty(); }

private:
    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    Vec2 size_{100, 100};
    Vec2 anchorRef_;    // the reference point as last placed (0 before the first layout)
    Vec2 parentSize_;   // of the last layout (SetSize uses it)
    SlotId refParent_;  // the parent of the last layout
    bool refParentUi_ = false;
    bool clipChildren_ = false;
    float groupAlpha_ = 1;
    bool driven_ = false;
    Graphic* graphic_ = nullptr;
    Component* layoutComp_ = nullptr;
    LayoutController* layout_ = nullptr;
};

}  // namespace host
