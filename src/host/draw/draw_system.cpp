// The drawing pass: camera lookup, the walk over the scene in hierarchy
// order, one command per drawn renderer, culling, then the contributors.
#include "host/draw/draw_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "host/core/log.h"
#include "host/core/scene.h"
#include "host/draw/camera.h"
#include "host/draw/renderer.h"
#include "host/ui/canvas.h"

namespace host {

namespace {
constexpr const char* kCameraName = "Main Camera";

bool OnScreen(const DrawRect& b, Vec2 screen) { return b.Overlaps({0, 0, screen.x, screen.y}); }
}  // namespace

DrawSystem::DrawSystem(World& world) : world_(world) {
    // The UI draws above the scene; made before the draw system, it is added here (else it adds itself).
    if (UiSystem* ui = world_.FindService<UiSystem>()) AddContributor(&ui->Drawing(), UiDraw::kContributorOrder);
}

DrawSystem::~DrawSystem() {
    if (everyFrame_) world_.RemoveSystem(this);
}

void DrawSystem::SetBuildEveryFrame(bool on) {
    if (on == everyFrame_) return;
    everyFrame_ = on;
    if (on) {
        world_.AddSystem(FramePhase::Draw, this);
    } else {
        world_.RemoveSystem(this);
    }
}

void DrawSystem::RunPhase(World&) { Build(list_); }

void DrawSystem::AddContributor(DrawContributor* contributor, int order) {
    if (contributor == nullptr) return;
    const Entry e{contributor, order, nextSeq_++};
    auto at = std::upper_bound(contributors_.begin(), contributors_.end(), e, [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    contributors_.insert(at, e);
}

void DrawSystem::RemoveContributor(DrawContributor* contributor) {
    for (Entry& e : contributors_) {
        if (e.contributor == contributor) e.contributor = nullptr;
    }
    if (building_) {
        contributorsRemoved_ = true;  // compacted after the pass that is walking the list
        return;
    }
    std::erase_if(contributors_, [](const Entry& e) { return e.contributor == nullptr; });
}

Camera* DrawSystem::FindCamera() {
    SceneObject* o = camera_.get();
    if (o == nullptr || !o->ActiveInHierarchy() || o->Name() != kCameraName) {
        o = world_.Find(kCameraName);
        camera_ = ObjectRef(o);
    }
    Camera* cam = o != nullptr ? o->GetComponent<Camera>() : nullptr;
    return cam != nullptr && cam->IsActiveAndEnabled() ? cam : nullptr;
}

void DrawSystem::Build(DrawList& list) {
    list.Clear();
    stats_ = {};
    const Vec2 logical = list.LogicalSize();
    mapping_ = {};
    mapping_.logicalSize = logical;
    Camera* cam = FindCamera();
    if (cam != nullptr && cam->orthographicSize > 0 && logical.y > 0) {
        warnedNoCamera_ = false;
        const Vec3 at = cam->Object().Position();
        mapping_.cameraCentre = {at.x + viewOffset_.x, at.y + viewOffset_.y};
        // The camera's view (2 x orthographicSize high, `aspect` times that
        // wide) fits the screen: on the 9:16 screen both sides touch, on a
        // taller one the width does and more of the world shows above and
        // below, at the same scale.
        const float byHeight = logical.y / (2 * cam->orthographicSize);
        const float byWidth = cam->aspect > 0 ? logical.x / (2 * cam->orthographicSize * cam->aspect) : byHeight;
        mapping_.pixelsPerUnit = std::min(byHeight, byWidth);
        list.SetClearColor({cam->backgroundColor.x, cam->backgroundColor.y, cam->backgroundColor.z, 1});
        list.SetKey(DrawList::kSceneLayer, 0);
        SetView();
        for (const SceneObject* root : world_.Roots()) {
            if (root->ActiveInHierarchy() && !(keepBounds_ && PassedOver(*root, nullptr, nullptr))) {
                AddChild(*root, nullptr, list, nullptr);
            }
        }
    } else if (!warnedNoCamera_) {
        warnedNoCamera_ = true;
        log::Warning("drawing: no active orthographic camera \"Main Camera\"; the scene is not drawn");
    }

    building_ = true;
    for (std::size_t i = 0; i < contributors_.size(); ++i) {
        DrawContributor* c = contributors_[i].contributor;
        if (c != nullptr) c->ContributeDraw(list);
    }
    building_ = false;
    if (contributorsRemoved_) {
        contributorsRemoved_ = false;
        std::erase_if(contributors_, [](const Entry& e) { return e.contributor == nullptr; });
    }
    list.Finish();
}

namespace {
constexpr float kFar = std::numeric_limits<float>::infinity();
// Nothing drawn yet: every union with a part gives the part.
constexpr DrawSystem::Reach kNothing{kFar, kFar, -kFar, -kFar, true};
// The share of a box's coordinates added to it, and of a position's to the
// test, for the rounding of offsets measured on an earlier frame (a few
// float steps a level of the tree; this is a hundred times that).
constexpr float kRoundingShare = 1e-5f;

void Include(DrawSystem::Reach& e, const DrawSystem::Reach& part, float dx, float dy) {
    if (!part.bounded) {
        e.bounded = false;
        return;
    }
    if (part.minX > part.maxX) return;  // nothing in it draws
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        e.bounded = false;
        return;
    }
    e.minX = std::min(e.minX, part.minX + dx);
    e.minY = std::min(e.minY, part.minY + dy);
    e.maxX = std::max(e.maxX, part.maxX + dx);
    e.maxY = std::max(e.maxY, part.maxY + dy);
}

DrawSystem::Reach FromKept(const SceneObject::SubtreeBounds& k) { return {k.minX, k.minY, k.maxX, k.maxY, k.bounded}; }
}  // namespace

void DrawSystem::SetView() {
    // The world rectangle the screen shows, widened by three pixels: one the
    // renderers' own test adds to their reach, two for rounding.
    const float ppu = mapping_.pixelsPerUnit;
    if (!(ppu > 0) || !std::isfinite(ppu)) {
        view_ = {-kFar, -kFar, kFar, kFar, true};
        return;
    }
    const float halfW = mapping_.logicalSize.x * 0.5f / ppu, halfH = mapping_.logicalSize.y * 0.5f / ppu;
    const float slack = 3 / ppu;
    const Vec2 c = mapping_.cameraCentre;
    view_ = {c.x - halfW - slack, c.y - halfH - slack, c.x + halfW + slack, c.y + halfH + slack, true};
}

float DrawSystem::CullReach(const Renderer& r, const Pose& pose) {
    // A circle round the object's origin that holds every corner however it
    // is turned (the farthest corner is no farther than the box's middle
    // plus half its diagonal). Its radius stays while the object's turn stamp
    // (its world rotation and scale) and the local bounds do.
    const LocalRect b = r.LocalBounds();
    const std::uint64_t turn = r.Object().TurnStamp();
    if (r.cullTurn_ != turn || std::memcmp(&r.cullBounds_, &b, sizeof b) != 0) {
        const Vec3 scale = pose.scale;
        const float middle = Scale(scale, Vec3{(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f, 0}).Magnitude();
        const float half = Scale(scale, Vec3{(b.max.x - b.min.x) * 0.5f, (b.max.y - b.min.y) * 0.5f, 0}).Magnitude();
        r.cullReach_ = middle + half;
        r.cullTurn_ = turn;
        r.cullBounds_ = b;
    }
    return r.cullReach_;
}

// Kept in the children's loop (inlined): most children of a full belt end here.
inline bool DrawSystem::PassedOver(const SceneObject& o, const Pose* parent, Reach* into) {
    // The subtree's box, kept while nothing in it changed (its subtree
    // stamp) and the object's world rotation and scale stayed (its turn
    // stamp): wholly off the screen, the subtree is passed over unvisited
    // (its position read from the parent's, its kept pose not made again).
    Vec3 at;
    if (parent == nullptr || !o.PositionUnder(*parent, at)) at = o.KeptPose().position;
    const SceneObject::SubtreeBounds& kept = o.KeptBounds();
    if (kept.stamp != o.SubtreeStamp() || kept.turn != o.TurnStamp() || !kept.bounded) return false;
    const float s = kRoundingShare * (std::fabs(at.x) + std::fabs(at.y));
    if (!(kept.minX > kept.maxX || at.x + kept.maxX + s <= view_.minX || at.x + kept.minX - s >= view_.maxX ||
          at.y + kept.maxY + s <= view_.minY || at.y + kept.minY - s >= view_.maxY)) {
        return false;
    }
    ++stats_.skipped;
    if (into != nullptr && parent != nullptr) {
        Include(*into, FromKept(kept), at.x - parent->position.x, at.y - parent->position.y);
    }
    return true;
}

void DrawSystem::AddChildren(const SceneObject& o, const Pose& pose, DrawList& list, Reach* reach) {
    for (const SceneObject* child : o.Children()) {
        if (!child->ActiveInHierarchy()) continue;  // nor are its children
        if (keepBounds_ && PassedOver(*child, &pose, reach)) continue;
        AddChild(*child, &pose, list, reach);
    }
}

void DrawSystem::AddChild(const SceneObject& o, const Pose* parent, DrawList& list, Reach* into) {
    if (!o.ActiveInHierarchy()) return;  // nor are its children
    if (o.Components().empty() && o.Children().empty()) return;
    if (!keepBounds_) {
        AddObject(o, o.KeptPose(), list, nullptr);
        return;
    }
    const Vec3 parentAt = parent != nullptr ? parent->position : Vec3{};
    const SceneObject::SubtreeBounds& kept = o.KeptBounds();
    const Pose& pose = o.KeptPose();
    const Vec3 at = pose.position;
    if (kept.stamp == o.SubtreeStamp() && kept.turn == o.TurnStamp()) {
        AddObject(o, pose, list, nullptr);
        if (into != nullptr) Include(*into, FromKept(kept), at.x - parentAt.x, at.y - parentAt.y);
        return;
    }
    Reach e = kNothing;
    AddObject(o, pose, list, &e);
    if (e.bounded && e.minX <= e.maxX) {
        if (!std::isfinite(e.minX) || !std::isfinite(e.minY) || !std::isfinite(e.maxX) || !std::isfinite(e.maxY)) {
            e.bounded = false;
        } else {
            const float grow = kRoundingShare * std::max(std::max(std::fabs(e.minX), std::fabs(e.maxX)),
                                                         std::max(std::fabs(e.minY), std::fabs(e.maxY)));
            e.minX -= grow;
            e.minY -= grow;
            e.maxX += grow;
            e.maxY += grow;
        }
    }
    SceneObject::SubtreeBounds& keep = o.KeptBounds();
    keep.stamp = o.SubtreeStamp();
    keep.turn = o.TurnStamp();
    keep.minX = e.minX;
    keep.minY = e.minY;
    keep.maxX = e.maxX;
    keep.maxY = e.maxY;
    keep.bounded = e.bounded;
    if (into != nullptr) Include(*into, e, at.x - parentAt.x, at.y - parentAt.y);
}

void DrawSystem::AddObject(const SceneObject& o, const Pose& pose, DrawList& list, Reach* reach) {
    for (const auto& c : o.Components()) {
        const Renderer* r = c->AsRenderer();
        if (r == nullptr || r->drawnAs_ == Renderer::DrawnAs::Nothing) continue;
        if (reach != nullptr) {
            // Every renderer counts, hidden or disabled ones too (those
            // switches are not told to the subtree stamp); a text's box comes
            // from its laid-out lines, so a subtree with one has no box.
            if (r->drawnAs_ == Renderer::DrawnAs::Text) {
                reach->bounded = false;
            } else {
                const float far = CullReach(*r, pose) * 1.001f;
                Include(*reach, {-far, -far, far, far, std::isfinite(far)}, 0, 0);
            }
        }
        // IsDrawn: the object is active in hierarchy (checked by the caller).
        if (!r->visible || !r->Enabled()) continue;
        list.SetKey(DrawList::kSceneLayer, r->sortingOrder);
        switch (r->drawnAs_) {
            case Renderer::DrawnAs::Shape: AddShape(static_cast<const ShapeRenderer&>(*r), pose, list); break;
            case Renderer::DrawnAs::Sprite: AddSprite(static_cast<const SpriteRenderer&>(*r), pose, list); break;
            case Renderer::DrawnAs::Text: AddText(static_cast<const TextRenderer&>(*r), pose, list); break;
            case Renderer::DrawnAs::Nothing: break;
        }
    }
    AddChildren(o, pose, list, reach);
}

bool DrawSystem::ScreenQuad(const Renderer& r, const Pose& pose, Vec2 (&quad)[4]) {
    // As Renderer::WorldGeometry, with the world pose of the walk.
    const Vec3 at = pose.position, scale = pose.scale;
    const Quat rot = pose.rotation;
    // Most of a full belt lies off the screen: the reach circle (a pixel to
    // spare for rounding) culls those without turning a corner.
    const float reach = CullReach(r, pose) * mapping_.pixelsPerUnit * 1.001f + 1;
    const Vec2 m = mapping_.ToScreen(at);
    const Vec2 screen = mapping_.logicalSize;
    if (m.x + reach <= 0 || m.x - reach >= screen.x || m.y + reach <= 0 || m.y - reach >= screen.y) {
        ++stats_.culled;
        return false;
    }
    const LocalRect b = r.cullBounds_;
    const Vec3 local[4] = {{b.min.x, b.min.y, 0}, {b.max.x, b.min.y, 0}, {b.max.x, b.max.y, 0}, {b.min.x, b.max.y, 0}};
    for (int i = 0; i < 4; ++i) quad[i] = mapping_.ToScreen(rot * Scale(scale, local[i]) + at);
    if (OnScreen(BoundsOfQuad(quad), mapping_.logicalSize)) return true;
    ++stats_.culled;
    return false;
}

void DrawSystem::AddShape(const ShapeRenderer& r, const Pose& pose, DrawList& list) {
    const Vec2 size = r.Size();
    if (size.x <= 0 || size.y <= 0) return;
    Vec2 q[4];
    if (!ScreenQuad(r, pose, q)) return;
    ++stats_.drawn;
    const Color tint = r.TintColor();
    const Material* m = r.DrawnMaterial();
    if (r.shape == ShapeKind::Rectangle && m != nullptr && m->MainTexture()) {
        static constexpr Vec2 kWhole[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        list.AddSpriteQuad(m->MainTexture(), q, kWhole, tint);
        return;
    }
    switch (r.shape) {
        case ShapeKind::Rectangle: list.AddShapeQuad(DrawShape::Rect, q, 0, tint); break;
        case ShapeKind::Circle: list.AddShapeQuad(DrawShape::Ellipse, q, 0, tint); break;
        case ShapeKind::RoundedBox: {
            // Local units to logical pixels along each side, the smaller one.
            const float sx = std::hypot(q[1].x - q[0].x, q[1].y - q[0].y) / size.x;
            const float sy = std::hypot(q[3].x - q[0].x, q[3].y - q[0].y) / size.y;
            list.AddShapeQuad(DrawShape::RoundedRect, q, r.cornerRadius * std::min(sx, sy), tint);
            break;
        }
    }
}

void DrawSystem::AddSprite(const SpriteRenderer& r, const Pose& pose, DrawList& list) {
    const Sprite* sprite = r.GetSprite().get();
    if (sprite == nullptr || !sprite->texture || sprite->texture->width <= 0 || sprite->texture->height <= 0) return;
    const Vec2 size = r.LocalSize();
    if (size.x <= 0 || size.y <= 0) return;
    Vec2 q[4];
    if (!ScreenQuad(r, pose, q)) return;
    ++stats_.drawn;
    const float tw = static_cast<float>(sprite->texture->width), th = static_cast<float>(sprite->texture->height);
    // Sprite rectangles count y up from the texture's bottom; texture coordinates count it down from the top.
    float u0 = sprite->rect.x / tw, u1 = (sprite->rect.x + sprite->rect.width) / tw;
    float vTop = 1 - (sprite->rect.y + sprite->rect.height) / th, vBottom = 1 - sprite->rect.y / th;
    if (r.flipX) std::swap(u0, u1);
    if (r.flipY) std::swap(vTop, vBottom);
    const Vec2 uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    list.AddSpriteQuad(sprite->texture, q, uv, r.TintColor());
}

const std::shared_ptr<const Font>& DrawSystem::TextFont() {
    // Looked up once: a font that does not load logs its error line once, not every frame.
    if (!fontTried_) {
        fontTried_ = true;
        font_ = Font::Default();
    }
    return font_;
}

void DrawSystem::AddText(const TextRenderer& r, const Pose& pose, DrawList& list) {
    if (r.text.empty() || !(r.fontSize > 0)) return;
    const Vec3 scale = pose.scale;
    const float ppu = mapping_.pixelsPerUnit;
    const float xs = std::fabs(scale.x) * ppu, ys = std::fabs(scale.y) * ppu;
    const float lineHeight = r.fontSize * ys;
    if (!(lineHeight > 0)) return;
    const std::shared_ptr<const Font>& font = TextFont();
    TextLayoutOptions options;
    options.boxWidth = r.size.x * xs;
    options.align = r.alignment;
    options.wrap = options.boxWidth > 0;
    float em = lineHeight / 1.2f;
    if (font) {
        const float perEm = font->Metrics(1).lineHeight;
        if (perEm > 0) em = lineHeight / perEm;
        font->LayoutText(r.text, em, options, layout_);
    } else {
        LayoutBoxes(r.text, em, options, layout_);
    }
    // The box around the object's origin at its pivot; the lines centred in it vertically.
    const Vec2 origin = mapping_.ToScreen(pose.position);
    const float boxW = options.boxWidth > 0 ? options.boxWidth : layout_.width;
    const float boxH = std::max(r.size.y, r.fontSize) * ys;
    const float left = origin.x - r.Pivot().x * boxW;
    const float top = origin.y - (1 - r.Pivot().y) * boxH;
    const float textTop = top + (boxH - layout_.height) * 0.5f;
    const DrawRect bounds{left, std::min(top, textTop), std::max(boxW, layout_.width), std::max(boxH, layout_.height)};
    const Vec2 q[4] = {{bounds.x, bounds.Bottom()},
                       {bounds.Right(), bounds.Bottom()},
                       {bounds.Right(), bounds.y},
                       {bounds.x, bounds.y}};
    if (!OnScreen(BoundsOfQuad(q), mapping_.logicalSize)) {
        ++stats_.culled;
        return;
    }
    ++stats_.drawn;
    list.AddText(font, em, r.TintColor(), {left, textTop}, layout_);
}

}  // namespace host
