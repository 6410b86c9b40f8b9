// The drawing pass: turns what the world shows into a draw list (draw_list.h)
// - the renderers of active objects seen through the orthographic camera on
// the object "Main Camera", then every DrawContributor (the UI canvases,
// ui_draw.h, registered by the UI system itself).
//
// Rule a caller must know: the pass runs only when asked. A front end either
// calls Build(list) when it is about to paint (a screenshot, a window frame),
// or switches SetBuildEveryFrame(true) to have List() rebuilt in the frame's
// drawing phase. A world nobody draws (headless, no screenshots) never makes
// a DrawSystem and pays nothing.
//
//   auto& draw = host::DrawSystem::Of(world);
//   host::DrawList list;                  // keep it: a warm list allocates nothing
//   draw.Build(list);
//   painter.Draw(list);
//
// The camera: the first active object named "Main Camera" carrying a Camera.
// Its world position is the middle of the screen. Its view, orthographicSize
// x 2 high and Camera::aspect times that wide, is fitted inside the logical
// screen at one scale: on a screen of the view's aspect it covers it exactly;
// on a taller one (screen_fit.h) the width fits and more world shows above and
// below; on a wider one the height fits. x right and y up in the world
// become x right and y down on the screen; z, the camera's rotation and the
// objects' depth play no part (sortingOrder and hierarchy order decide, see
// draw_list.h). Without a camera the scene adds nothing (one warning line
// until a camera appears again); contributors still run.
//
// Costs: the walk skips a subtree under an object inactive in hierarchy and
// an object with neither components nor children; poses are the objects'
// kept ones (SceneObject::KeptPose: recomputed only for what moved, and a
// piece the trigger phase placed this frame not again); a renderer keeps its
// cull radius while its object's scale and its bounds stay, and says itself
// what it draws as (no type test per renderer and frame). Each object keeps
// the box its subtree's renderers can reach (SceneObject::KeptBounds, in
// world units from its position), valid while its subtree stamp and turn
// stamp stay: a subtree whose box lies wholly off the screen (a piece far
// along the belt) is passed over without visiting it. Hidden and disabled
// renderers count in the box (those switches change no stamp); a text
// renderer gives its subtree no box (its lines are laid out to be known).
// What each renderer adds (IsDrawn() only; culled when its screen box misses
// the logical screen):
//   ShapeRenderer  Rectangle / RoundedBox / Circle as a Shape command in its
//                  world rectangle, colour TintColor(); a Rectangle whose
//                  material has a main texture draws that texture instead.
//   SpriteRenderer its sprite's part of the texture on its world rectangle
//                  (flipX / flipY mirror it), tint TintColor(); no sprite: nothing.
//   TextRenderer   its text laid out with the UI font (host::Font::Default) at
//                  fontSize x the object's world y scale as line height, in
//                  its box (width: size.x, 0 = one unbroken line; wrapped when
//                  the box has a width), lines centred vertically in the box,
//                  upright. With no font (one error line from the font) the
//                  text's glyphs are boxes (LayoutBoxes).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/core/handle.h"
#include "host/core/world.h"
#include "host/draw/draw_list.h"
#include "host/draw/font.h"

namespace host {

class Camera;
class Renderer;
class ShapeRenderer;
class SpriteRenderer;
class TextRenderer;

// A later layer that adds to the frame's list after the scene (a UI canvas).
// It sets its own key (DrawList::SetKey) before adding; contributors run in
// ascending `order`, then in the order they were added.
// WARNING: not owned; remove it before it is destroyed.
class DrawContributor {
public:
    virtual ~DrawContributor() = default;
    virtual void ContributeDraw(DrawList& list) = 0;
};

// World <-> logical screen for one camera and logical size.
struct ScreenMapping {
    Vec2 cameraCentre;        // world x, y at the screen's middle
    float pixelsPerUnit = 0;  // logical pixels per world unit
    Vec2 logicalSize;
    Vec2 ToScreen(Vec3 world) const {
        return {logicalSize.x * 0.5f + (world.x - cameraCentre.x) * pixelsPerUnit,
                logicalSize.y * 0.5f - (world.y - cameraCentre.y) * pixelsPerUnit};
    }
    Vec2 ToWorld(Vec2 screen) const {
        if (pixelsPerUnit <= 0) return cameraCentre;
        return {cameraCentre.x + (screen.x - logicalSize.x * 0.5f) / pixelsPerUnit,
                cameraCentre.y - (screen.y - logicalSize.y * 0.5f) / pixelsPerUnit};
    }
};

class DrawSystem final : public FrameSystem, public WorldService {
public:
    explicit DrawSystem(World& world);
    ~DrawSystem() override;
    DrawSystem(const DrawSystem&) = delete;
    DrawSystem& operator=(const DrawSystem&) = delete;

    static DrawSystem& Of(World& world) { return world.Service<DrawSystem>(); }

    // Clears `list` and fills it: the camera's background as clear colour,
    // the scene, the contributors; then Finish(). Keeps the list's logical size.
    void Build(DrawList& list);

    // While on, List() is rebuilt in every frame's drawing phase.
    void SetBuildEveryFrame(bool on);
    bool BuildsEveryFrame() const { return everyFrame_; }
    DrawList& List() { return list_; }
    const DrawList& List() const { return list_; }

    void AddContributor(DrawContributor* contributor, int order = 0);
    void RemoveContributor(DrawContributor* contributor);

    // A shift of the scene's view in world units, added to the camera's
    // position when the scene is drawn (a camera shake, host/fx/shake.h);
    // the camera object, the UI and pointer input stay as they are.
    void SetViewOffset(Vec2 worldOffset) { viewOffset_ = worldOffset; }
    Vec2 ViewOffset() const { return viewOffset_; }

    // On (the default), a subtree whose kept box lies wholly off the screen
    // is passed over; off, every renderer is visited and culled by itself
    // and no box is read or kept (the reference the kept boxes are tested
    // against; the list is the same either way).
    void SetKeepBounds(bool on) { keepBounds_ = on; }

    // The mapping of the last Build (zero pixelsPerUnit when it had no camera).
    const ScreenMapping& Mapping() const { return mapping_; }

    struct Stats {
        std::size_t drawn = 0;    // renderers that added a command
        std::size_t culled = 0;   // drawn renderers visited whose box missed the screen
        std::size_t skipped = 0;  // subtrees passed over whole: their kept box missed the screen
    };

    // Where a subtree's renderers can reach: a box in world units (x, y)
    // from its object's world position; empty (min above max) when nothing
    // in it draws; unbounded when something in it has no box.
    struct Reach {
        float minX, minY, maxX, maxY;
        bool bounded;
    };
    const Stats& LastStats() const { return stats_; }

    void RunPhase(World& world) override;

private:
    struct Entry {
        DrawContributor* contributor;
        int order;
        std::uint64_t seq;
    };
    // An object's world pose: its kept one (SceneObject::KeptPose).
    using Pose = SceneObject::WorldPose;
    Camera* FindCamera();
    // Adds what `o` and its subtree draw, passing over what its kept box
    // says is off the screen; with `into`, grows that box (of the parent,
    // whose pose is `parent`; null for a root) by this subtree's.
    void AddChild(const SceneObject& o, const Pose* parent, DrawList& list, Reach* into);
    // The renderers of `o` (active in hierarchy, at `pose`), then its
    // children; with `reach`, grows it by what they can reach (from `o`).
    void AddObject(const SceneObject& o, const Pose& pose, DrawList& list, Reach* reach);
    void AddChildren(const SceneObject& o, const Pose& pose, DrawList& list, Reach* reach);
    // True (and `into` grown) when `o`'s kept box says its subtree is off the screen.
    bool PassedOver(const SceneObject& o, const Pose* parent, Reach* into);
    float CullReach(const Renderer& r, const Pose& pose);
    void SetView();
    void AddShape(const ShapeRenderer& r, const Pose& pose, DrawList& list);
    void AddSprite(const SpriteRenderer& r, const Pose& pose, DrawList& list);
    void AddText(const TextRenderer& r, const Pose& pose, DrawList& list);
    bool ScreenQuad(const Renderer& r, const Pose& pose, Vec2 (&quad)[4]);  // false: culled
    const std::shared_ptr<const Font>& TextFont();

    World& world_;
    DrawList list_;
    bool everyFrame_ = false;
    std::vector<Entry> contributors_;
    std::uint64_t nextSeq_ = 0;
    bool building_ = false, contributorsRemoved_ = false;
    ObjectRef camera_;
    bool warnedNoCamera_ = false;
    ScreenMapping mapping_;
    bool keepBounds_ = true;
    Reach view_{};  // the world rectangle on the screen, widened for the kept boxes' test
    Vec2 viewOffset_;
    Stats stats_;
    std::shared_ptr<const Font> font_;
    bool fontTried_ = false;
    TextLayout layout_;  // scratch, reused
};

}  // namespace host
