// The draw list: one frame's picture as plain commands in logical screen
// coordinates, for a front end (SDL window, offscreen PNG, browser canvas) to
// turn into pixels. Nothing here draws, and nothing here knows a window.
//
// Rule a caller must know: commands are painted in the order Finish() leaves
// them in, ascending by (layer, order, append sequence):
//   - layer: kSceneLayer (0) for the scene's renderers, kOverlayLayer (100)
//     for screen-space UI canvases; other values are free for later layers;
//   - order: the renderer's sortingOrder in the scene; a canvas's sort order
//     for the UI (every element of one canvas shares its canvas's key);
//   - append sequence: the order the commands were added. The scene pass adds
//     renderers in hierarchy order (roots in order, an object before its
//     children, children by sibling index; components in their order on the
//     object), so for equal keys a later sibling draws on top.
// Set the key with SetKey before adding; it holds until changed or Clear().
//
// Coordinates: logical pixels of a portrait screen, origin top-left, x right,
// y down; the logical size is the list's parameter (default 1080 x 1920). A
// front end scales the logical screen uniformly into its pixels (centred).
//
// Clipping: PushClip / PopClip bracket commands (a scrolling list's rows);
// every command records the intersection of the clips open when it was
// added, so sorting never separates a command from its clip. A pop without a
// push does nothing; clips left open end with Clear().
//
// Allocation: Clear() keeps every buffer's capacity, so a list rebuilt each
// frame allocates nothing once it has held a frame that large. Textures and
// fonts are held by shared_ptr (no allocation to copy).
//
//   host::DrawList list;                      // 1080 x 1920
//   list.Clear();
//   list.SetKey(host::DrawList::kOverlayLayer, canvasSortOrder);
//   list.AddRect({20, 20, 200, 80}, host::Color::Black());
//   list.PushClip({0, 300, 1080, 900});
//   list.AddText(font, 48, host::Color::White(), {40, 320}, layout);
//   list.PopClip();
//   list.Finish();                            // painter's order
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/core/math.h"
#include "host/draw/font.h"
#include "host/draw/texture.h"

namespace host {

// An axis-aligned rectangle in logical pixels: top-left corner and size.
struct DrawRect {
    float x = 0, y = 0, width = 0, height = 0;
    float Right() const { return x + width; }
    float Bottom() const { return y + height; }
    bool Empty() const { return !(width > 0) || !(height > 0); }
    bool Overlaps(const DrawRect& o) const {
        return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom();
    }
    static DrawRect Intersect(const DrawRect& a, const DrawRect& b);
    friend constexpr bool operator==(DrawRect a, DrawRect b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

enum class DrawKind : std::uint8_t {
    Shape,    // a filled rectangle, rounded rectangle or ellipse inside `quad`
    Polygon,  // a filled convex polygon: vertices [first, first + count) of Vertices()
    Sprite,   // `texture` mapped onto `quad` with `uv`, times `color`
    Text,     // glyphs [first, first + count) of Glyphs() in `font` at `fontSize`, in `color`
};

enum class DrawShape : std::uint8_t { Rect, RoundedRect, Ellipse };

// A glyph placed on the logical screen.
struct DrawGlyph {
    char32_t codepoint = 0;
    std::uint32_t glyph = 0;  // the font's glyph index (0: its missing glyph)
    float x = 0, y = 0;       // pen position on the baseline, logical pixels
    float advance = 0;
};

struct DrawCommand {
    DrawKind kind = DrawKind::Shape;
    DrawShape shape = DrawShape::Rect;
    int layer = 0, order = 0;  // sort key (see the file's first lines)
    std::uint32_t sequence = 0;
    // 0: no clip; otherwise Clips()[clip - 1] is the effective clip rectangle.
    std::uint32_t clip = 0;
    Color color;
    // Shape and sprite: the corners bottom-left, bottom-right, top-right,
    // top-left of the source rectangle (a parallelogram; rotation allowed).
    Vec2 quad[4];
    // Sprite: texture coordinates per corner, 0..1, (0, 0) the image's top-left.
    Vec2 uv[4];
    float radius = 0;  // RoundedRect: corner radius in logical pixels
    std::shared_ptr<const Texture> texture;
    // Text: null when no font loaded; the glyphs then stand for boxes
    // (`advance` wide, from `ascent` above to `descent` below the baseline).
    std::shared_ptr<const Font> font;
    float fontSize = 0;  // pixels per em, logical
    float ascent = 0, descent = 0;
    std::uint32_t first = 0, count = 0;

    // Bounding box of `quad` (shapes and sprites).
    DrawRect QuadBounds() const;
};

// Axis-aligned bounding box of four corners.
DrawRect BoundsOfQuad(const Vec2 (&q)[4]);

class DrawList {
public:
    static constexpr int kSceneLayer = 0;
    static constexpr int kOverlayLayer = 100;
    static constexpr Vec2 kDefaultLogicalSize{1080, 1920};

    explicit DrawList(Vec2 logicalSize = kDefaultLogicalSize);

    Vec2 LogicalSize() const { return logicalSize_; }
    void SetLogicalSize(Vec2 size) { logicalSize_ = size; }
    DrawRect Screen() const { return {0, 0, logicalSize_.x, logicalSize_.y}; }

    // What the front end fills the screen with before the commands.
    Color ClearColor() const { return clearColor_; }
    void SetClearColor(Color c) { clearColor_ = c; }

    // Empties the list (capacity kept), resets the key to (kSceneLayer, 0)
    // and closes every clip.
    void Clear();
    void SetKey(int layer, int order) {
        layer_ = layer;
        order_ = order;
    }

    void PushClip(const DrawRect& rect);
    void PopClip();
    // The clip a command added now records (the intersection of the open
    // clips) into `out`; false, `out` untouched, when none is open.
    bool OpenClip(DrawRect& out) const {
        if (clipStack_.empty() || clipStack_.back() == 0) return false;
        out = clips_[clipStack_.back() - 1];
        return true;
    }

    void AddRect(const DrawRect& r, Color color);
    void AddRoundedRect(const DrawRect& r, float radius, Color color);
    void AddEllipse(const DrawRect& r, Color color);
    // A shape inside a parallelogram (corners as DrawCommand::quad).
    void AddShapeQuad(DrawShape shape, const Vec2 (&quad)[4], float radius, Color color);
    // A convex polygon, vertices in order (either winding); fewer than 3 add nothing.
    void AddPolygon(const Vec2* points, std::size_t n, Color color);
    // `uv` is the part of the texture (0..1, top-left origin) drawn into `r`.
    void AddSprite(std::shared_ptr<const Texture> texture, const DrawRect& r, const DrawRect& uv, Color tint);
    void AddSpriteQuad(std::shared_ptr<const Texture> texture, const Vec2 (&quad)[4], const Vec2 (&uv)[4], Color tint);
    // The layout's glyphs with the layout box's top-left at `origin`. With a
    // null font, pass a layout from LayoutBoxes; the glyphs draw as boxes.
    void AddText(std::shared_ptr<const Font> font, float size, Color color, Vec2 origin, const TextLayout& layout);

    // Every command of `other` (in its append order, with its own keys and
    // clips) appended here with its alpha times `alpha`: a picture kept from an
    // earlier frame, faded. Allocates nothing once this list has held as much.
    void AppendFaded(const DrawList& other, float alpha);

    // Sorts into painter's order (stable for equal keys). Call once after the
    // last Add; adding afterwards needs another Finish.
    void Finish();

    const std::vector<DrawCommand>& Commands() const { return commands_; }
    const std::vector<Vec2>& Vertices() const { return vertices_; }
    const std::vector<DrawGlyph>& Glyphs() const { return glyphs_; }
    const std::vector<DrawRect>& Clips() const { return clips_; }
    std::size_t Size() const { return commands_.size(); }
    bool Empty() const { return commands_.empty(); }

private:
    DrawCommand& Next(DrawKind kind);

    Vec2 logicalSize_;
    Color clearColor_ = Color::Black();
    int layer_ = kSceneLayer, order_ = 0;
    std::vector<DrawCommand> commands_, sorted_;
    std::vector<std::uint64_t> sortKeys_;  // Finish's scratch
    std::vector<Vec2> vertices_;
    std::vector<DrawGlyph> glyphs_;
    std::vector<DrawRect> clips_;           // every effective clip pushed this frame
    std::vector<std::uint32_t> clipStack_;  // open clips: their Clips() number (0: none)
};

// The outline of a Shape command as a convex polygon in logical pixels
// (counter-clockwise on screen as the quad is given), appended to `out`.
// Curves get one segment per `segmentLength` logical pixels of arc (at least
// 3 per quarter circle), so front ends fill any shape as a triangle fan.
void ShapeOutline(const DrawCommand& shape, std::vector<Vec2>& out, float segmentLength = 8.f);

// A stand-in layout for when no font loads: every code point but "\n" is a
// box 0.6 em wide, lines 1.2 em apart, aligned as `options` says (no
// wrapping). Allocates nothing once `out` has held a text that long.
void LayoutBoxes(std::string_view utf8, float size, const TextLayoutOptions& options, TextLayout& out);

}  // namespace host
