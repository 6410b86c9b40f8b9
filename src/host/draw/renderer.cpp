// Renderer data: materials, local and world rectangles, tint, template settings.
#include "host/draw/renderer.h"

#include <algorithm>

#include "host/core/scene.h"
#include "host/io/resources.h"
#include "host/io/template.h"

namespace host {

namespace {
float Clamp01(float x) { return std::clamp(x, 0.f, 1.f); }

// "material": a resource path, {"$resource": path} or null.
std::shared_ptr<Material> MaterialSetting(Settings& s, const char* key) {
    // An empty path means no material and returns before any load, so a template can clear a
    // material without raising an error.
    const std::string path = s.Resource(key);
    if (path.empty()) return nullptr;
    auto m = Resources::LoadMaterial(path);
    if (!m) s.Fail(key, "refers to \"" + path + "\", which is no material");
    return m;
}

float NonNegative(Settings& s, const char* key, float fallback) {
    const float f = s.Float(key, fallback);
    // The fallback passes through the same test as a value from the template, so a negative number
    // already held by the renderer is reported too.
    if (f < 0) s.Fail(key, "must not be negative");
    return f;
}

Vec2 NonNegativeSize(Settings& s, const char* key, Vec2 fallback) {
    const Vec2 v = s.Vector2(key, fallback);
    if (v.x < 0 || v.y < 0) s.Fail(key, "must not be negative");
    return v;
}
}  // namespace

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    shared_ = std::move(material);
    // Without this, DrawnMaterial would go on preferring the old private copy and the new shared
    // material would not show. It runs even when the same pointer is set again, and it ends the
    // life of any reference OwnMaterial returned.
    own_.reset();
}

// Copies the shared material once, on the first call. The copy carries its keywords, properties
// and revision, and points to the same read-only texture. Edits made to the shared material
// afterwards do not reach it.
Material& Renderer::OwnMaterial() {
    if (!own_) {
        if (shared_) {
            own_ = std::make_unique<Material>(*shared_);
            // A shared "Materials/Sky" gives a copy named "Materials/Sky (Instance)", which tells
            // the two apart by name.
            own_->SetName(shared_->Name() + " (Instance)");
        } else {
            own_ = std::make_unique<Material>("(own)");
        }
    }
    return *own_;
}

void Renderer::SetPivot(Vec2 pivot) { SetGeometry(pivot_, pivot); }

void Renderer::GeometryChanged() {
    // A renderer not yet attached has no object whose stamp could be changed, so pivots and sizes
    // may be set beforehand.
    if (Attached()) Object().NoteSubtreeChange();
}

// Places the rectangle so that the pivot point falls on the local origin. Size (2, 1) with pivot
// (0.5, 0.5) gives min (-1, -0.5) and max (1, 0.5); pivot (0, 0) would put the origin at the
// bottom-left corner.
LocalRect Renderer::LocalBounds() const {
    const Vec2 s = LocalSize();
    const Vec2 min{-pivot_.x * s.x, -pivot_.y * s.y};
    return {min, min + s};
}

// Transforms the four corners one by one, so a rotated object yields a tilted quad and not an
// axis-aligned box. Center() relies on corners 0 and 2 being opposite, so keep this order. The
// renderer must be attached to an object.
WorldQuad Renderer::WorldGeometry() const {
    const LocalRect r = LocalBounds();
    const SceneObject& o = Object();
    return {{o.TransformPoint({r.min.x, r.min.y, 0}), o.TransformPoint({r.max.x, r.min.y, 0}),
             o.TransformPoint({r.max.x, r.max.y, 0}), o.TransformPoint({r.min.x, r.max.y, 0})}};
}

// Multiplies first, then adds emission, and clamps only the final sum. White with "_Color" (0.2,
// 0.2, 0.2, 1) and emission (1, 0.5, 0) sums to (1.2, 0.7, 0.2) and is returned as (1, 0.7, 0.2,
// 1). The emission's alpha is not used.
Color Renderer::TintColor() const {
    Color c = color;
    if (const Material* m = DrawnMaterial()) {
        if (m->HasColor(Material::kColor)) c = c * m->GetColor(Material::kColor);
        if (m->IsKeywordEnabled(Material::kEmissionKeyword) && m->HasColor(Material::kEmissionColor)) {
            const Color e = m->GetColor(Material::kEmissionColor);
            c.r += e.r;
            c.g += e.g;
            c.b += e.b;
        }
    }
    return {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)};
}

void Renderer::Configure(Settings& s) {
    // The key's presence is tested first because null and absent differ: null removes the
    // material, while an absent key keeps the one already set.
    if (s.Has("material")) SetSharedMaterial(MaterialSetting(s, "material"));
    if (const Value* v = s.Raw("color")) {
        if (!ColorFromValue(*v, color)) s.Fail("color", "must be [r, g, b] or [r, g, b, a]");
    }
    // The current value is the fallback here and below, so a setting the template leaves out keeps
    // what the renderer already has.
    sortingOrder = s.Int("sortingOrder", sortingOrder);
    visible = s.Bool("visible", visible);
    SetPivot(s.Vector2("pivot", pivot_));
}

// ---------------------------------------------------------------------------

void ShapeRenderer::Configure(Settings& s) {
    Renderer::Configure(s);
    if (s.Has("shape")) {
        const std::string k = s.String("shape");
        if (k == "rectangle") {
            shape = ShapeKind::Rectangle;
        } else if (k == "circle") {
            shape = ShapeKind::Circle;
        } else if (k == "roundedBox") {
            shape = ShapeKind::RoundedBox;
        } else {
            s.Fail("shape", "must be \"rectangle\", \"circle\" or \"roundedBox\"");
        }
    }
    // Uses the setter, not the field, so that a changed size reaches the object's subtree stamp.
    SetSize(NonNegativeSize(s, "size", size_));
    cornerRadius = NonNegative(s, "cornerRadius", cornerRadius);
}

// ---------------------------------------------------------------------------

Vec2 SpriteRenderer::LocalSize() const {
    // One positive side is enough to use the explicit size: [2, 0] stays 2 by 0. With both sides
    // zero the sprite decides, and without a sprite the result is an empty rectangle.
    if (size_.x > 0 || size_.y > 0) return size_;
    return sprite_ ? sprite_->UnitSize() : Vec2{};
}

void SpriteRenderer::Configure(Settings& s) {
    Renderer::Configure(s);
    if (s.Has("sprite")) {
        const std::string_view path = s.ResourceView("sprite");
        // A missing or broken picture shows as the placeholder (one error
        // line names the file); only a refused path fails the template.
        SetSprite(path.empty() ? nullptr : Resources::LoadSpriteOrPlaceholder(path));
        if (!path.empty() && !sprite_) s.Fail("sprite", "refers to \"" + std::string(path) + "\", which is no texture");
    }
    SetSize(NonNegativeSize(s, "size", size_));
    flipX = s.Bool("flipX", flipX);
    flipY = s.Bool("flipY", flipY);
}

// ---------------------------------------------------------------------------

Vec2 TextRenderer::LocalSize() const { return {size.x, std::max(size.y, fontSize)}; }

void TextRenderer::Configure(Settings& s) {
    Renderer::Configure(s);
    text = s.String("text", text);
    // The line height is also the least height of the box through LocalSize: "size" [3, 0] with
    // "fontSize" 0.25 gives a rectangle of 3 by 0.25.
    fontSize = NonNegative(s, "fontSize", fontSize);
    if (s.Has("alignment")) {
        const std::string a = s.String("alignment");
        if (a == "left") {
            alignment = TextAlign::Left;
        } else if (a == "center") {
            alignment = TextAlign::Center;
        } else if (a == "right") {
            alignment = TextAlign::Right;
        } else {
            s.Fail("alignment", "must be \"left\", \"center\" or \"right\"");
        }
    }
    size = NonNegativeSize(s, "size", size);
}

}  // namespace host
