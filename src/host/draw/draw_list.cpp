// The draw list: appending with a sort key and clip, painter's order, shape
// outlines and the stand-in text layout.
#include "host/draw/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "host/core/utf8.h"

namespace host {

// Rectangles that do not meet give a zero size, never a negative one: x spans 0 to 10 and 20 to 30
// give x0 = 20, x1 = 10 and a width clamped from -10 to 0.
DrawRect DrawRect::Intersect(const DrawRect& a, const DrawRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.Right(), b.Right()), y1 = std::min(a.Bottom(), b.Bottom());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The axis-aligned box around the four corners, which may come in any order or be rotated.
DrawRect BoundsOfQuad(const Vec2 (&q)[4]) {
    float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
    for (const Vec2& p : q) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

DrawRect DrawCommand::QuadBounds() const { return BoundsOfQuad(quad); }

DrawList::DrawList(Vec2 logicalSize) : logicalSize_(logicalSize) {}

// Also puts the layer, order and clip stack back to their starting state, so nothing set for one
// frame leaks into the next.
void DrawList::Clear() {
    commands_.clear();
    vertices_.clear();
    glyphs_.clear();
    clips_.clear();
    clipStack_.clear();
    layer_ = kSceneLayer;
    order_ = 0;
}

// A clip id is the rectangle's index in clips_ plus one, which leaves 0 to mean unclipped. Each
// stored rectangle is already cut by its parent, so a command needs only one id: pushing x 50 to
// 150 inside x 0 to 100 stores 50 to 100.
void DrawList::PushClip(const DrawRect& rect) {
    DrawRect effective = rect;
    if (!clipStack_.empty() && clipStack_.back() != 0)
        effective = DrawRect::Intersect(clips_[clipStack_.back() - 1], rect);
    clips_.push_back(effective);
    clipStack_.push_back(static_cast<std::uint32_t>(clips_.size()));
}

// Drops only the stack entry. The rectangle stays in clips_, because commands already appended
// refer to it by id. A pop on an empty stack does nothing.
void DrawList::PopClip() {
    if (!clipStack_.empty()) clipStack_.pop_back();
}

// Stamps the new command with the current layer, order and clip. The reference holds only until
// the next append, which may move the vector's storage.
DrawCommand& DrawList::Next(DrawKind kind) {
    DrawCommand& c = commands_.emplace_back();
    c.kind = kind;
    c.layer = layer_;
    c.order = order_;
    c.sequence = static_cast<std::uint32_t>(commands_.size() - 1);
    c.clip = clipStack_.empty() ? 0 : clipStack_.back();
    return c;
}

// Copies the other list's clips, vertices and glyphs behind this one's, then shifts the indices in
// its commands to match. With 3 clips here, the other's clip 1 becomes 4, while 0 stays unclipped.
// The commands keep their own layer and order, and this list's open clip is not applied to them.
// Appending a list to itself is refused, since a vector cannot insert a range of its own elements.
void DrawList::AppendFaded(const DrawList& other, float alpha) {
    if (&other == this) return;
    const auto clipBase = static_cast<std::uint32_t>(clips_.size());
    const auto vertexBase = static_cast<std::uint32_t>(vertices_.size());
    const auto glyphBase = static_cast<std::uint32_t>(glyphs_.size());
    clips_.insert(clips_.end(), other.clips_.begin(), other.clips_.end());
    vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
    glyphs_.insert(glyphs_.end(), other.glyphs_.begin(), other.glyphs_.end());
    for (const DrawCommand& from : other.commands_) {
        DrawCommand& c = commands_.emplace_back(from);
        // Renumbered to the place in this list, which the fast path in Finish needs and which
        // draws these after earlier commands of equal layer and order.
        c.sequence = static_cast<std::uint32_t>(commands_.size() - 1);
        c.color.a *= alpha;
        if (c.clip != 0) c.clip += clipBase;
        // What first points into depends on the kind: vertices_ for polygons, glyphs_ for text.
        if (c.kind == DrawKind::Polygon) c.first += vertexBase;
        if (c.kind == DrawKind::Text) c.first += glyphBase;
    }
}

namespace {
// Corner order is bottom-left, bottom-right, top-right, top-left, with y growing downwards.
// ShapeOutline derives its axes from this order, so the two must change together.
void RectQuad(const DrawRect& r, Vec2 (&q)[4]) {
    q[0] = {r.x, r.Bottom()};
    q[1] = {r.Right(), r.Bottom()};
    q[2] = {r.Right(), r.y};
    q[3] = {r.x, r.y};
}
}  // namespace

void DrawList::AddRect(const DrawRect& r, Color color) {
    Vec2 q[4];
    RectQuad(r, q);
    AddShapeQuad(DrawShape::Rect, q, 0, color);
}

void DrawList::AddRoundedRect(const DrawRect& r, float radius, Color color) {
    Vec2 q[4];
    RectQuad(r, q);
    AddShapeQuad(DrawShape::RoundedRect, q, radius, color);
}

void DrawList::AddEllipse(const DrawRect& r, Color color) {
    Vec2 q[4];
    RectQuad(r, q);
    AddShapeQuad(DrawShape::Ellipse, q, 0, color);
}

void DrawList::AddShapeQuad(DrawShape shape, const Vec2 (&quad)[4], float radius, Color color) {
    DrawCommand& c = Next(DrawKind::Shape);
    c.shape = shape;
    c.color = color;
    std::copy(std::begin(quad), std::end(quad), c.quad);
    // Written so that a NaN radius also becomes 0.
    c.radius = radius > 0 ? radius : 0;
}

// Fewer than three points enclose no area, so they are dropped before a command is made. The
// points are copied, and the caller may reuse its array.
void DrawList::AddPolygon(const Vec2* points, std::size_t n, Color color) {
    if (points == nullptr || n < 3) return;
    DrawCommand& c = Next(DrawKind::Polygon);
    c.color = color;
    c.first = static_cast<std::uint32_t>(vertices_.size());
    c.count = static_cast<std::uint32_t>(n);
    vertices_.insert(vertices_.end(), points, points + n);
}

void DrawList::AddSprite(std::shared_ptr<const Texture> texture, const DrawRect& r, const DrawRect& uv, Color tint) {
    Vec2 q[4], t[4];
    RectQuad(r, q);
    // The same corner order for both quads pairs each texture corner with its screen corner.
    RectQuad(uv, t);
    AddSpriteQuad(std::move(texture), q, t, tint);
}

void DrawList::AddSpriteQuad(std::shared_ptr<const Texture> texture, const Vec2 (&quad)[4], const Vec2 (&uv)[4],
                             Color tint) {
    DrawCommand& c = Next(DrawKind::Sprite);
    c.texture = std::move(texture);
    c.color = tint;
    std::copy(std::begin(quad), std::end(quad), c.quad);
    std::copy(std::begin(uv), std::end(uv), c.uv);
}

// Copies the glyphs with the origin added to their positions, so the layout can be reused or
// cleared afterwards.
void DrawList::AddText(std::shared_ptr<const Font> font, float size, Color color, Vec2 origin,
                       const TextLayout& layout) {
    DrawCommand& c = Next(DrawKind::Text);
    c.font = std::move(font);
    c.fontSize = size;
    c.color = color;
    c.ascent = layout.metrics.ascent;
    c.descent = layout.metrics.descent;
    c.first = static_cast<std::uint32_t>(glyphs_.size());
    c.count = static_cast<std::uint32_t>(layout.glyphs.size());
    for (const PlacedGlyph& g : layout.glyphs) {
        glyphs_.push_back({g.codepoint, g.glyph, origin.x + g.x, origin.y + g.y, g.advance});
    }
    // The text's corners, so culling and clipping code can treat it as a box.
    RectQuad({origin.x, origin.y, layout.width, layout.height}, c.quad);
}

// Leaves the commands ascending by layer, then order, then sequence. Sequences are not renumbered
// after a sort, so a further call on a reordered list takes the slower branch and finds it already
// in order.
void DrawList::Finish() {
    // The scratch follows the list's capacity, not its size (a frame one
    // command longer than the warm one must not grow it), and the two command
    // buffers trade places on every sort, so both keep the larger capacity: a
    // frame already in order warms the buffer a later frame sorts into.
    if (sortKeys_.capacity() < commands_.capacity()) sortKeys_.reserve(commands_.capacity());
    if (sorted_.capacity() < commands_.capacity()) sorted_.reserve(commands_.capacity());
    // The common case: each command's sequence is its place (as Add and
    // AppendFaded number them) and the layers and orders fit 16 bits. Then
    // (layer, order, sequence) packs into one 64-bit number whose low half is
    // the place, and the sort compares numbers, not commands.
    sortKeys_.clear();
    // The first command that does not fit ends the loop; the keys made so far are then overwritten
    // by the other branch.
    bool packed = true;
    for (std::uint32_t i = 0; i < commands_.size() && packed; ++i) {
        const DrawCommand& c = commands_[i];
        packed = c.sequence == i && c.layer >= INT16_MIN && c.layer <= INT16_MAX && c.order >= INT16_MIN &&
                 c.order <= INT16_MAX;
        // Flipping the sign bit makes signed values sort correctly as unsigned ones: -1 becomes
        // 0x7FFF, 0 becomes 0x8000 and 1 becomes 0x8001.
        const auto layer = static_cast<std::uint64_t>(static_cast<std::uint16_t>(c.layer ^ INT16_MIN));
        const auto order = static_cast<std::uint64_t>(static_cast<std::uint16_t>(c.order ^ INT16_MIN));
        sortKeys_.push_back(layer << 48 | order << 32 | i);
    }
    if (packed) {
        if (std::is_sorted(sortKeys_.begin(), sortKeys_.end())) return;
        std::sort(sortKeys_.begin(), sortKeys_.end());
        sorted_.clear();
        // The cast keeps the low 32 bits, the command's old place. Each place occurs once, so no
        // command is moved from twice.
        for (std::uint64_t k : sortKeys_) sorted_.push_back(std::move(commands_[static_cast<std::uint32_t>(k)]));
    } else {
        // Any other list: an index array sorted by the commands' keys (the
        // sequence makes the key total, so the result is the stable order).
        sortKeys_.resize(commands_.size());
        for (std::uint32_t i = 0; i < sortKeys_.size(); ++i) sortKeys_[i] = i;
        // The comparison reads the commands through their indices, so none may be moved until the
        // sort is done.
        const std::vector<DrawCommand>& cmds = commands_;
        auto before = [&cmds](std::uint64_t a, std::uint64_t b) {
            const DrawCommand &x = cmds[a], &y = cmds[b];
            if (x.layer != y.layer) return x.layer < y.layer;
            if (x.order != y.order) return x.order < y.order;
            return x.sequence < y.sequence;
        };
        if (std::is_sorted(sortKeys_.begin(), sortKeys_.end(), before)) return;
        std::sort(sortKeys_.begin(), sortKeys_.end(), before);
        sorted_.clear();
        for (std::uint64_t k : sortKeys_) sorted_.push_back(std::move(commands_[k]));
    }
    commands_.swap(sorted_);
    sorted_.clear();  // the moved-from commands; the capacity stays for the next frame
}

// ---------------------------------------------------------------------------

namespace {
constexpr float kPi = 3.14159265358979323846f;

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Segments for a quarter circle: its length, half pi times the radius, over the wanted segment
// length, rounded up. Radius 10 and length 2 give 15.7 / 2, so 8. The clamp keeps tiny arcs round
// and bounds the point count of huge ones.
int ArcSegments(float radius, float segmentLength) {
    const float len = segmentLength > 0.5f ? segmentLength : 0.5f;
    const float n = std::ceil(0.5f * kPi * radius / len);
    return static_cast<int>(std::clamp(n, 3.f, 64.f));
}
}  // namespace

// Appends to out without clearing it. Points are built along the quad's own half-axes u and v, so
// rotated quads need no special case.
void ShapeOutline(const DrawCommand& c, std::vector<Vec2>& out, float segmentLength) {
    const Vec2 centre = (c.quad[0] + c.quad[2]) * 0.5f;
    const Vec2 u = (c.quad[1] - c.quad[0]) * 0.5f;  // centre to the right edge
    const Vec2 v = (c.quad[3] - c.quad[0]) * 0.5f;  // centre to the top edge
    const float lu = Length(u), lv = Length(v);
    switch (c.shape) {
        case DrawShape::Rect: out.insert(out.end(), std::begin(c.quad), std::end(c.quad)); return;
        case DrawShape::Ellipse: {
            // The longer half-axis sets the step count. A multiple of four puts a point exactly on
            // each axis end: 8 per quarter gives 32 points, with the ends at 0, 8, 16 and 24.
            const int quarter = ArcSegments(std::max(lu, lv), segmentLength);
            const int n = quarter * 4;
            for (int i = 0; i < n; ++i) {
                const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
                out.push_back(centre + u * std::cos(t) + v * std::sin(t));
            }
            return;
        }
        case DrawShape::RoundedRect: {
            // The radius cannot pass half of either side: a 40 by 10 quad with radius 20 gets 5,
            // which makes its short ends half circles.
            const float r = std::min({c.radius, lu, lv});
            // A flat quad would divide by zero below, so it falls back to the plain corners, as
            // does a zero radius.
            if (!(r > 0) || lu <= 0 || lv <= 0) {
                out.insert(out.end(), std::begin(c.quad), std::end(c.quad));
                return;
            }
            const Vec2 uh = u * (1.f / lu), vh = v * (1.f / lv);
            const Vec2 inU = u - uh * r, inV = v - vh * r;
            const int steps = ArcSegments(r, segmentLength);
            // Corner centres in the order the arcs run: right-top, left-top, left-bottom, right-bottom.
            const Vec2 corners[4] = {centre + inU + inV, centre - inU + inV, centre - inU - inV, centre + inU - inV};
            for (int k = 0; k < 4; ++k) {
                // Both ends of the arc are included, so each corner gives steps + 1 points, and
                // the straight sides are the joins between one arc's last point and the next one's
                // first.
                for (int i = 0; i <= steps; ++i) {
                    const float t = 0.5f * kPi * (static_cast<float>(k) + static_cast<float>(i) / steps);
                    out.push_back(corners[k] + uh * (r * std::cos(t)) + vh * (r * std::sin(t)));
                }
            }
            return;
        }
    }
}

// Gives each character a box 0.6 em wide. The first pass places glyphs from x 0 and closes lines;
// the second aligns them, since the widest line is known only then. Lines break at newlines only,
// never at the box width.
void LayoutBoxes(std::string_view text, float size, const TextLayoutOptions& options, TextLayout& out) {
    out.Clear();
    // A zero, negative or non-finite size gives zero metrics, yet lines and glyphs are still
    // recorded.
    const float em = size > 0 && std::isfinite(size) ? size : 0.f;
    out.metrics.ascent = 0.9f * em;
    out.metrics.descent = 0.3f * em;
    out.metrics.lineGap = 0;
    out.metrics.lineHeight = 1.2f * em;
    const float advance = 0.6f * em;
    TextLine line;
    float pen = 0;
    auto endLine = [&](std::size_t byteEnd) {
        line.glyphCount = static_cast<std::uint32_t>(out.glyphs.size()) - line.firstGlyph;
        line.byteEnd = static_cast<std::uint32_t>(byteEnd);
        line.width = pen;
        out.width = std::max(out.width, pen);
        out.lines.push_back(line);
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const utf8::Decoded d = utf8::Next(text, pos);
        const char32_t cp = d.valid ? d.codepoint : utf8::kReplacement;
        if (cp == '\n') {
            // The newline belongs to neither line: in "a\nb" the lines cover bytes 0 to 1 and 2 to
            // 3.
            endLine(pos);
            pos += d.length;
            line = {};
            line.firstGlyph = static_cast<std::uint32_t>(out.glyphs.size());
            line.byteBegin = static_cast<std::uint32_t>(pos);
            pen = 0;
            continue;
        }
        // A carriage return gets no box but stays in the line's byte range, so "\r\n" breaks once.
        if (cp != '\r') {
            out.glyphs.push_back({cp, 0, pen, 0, advance, static_cast<std::uint32_t>(pos)});
            pen += advance;
        }
        pos += d.length;
    }
    // Runs for empty text too, so there is at least one line, and a trailing newline leaves an
    // empty last one.
    endLine(text.size());
    const bool boxed = options.boxWidth > 0 && std::isfinite(options.boxWidth);
    // Without a usable box width, lines align against the widest one. In a box of 100, a line of
    // 60 starts at 20 centred or 40 right-aligned; a line wider than the box gets a negative x.
    const float box = boxed ? options.boxWidth : out.width;
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        TextLine& l = out.lines[i];
        switch (options.align) {
            case TextAlign::Left: l.x = 0; break;
            case TextAlign::Center: l.x = (box - l.width) * 0.5f; break;
            case TextAlign::Right: l.x = box - l.width; break;
        }
        // At size 10 the baselines fall at 9, 21 and 33.
        l.baseline = out.metrics.ascent + static_cast<float>(i) * out.metrics.lineHeight;
        for (std::uint32_t k = 0; k < l.glyphCount; ++k) {
            PlacedGlyph& g = out.glyphs[l.firstGlyph + k];
            g.x += l.x;
            g.y = l.baseline;
        }
    }
    out.height = static_cast<float>(out.lines.size()) * out.metrics.lineHeight;
}

}  // namespace host
