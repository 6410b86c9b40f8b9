// UI drawing: canvases walked in stacking order into the draw list.
#include "host/ui/ui_draw.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "host/core/scene.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_graphic.h"
#include "host/ui/ui_text.h"

namespace host {

namespace {

// An element's local frame in canvas space: p = origin + x * lx + y * ly.
struct Frame {
    Vec2 origin, x, y;
    Vec2 At(Vec2 local) const { return origin + x * local.x + y * local.y; }
};

// An object's world placement read once and applied as SceneObject's
// TransformPoint and InverseTransformPoint apply it (the same operations in
// the same order, so the same floats): one walk up the parents for all of
// an element's points instead of one walk per point.
struct Placement {
    Quat rotation;
    Vec3 scale, position;
    explicit Placement(const SceneObject& o) : rotation(o.Rotation()), scale(o.LossyScale()), position(o.Position()) {}
    Vec3 ToWorld(Vec3 local) const {
        const Vec3 p = rotation * Scale(scale, local);
        return p + position;
    }
    Vec3 ToLocal(Vec3 world) const {
        const Vec3 d = rotation.Inverse() * (world - position);
        return InverseScale(d, scale);
    }
};

Frame FrameOf(const SceneObject& o, const SceneObject& canvasObject) {
    const Placement self(o), canvas(canvasObject);
    auto toCanvas = [&](Vec3 local) {
        const Vec3 p = canvas.ToLocal(self.ToWorld(local));
        return Vec2{p.x, p.y};
    };
    const Vec2 origin = toCanvas({0, 0, 0});
    return {origin, toCanvas({1, 0, 0}) - origin, toCanvas({0, 1, 0}) - origin};
}

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Top edge of a text block of height `h` in `r`, as Text::BlockTopLeft places it.
float BlockTop(const Rect& r, VerticalAlign valign, float h) {
    switch (valign) {
        case VerticalAlign::Top: return r.max.y;
        case VerticalAlign::Middle: return r.Center().y + h * 0.5f;
        case VerticalAlign::Bottom: return r.min.y + h;
    }
    return r.max.y;
}

// `from` with every length times `k`, into `out` (its buffers reused).
void ScaleLayout(const TextLayout& from, float k, TextLayout& out) {
    out.metrics = {from.metrics.ascent * k, from.metrics.descent * k, from.metrics.lineGap * k,
                   from.metrics.lineHeight * k};
    out.width = from.width * k;
    out.height = from.height * k;
    out.lines.clear();
    out.glyphs.clear();
    for (const PlacedGlyph& g : from.glyphs) {
        PlacedGlyph s = g;
        s.x *= k;
        s.y *= k;
        s.advance *= k;
        out.glyphs.push_back(s);
    }
}

// Where the glyphs of `lay`, every length times `by`, placed at `origin`
// (size `size`) can put ink: their pen positions and advances widened by two
// ems on every side (ascent, descent and overhang are each well under that).
DrawRect TextReach(const TextLayout& lay, float by, Vec2 origin, float size) {
    if (lay.glyphs.empty()) return {origin.x, origin.y, 0, 0};
    float x0 = lay.glyphs[0].x, x1 = x0, y0 = lay.glyphs[0].y, y1 = y0;
    for (const PlacedGlyph& g : lay.glyphs) {
        x0 = std::min(x0, std::min(g.x, g.x + g.advance));
        x1 = std::max(x1, std::max(g.x, g.x + g.advance));
        y0 = std::min(y0, g.y);
        y1 = std::max(y1, g.y);
    }
    const float pad = 2 * size;
    return {origin.x + x0 * by - pad, origin.y + y0 * by - pad, (x1 - x0) * by + 2 * pad, (y1 - y0) * by + 2 * pad};
}

}  // namespace

bool UiDraw::OutsideClip(const DrawList& list, const DrawRect& box) {
    DrawRect clip;
    if (!cullOutsideClip_ || !list.OpenClip(clip)) return false;
    // Written so that a NaN anywhere keeps the item (no comparison holds).
    const float m = kClipSlack;
    const bool outside =
        box.Right() < clip.x - m || box.x > clip.Right() + m || box.Bottom() < clip.y - m || box.y > clip.Bottom() + m;
    if (outside) ++stats_.outsideClip;
    return outside;
}

void UiDraw::ContributeDraw(DrawList& list) {
    stats_ = {};
    ui_.Refresh();
    lastLogical_ = list.LogicalSize();
    ui_.Transitions().AddLeaving(list);
    for (Canvas* c : ui_.Canvases()) AddCanvas(*c, list);
}

bool UiDraw::AddSubtree(const SceneObject& o, DrawList& list) {
    if (!(lastLogical_.x > 0) || !o.ActiveInHierarchy()) return false;
    const Canvas* canvas = o.GetComponentInParent<Canvas>();
    if (canvas == nullptr || !canvas->Enabled()) return false;
    ui_.Refresh();
    list.SetLogicalSize(lastLogical_);
    if (!SetMapping(*canvas, lastLogical_)) return false;
    list.SetKey(DrawList::kOverlayLayer, canvas->SortOrder());
    AddTree(o, canvas->Object(), list, 1);
    return true;
}

bool UiDraw::SetMapping(const Canvas& canvas, Vec2 logical) {
    const Vec2 screen = ui_.ScreenSize();
    const float k = canvas.ScaleFactor();
    if (!(screen.x > 0) || !(screen.y > 0) || !(k > 0)) return false;
    map_.kx = k * logical.x / screen.x;
    map_.ky = k * logical.y / screen.y;
    map_.height = logical.y;
    return true;
}

void UiDraw::AddCanvas(Canvas& canvas, DrawList& list) {
    if (!SetMapping(canvas, list.LogicalSize())) return;
    list.SetKey(DrawList::kOverlayLayer, canvas.SortOrder());
    const SceneObject& root = canvas.Object();
    if (root.ActiveInHierarchy()) AddTree(root, root, list, 1);
}

void UiDraw::AddTree(const SceneObject& o, const SceneObject& canvasObject, DrawList& list, float alpha) {
    const RectTransform* rt = RectTransform::Of(o);
    if (rt != nullptr) {
        alpha *= rt->GroupAlpha();
        if (!(alpha > 0)) return;  // faded out: nothing of the subtree shows
    }
    const Graphic* g = rt != nullptr ? rt->GetGraphic() : nullptr;
    const bool clips = rt != nullptr && rt->ClipChildren() && !o.Children().empty();
    if ((g != nullptr && g->Enabled()) || clips) {
        const Frame f = FrameOf(o, canvasObject);
        Color colour = g != nullptr ? g->DrawColor() : Color{};
        colour.a *= alpha;
        if (g != nullptr && g->Enabled() && colour.a > 0) {
            if (typeid(*g) == typeid(Image)) {
                const auto& img = static_cast<const Image&>(*g);
                const Rect r = img.DrawRect();
                if (r.max.x > r.min.x && r.max.y > r.min.y) {
                    const Vec2 q[4] = {map_.ToLogical(f.At(r.min)), map_.ToLogical(f.At({r.max.x, r.min.y})),
                                       map_.ToLogical(f.At(r.max)), map_.ToLogical(f.At({r.min.x, r.max.y}))};
                    const Sprite* s = img.sprite.get();
                    if (OutsideClip(list, BoundsOfQuad(q))) {
                        // Left out: its texture is not asked for either.
                    } else if (s != nullptr && s->texture && s->texture->width > 0 && s->texture->height > 0) {
                        const float tw = static_cast<float>(s->texture->width);
                        const float th = static_cast<float>(s->texture->height);
                        // Sprite rects count y up from the texture's bottom; texture coordinates down from its top.
                        const float u0 = s->rect.x / tw, u1 = (s->rect.x + s->rect.width) / tw;
                        const float vTop = 1 - (s->rect.y + s->rect.height) / th, vBottom = 1 - s->rect.y / th;
                        const Vec2 uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
                        list.AddSpriteQuad(s->texture, q, uv, colour);
                        ++stats_.images;
                    } else {
                        list.AddShapeQuad(DrawShape::Rect, q, 0, colour);
                        ++stats_.images;
                    }
                }
            } else if (typeid(*g) == typeid(Text)) {
                const auto& text = static_cast<const Text&>(*g);
                // Logical pixels per local unit, upright: the element's vertical scale on screen.
                const float k = Length({f.y.x * map_.kx, f.y.y * map_.ky});
                if (!text.GetText().empty() && text.FontSize() > 0 && k > 0) {
                    const std::shared_ptr<const Font>& font = text.GetFont();
                    const Rect r = rt->LocalRect();
                    const TextLayout* lay = &scratch_;
                    const TextLayout* source = &scratch_;  // `lay` before scaling by `by`
                    float by = 1;
                    Vec2 top;
                    if (font) {
                        top = text.BlockTopLeft();
                        source = &text.Layout();
                        by = k;
                    } else {
                        // Boxes laid out at the size on screen straight away.
                        TextLayoutOptions options;
                        options.boxWidth = (r.max.x - r.min.x) * k;
                        options.align = text.Alignment();
                        LayoutBoxes(text.GetText(), text.FontSize() * k, options, scratch_);
                        top = {r.min.x, BlockTop(r, text.VerticalAlignment(), scratch_.height / k)};
                    }
                    const float size = text.FontSize() * k;
                    const Vec2 origin = map_.ToLogical(f.At(top));
                    // Beneath the text, as see-through as the text is drawn.
                    Color shadow = text.Shadow();
                    shadow.a *= colour.a;
                    const float off = std::max(1.f, size * Text::kShadowOffset);
                    DrawRect reach = TextReach(*source, by, origin, size);
                    if (shadow.a > 0) {
                        reach.width += off;
                        reach.height += off;
                    }
                    // Left out (with its shadow) before its layout is scaled.
                    if (!OutsideClip(list, reach)) {
                        if (font) {
                            if (std::fabs(k - 1) > 1e-4f) {
                                ScaleLayout(text.Layout(), k, scratch_);
                            } else {
                                lay = &text.Layout();
                            }
                        }
                        if (shadow.a > 0) {
                            list.AddText(font, size, shadow, {origin.x + off, origin.y + off}, *lay);
                            ++stats_.texts;
                        }
                        list.AddText(font, size, colour, origin, *lay);
                        ++stats_.texts;
                    }
                }
            }
        }
        if (clips) {
            const Rect r = rt->CanvasRect();
            const Vec2 a = map_.ToLogical({r.min.x, r.max.y}), b = map_.ToLogical({r.max.x, r.min.y});
            list.PushClip({a.x, a.y, b.x - a.x, b.y - a.y});
            ++stats_.clips;
        }
    }
    for (const SceneObject* child : o.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        const Canvas* nested = child->GetComponent<Canvas>();
        if (nested != nullptr && nested->Enabled()) continue;  // drawn as a canvas of its own
        AddTree(*child, canvasObject, list, alpha);
    }
    if (clips) list.PopClip();
}

}  // namespace host
