// Canvases and the UI system: the root of a user-interface tree, its logical
// resolution and scaling to the screen, and the per-world service that keeps
// the canvases' layout current and routes the pointer to their elements.
//
// Canvas space: a canvas is a rect of Size() canvas units in its object's
// local frame, bottom-left at the origin, x right, y up. Canvas units are
// pixels of the reference resolution (default portrait 1080 x 1920); a
// sprite's pixel is one canvas unit at its native size. The canvas scales to
// the screen by matching the reference width (default: on a taller phone the
// canvas grows taller) or height; Size() is the screen size over the scale.
// Letterboxing is the front end's business: the screen size given to
// UiSystem::SetScreenSize is the game's area in pixels, and pointer events
// come in those pixels, x right, y up from its bottom-left corner.
//
// Stacking, which hit testing and drawing share (later = on top):
//   1. canvases by sort order (equal orders: the one enabled later on top);
//   2. within a canvas, the tree in depth-first order: a parent before its
//      children, siblings in order, so later siblings and deeper children
//      are on top.
// Hit testing finds the topmost element whose graphic receives pointer
// events (Graphic::raycastTarget) under the pointer, inside every clipping
// ancestor; elements without a receiving graphic are transparent to it. The
// game's two canvases:
//   - the start scene's canvas, sort order 0: the hammer's touch area, a
//     full-screen receiving element;
//   - the UI root "Canvas", sort order 1, children "Layer1" .. "Layer5" in
//     that order (Layer5 on top). A main page or popup has a full-screen
//     receiving background and so blocks the touch area; the HUD's root and
//     texts do not receive, only its buttons do, so a touch anywhere else
//     reaches the touch area below.
//
// Template settings of "Canvas" (all optional): "referenceResolution": [w, h],
// "match": "width" | "height", "sortOrder": 0, "safeArea": false.
//
// Safe area: a phone's screen may have parts the UI should keep clear of (a
// notch, rounded corners, the home bar); the front end gives their widths as
// UiSystem::SetSafeArea. A canvas with "safeArea" lays its children out in
// the canvas inset by them (children anchored to the top sit below the
// notch); other canvases (the touch area's) keep the whole screen. With no
// insets both are the same.
//
// Layout runs in UiSystem::Refresh: in the drawing phase of every frame and
// before every hit test, and only when something changed (a rect setting, a
// screen size, the tree's shape or active flags); otherwise it costs one walk
// over the canvas trees comparing a checksum of their shape, no writes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/core/component.h"
#include "host/core/world.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_draw.h"
#include "host/ui/ui_pointer_router.h"
#include "host/ui/ui_transition.h"

namespace host {

class ScrollRect;
class UiSystem;

enum class MatchAxis { Width, Height };

class Canvas final : public Component {
public:
    static constexpr Vec2 kDefaultReference{1080, 1920};

    Vec2 ReferenceResolution() const { return reference_; }
    void SetReferenceResolution(Vec2 r);
    MatchAxis Match() const { return match_; }
    void SetMatch(MatchAxis m);
    int SortOrder() const { return sortOrder_; }
    void SetSortOrder(int order);

    bool SafeArea() const { return safeArea_; }
    void SetSafeArea(bool on);
    // The rect its children are laid out in, in canvas units: the whole
    // canvas, or with SafeArea() the canvas less the UI system's insets.
    Rect ChildArea() const;

    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas in canvas units.
    Vec2 Size() const;
    Vec2 ScreenToCanvas(Vec2 screen) const;
    Vec2 CanvasToScreen(Vec2 canvas) const;

protected:
    void Configure(Settings& s) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    Vec2 ScreenSize() const;

    Vec2 reference_ = kDefaultReference;
    MatchAxis match_ = MatchAxis::Width;
    int sortOrder_ = 0;
    bool safeArea_ = false;
    UiSystem* ui_ = nullptr;  // while enabled
    std::uint64_t enabledSeq_ = 0;
    std::uint64_t shape_ = 0;  // checksum of the tree at the last layout
    Vec2 laidOutSize_{-1, -1};
};

// The user interface of one world: canvases in stacking order, the screen,
// layout and the pointer router (installed on the world when made).
// NOTE: made by UiSystem::Of(world) (World::Service) on first use, usually by
// the first canvas; it replaces any pointer router installed before.
class UiSystem final : public WorldService, public FrameSystem {
public:
    static constexpr Vec2 kDefaultScreen = Canvas::kDefaultReference;

    explicit UiSystem(World& world);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    static UiSystem& Of(World& world) { return world.Service<UiSystem>(); }

    // The game's area in pixels (default: the reference resolution, so canvas
    // units are screen pixels).
    void SetScreenSize(Vec2 pixels);
    Vec2 ScreenSize() const { return screen_; }

    // The widths of the screen's unsafe edges, in the same pixels; negative
    // or not finite counts as 0, and each pair is kept below the screen's size.
    struct Insets {
        float left = 0, bottom = 0, right = 0, top = 0;
        friend constexpr bool operator==(const Insets& a, const Insets& b) {
            return a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.top == b.top;
        }
    };
    void SetSafeArea(Insets pixels);
    Insets SafeAreaInsets() const { return insets_; }

    // Enabled canvases in drawing order (bottom first).
    const std::vector<Canvas*>& Canvases() const { return canvases_; }
    // Lays out what changed since the last call.
    void Refresh();
    void MarkDirty() { dirty_ = true; }
    std::uint64_t LayoutCount() const { return layouts_; }  // canvases laid out so far (tests, benchmarks)

    // The rect (canvas space) that clips `o` when drawn: the intersection of
    // its clipping ancestors' rects; none when nothing clips it.
    std::optional<Rect> ClipRect(const SceneObject& o) const;

    UiPointerRouter& Router() { return router_; }
    // What paints the canvases (ui_draw.h); registered with the world's draw
    // system by whichever of the two is made second.
    UiDraw& Drawing() { return draw_; }
    // The panels' fades (ui_transition.h).
    UiTransitions& Transitions() { return transitions_; }
    void RunPhase(World& world) override;

    // --- for the UI components ----------------------------------------------
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    void SortCanvases();
    void AddScrollRect(ScrollRect* s);
    void RemoveScrollRect(ScrollRect* s);

private:
    void LayOut(Canvas& c);

    World& world_;
    UiPointerRouter router_;
    UiDraw draw_{*this};
    UiTransitions transitions_{*this, world_};
    std::vector<Canvas*> canvases_;
    std::vector<ScrollRect*> scrollRects_;
    Vec2 screen_ = kDefaultScreen;
    Insets insets_;
    std::uint64_t nextSeq_ = 1;
    std::uint64_t layouts_ = 0;
    bool dirty_ = true;
};

}  // namespace host
