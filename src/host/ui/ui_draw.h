// UI drawing: the draw-list contributor that paints the user interface - every
// enabled canvas of a UiSystem, bottom first, each element's image or text in
// the stacking order hit testing uses (canvas.h), above the scene.
//
// Rule a caller must know: nothing to install. The UI system owns one and
// registers it with the world's draw system whichever of the two is made
// first; a world nobody draws makes no draw system and pays nothing.
//
// What it adds, per canvas, with the key (DrawList::kOverlayLayer, the canvas's
// sort order); canvases of equal order keep the UI's order (append sequence):
//   Image  its DrawRect() as a sprite quad (the sprite's part of its texture)
//          or, without a sprite, a filled rect; colour Graphic::DrawColor()
//          (so a button's pressed tint shows). Fully transparent: nothing.
//   Text   the glyphs of Text::Layout() at its BlockTopLeft(), upright, at the
//          font size times the element's scale on screen; without a font the
//          glyphs are boxes (DrawList::LayoutBoxes), so a missing font shows.
//   Clip   an element whose rect clips its children (a ScrollRect's viewport,
//          RectTransform::ClipChildren) brackets them with PushClip / PopClip.
//          An image or text whose screen box lies wholly outside the open
//          clip, by more than kClipSlack, is left out: nobody sees it, and a
//          picture made on first use (a list's card) is made only when it
//          scrolls into view. The test is conservative (a text's box is its
//          glyphs' pen positions widened by two ems), so what is painted
//          stays the same to the pixel.
// Inactive objects and disabled graphics add nothing; a nested canvas is drawn
// as its own canvas, not as part of its parent's tree. An element's group
// alpha (RectTransform::GroupAlpha) multiplies the alpha of its subtree; a
// subtree at 0 adds nothing. The picture of a panel that has just left
// (UiTransitions, ui_transition.h) comes first, under the live UI.
//
// Coordinates: canvas units -> the UI's screen pixels (Canvas::ScaleFactor,
// y up from the game area's bottom-left) -> the list's logical pixels (y down
// from the top-left), scaled by LogicalSize() / UiSystem::ScreenSize(), so a
// screen size other than the logical size still fills the logical screen.
// Allocation: none per frame once warm (the scratch layout is reused).
#pragma once

#include "host/draw/draw_list.h"
#include "host/draw/draw_system.h"
#include "host/draw/font.h"

namespace host {

class Canvas;
class SceneObject;
class UiSystem;

class UiDraw final : public DrawContributor {
public:
    // Contributor order: after the scene, before later overlays of higher order.
    static constexpr int kContributorOrder = 0;

    explicit UiDraw(UiSystem& ui) : ui_(ui) {}
    UiDraw(const UiDraw&) = delete;
    UiDraw& operator=(const UiDraw&) = delete;

    // Lays out what changed (UiSystem::Refresh), then adds every canvas.
    void ContributeDraw(DrawList& list) override;

    // Adds `o` and its subtree as the last frame drew it, with its canvas's
    // key, into `list` (the picture of a panel about to leave). False, adding
    // nothing, before the first drawn frame (nobody has seen it) or when `o`
    // is on no canvas or not active.
    bool AddSubtree(const SceneObject& o, DrawList& list);

    // Logical pixels an item may lie outside its clip and still be drawn:
    // room for a painter's edge smoothing and the rounding of the clip to
    // whole pixels (1.5 output pixels down to a fifth of the logical size).
    static constexpr float kClipSlack = 8;

    // On (the default), items wholly outside their clip are left out; off,
    // every item is added (the reference the cull is tested against).
    void SetCullOutsideClip(bool on) { cullOutsideClip_ = on; }

    struct Stats {
        std::size_t images = 0, texts = 0, clips = 0;  // commands and clips added by the last pass
        std::size_t outsideClip = 0;                   // images and texts left out wholly outside their clip
    };
    const Stats& LastStats() const { return stats_; }

private:
    // Canvas space -> logical pixels for the canvas being drawn.
    struct Mapping {
        float kx = 1, ky = 1;  // logical pixels per canvas unit
        float height = 0;      // logical height (y flips)
        Vec2 ToLogical(Vec2 c) const { return {c.x * kx, height - c.y * ky}; }
    };
    void AddCanvas(Canvas& canvas, DrawList& list);
    bool SetMapping(const Canvas& canvas, Vec2 logical);
    void AddTree(const SceneObject& o, const SceneObject& canvasObject, DrawList& list, float alpha);
    // True (and counted) when `box`, in logical pixels, lies wholly outside
    // the list's open clip widened by kClipSlack.
    bool OutsideClip(const DrawList& list, const DrawRect& box);

    UiSystem& ui_;
    Vec2 lastLogical_;  // the logical size of the last list drawn (0 before the first)
    Mapping map_;
    Stats stats_;
    TextLayout scratch_;  // scaled or stand-in text layouts, reused
    bool cullOutsideClip_ = true;
};

}  // namespace host
