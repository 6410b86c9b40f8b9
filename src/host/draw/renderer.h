// Renderers: what a scene object shows - a flat shape, a sprite or a line of
// text - as plain data in the object's local frame (x right, y up, size in
// local units around a pivot). The drawing pass reads them into a draw list:
// WorldGeometry() gives the rectangle's corners in world space (the object's
// world transform applied to the local rect) and TintColor() the colour after
// the material. Nothing here draws.
//
// Material rule (the one a caller must know):
// - SharedMaterial() is the material the renderer was given, typically a
//   loaded resource shared with every other user: changing it changes them all.
// - OwnMaterial() is this renderer's private copy, made from the shared one on
//   the first call (an empty material when none is shared); from then on the
//   renderer draws with its own copy and the shared one stays as it was.
//   SetSharedMaterial drops the own copy.
//
// Template settings (all optional), every renderer:
//   "material": {"$resource": "Materials/Sky"} or null, "color": [r, g, b(, a)],
//   "sortingOrder": 0, "visible": true, "pivot": [0.5, 0.5]
// ShapeRenderer: "shape": "rectangle" | "circle" | "roundedBox", "size": [w, h], "cornerRadius": r
// SpriteRenderer: "sprite": {"$resource": "Textures/x"}, "size": [w, h] ([0, 0]: the sprite's own
//   size in units), "flipX", "flipY"
// TextRenderer: "text": "UTF-8", "fontSize": line height in units, "alignment": "left" | "center" |
//   "right", "size": [w, h] (the layout box; see LocalSize)
// A material or sprite path that does not load makes the setting fail.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "host/core/component.h"
#include "host/core/math.h"
#include "host/draw/font.h"  // TextAlign
#include "host/draw/material.h"
#include "host/draw/texture.h"

namespace host {

// A rectangle in the object's local frame.
struct LocalRect {
    Vec2 min, max;
    Vec2 Size() const { return max - min; }
};

// World-space corners of a renderer's rectangle, counter-clockwise from the
// local bottom-left: bottom-left, bottom-right, top-right, top-left.
struct WorldQuad {
    Vec3 corners[4];
    Vec3 Center() const { return (corners[0] + corners[2]) * 0.5f; }
};

class Renderer : public Component {
public:
    bool visible = true;
    int sortingOrder = 0;  // higher draws later (on top)
    Color color = Color::White();

    // 0..1 of the size; the object's origin sits here (default the middle).
    // What decides the rectangle (the pivot here, the sizes and the sprite
    // below) changes through setters, which tell the object's subtree stamp
    // (SceneObject::SubtreeStamp), so the drawing pass may keep a subtree's
    // bounds from frame to frame.
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 pivot);

    const std::shared_ptr<Material>& SharedMaterial() const { return shared_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // WARNING: the reference stays valid until SetSharedMaterial or the
    // renderer's destruction; do not keep it across frames, call again.
    Material& OwnMaterial();
    bool HasOwnMaterial() const { return own_ != nullptr; }
    // The material drawn: the own copy if made, else the shared one, else none.
    const Material* DrawnMaterial() const { return own_ ? own_.get() : shared_.get(); }

    // Size of the rectangle in local units.
    virtual Vec2 LocalSize() const = 0;
    LocalRect LocalBounds() const;
    WorldQuad WorldGeometry() const;
    // `color` times the material's "_Color" (when it has one), plus its
    // "_EmissionColor" while the "_EMISSION" keyword is on; red, green and
    // blue clamped to 0..1.
    Color TintColor() const;
    // Visible, enabled and active in hierarchy.
    bool IsDrawn() const { return visible && IsActiveAndEnabled(); }

    const Renderer* AsRenderer() const final { return this; }

protected:
    // What the drawing pass adds for it: fixed by the three kinds below (and
    // inherited by their subclasses); another kind of renderer adds nothing.
    enum class DrawnAs : std::uint8_t { Nothing, Shape, Sprite, Text };
    Renderer() = default;
    explicit Renderer(DrawnAs as) : drawnAs_(as) {}
    // The settings every renderer shares; subclasses call it first.
    void Configure(Settings& s) override;
    // Writes a value that decides the rectangle; one that compares unequal
    // (a NaN always does) tells the subtree stamp.
    template <class T>
    void SetGeometry(T& field, T value) {
        const bool same = field == value;
        field = std::move(value);
        if (!same) GeometryChanged();
    }

private:
    friend class DrawSystem;
    void GeometryChanged();

    Vec2 pivot_{0.5f, 0.5f};
    DrawnAs drawnAs_ = DrawnAs::Nothing;
    std::shared_ptr<Material> shared_;
    std::unique_ptr<Material> own_;
    // The drawing pass's cull radius in world units round the object's
    // origin, kept for the object's turn stamp (its world rotation and
    // scale) and the local bounds it was made from (draw_system.cpp).
    mutable std::uint64_t cullTurn_ = 0;
    mutable LocalRect cullBounds_;
    mutable float cullReach_ = 0;
};

enum class ShapeKind { Rectangle, Circle, RoundedBox };

class ShapeRenderer : public Renderer {
public:
    ShapeKind shape = ShapeKind::Rectangle;
    float cornerRadius = 0.1f;  // RoundedBox only, local units

    ShapeRenderer() : Renderer(DrawnAs::Shape) {}
    // The box in local units (default 1 x 1); a circle is the ellipse inside it.
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 size) { SetGeometry(size_, size); }
    Vec2 LocalSize() const override { return size_; }

protected:
    void Configure(Settings& s) override;

private:
    Vec2 size_{1, 1};
};

class SpriteRenderer : public Renderer {
public:
    bool flipX = false;
    bool flipY = false;

    SpriteRenderer() : Renderer(DrawnAs::Sprite) {}
    // The picture; none draws nothing.
    const std::shared_ptr<const Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { SetGeometry(sprite_, std::move(sprite)); }
    // The size in local units; zero: the sprite's own size in units.
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 size) { SetGeometry(size_, size); }
    Vec2 LocalSize() const override;

protected:
    void Configure(Settings& s) override;

private:
    std::shared_ptr<const Sprite> sprite_;
    Vec2 size_{0, 0};
};

// World-space text. The layout box is `size`; a zero width means one line
// that the text pass sizes itself (the box then has no width here), a height
// below `fontSize` is taken as one line.
class TextRenderer : public Renderer {
public:
    std::string text;        // UTF-8
    float fontSize = 0.25f;  // line height in local units
    TextAlign alignment = TextAlign::Center;
    Vec2 size{0, 0};

    TextRenderer() : Renderer(DrawnAs::Text) {}
    Vec2 LocalSize() const override;

protected:
    void Configure(Settings& s) override;
};

}  // namespace host
