// The painter on SDL's renderer API: logical-to-output transform, clip
// rectangles, triangle fans, the texture and glyph caches.
#include "backend/painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "host/core/log.h"

namespace backend {

namespace {
// Out-of-range values are clamped before the conversion, and the rest round to nearest: 0.5 gives
// 127.5, so 128. The alpha tests elsewhere use this rounded value, so an alpha of 0.999 already
// counts as 255.
Uint8 Channel(float f) { return static_cast<Uint8>(std::lround(std::clamp(f, 0.f, 1.f) * 255.f)); }
SDL_Color ToSdl(host::Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

// Glyph images of many sizes pile up (a text that scales with a tween makes a
// new size every frame): past this many the cache starts again.
constexpr std::size_t kMaxGlyphs = 4096;

// Only the hollow boxes of text without a font ask this. 0x3000 is the ideographic space and 0xA0
// the no-break space.
bool IsBlank(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xA0; }

// Scaled sprite copies: at most this many sizes remembered, this many output
// pixels in the built ones (a few screens' worth), and an unused one dropped
// after this many frames.
constexpr std::size_t kMaxScaledEntries = 256;
// 4,194,304 pixels: two copies of 1920 x 1080 (4,147,200) fit, a third does not.
constexpr std::size_t kMaxScaledPixels = 4u * 1024 * 1024;
constexpr std::uint64_t kKeepScaledFrames = 30;

// Output pixels [first, end) whose centres lie in [from, to) along one axis;
// none for a span that is not a number.
void PixelSpan(float from, float to, int& first, int& end) {
    // Both ends start equal, so a caller's test for end <= first also catches the early return.
    first = end = 0;
    // Written as a negated comparison because any comparison with NaN is false; `from > to` would
    // let NaN through to the int conversion.
    if (!(from <= to)) return;
    constexpr float kFar = 1 << 24;  // far beyond any output, still exact as an int
    // Pixel i has its centre at i + 0.5. From 1.5 to 4.2 gives first = 1 and end = 4: the centres
    // 1.5, 2.5 and 3.5. Both ends use one formula, so two spans that meet at an edge neither
    // overlap nor leave a gap.
    first = static_cast<int>(std::ceil(std::clamp(from, -kFar, kFar) - 0.5f));
    end = static_cast<int>(std::ceil(std::clamp(to, -kFar, kFar) - 0.5f));
}

bool Same(float a, float b) { return a == b || std::fabs(a - b) <= 1e-3f; }

// A quad whose first edge runs along x and whose second along y (no rotation).
bool Upright(const host::Vec2 (&q)[4]) {
    // Corners 0-1 and 3-2 are the horizontal edges, 0-3 and 1-2 the vertical ones. A mirrored quad
    // passes too, so callers must not assume that corner 0 is left of corner 1.
    return Same(q[0].y, q[1].y) && Same(q[3].y, q[2].y) && Same(q[0].x, q[3].x) && Same(q[1].x, q[2].x);
}

// A texel edge (texture coordinate times size) that falls on a whole texel.
bool WholeTexel(float v, int& out) {
    // The tolerance absorbs the float error of coordinate times size. `out` is written only on
    // success.
    const float r = std::round(v);
    if (std::fabs(v - r) > 1e-3f) return false;
    out = static_cast<int>(r);
    return true;
}
}  // namespace

// Mixes the same three fields that GlyphKey's equality compares; a field added to one must be
// added to the other, or equal keys could land in different buckets.
std::size_t Painter::GlyphKeyHash::operator()(const GlyphKey& k) const {
    std::size_t h = std::hash<const void*>()(k.font);
    h ^= (static_cast<std::size_t>(k.glyph) * 0x9E3779B97F4A7C15ull) + (h << 6) + (h >> 2);
    h ^= (static_cast<std::size_t>(k.size) * 0xC2B2AE3D27D4EB4Full) + (h << 6) + (h >> 2);
    return h;
}

// Covers every field of ScaledKey's equality. The two flips share one number: 1 for x, 2 for y, 3
// for both.
std::size_t Painter::ScaledKeyHash::operator()(const ScaledKey& k) const {
    std::size_t h = std::hash<const void*>()(k.texture);
    const int parts[] = {k.srcX, k.srcY, k.srcW, k.srcH, k.dstW, k.dstH, (k.flipX ? 1 : 0) | (k.flipY ? 2 : 0)};
    for (int v : parts) h ^= (static_cast<std::size_t>(v) * 0x9E3779B97F4A7C15ull) + (h << 6) + (h >> 2);
    return h;
}

Painter::Painter(SDL_Renderer* renderer) : renderer_(renderer) {}

// Needs the renderer still alive: destroying an SDL renderer frees its textures, and these calls
// would then free them a second time.
Painter::~Painter() {
    for (auto& [key, e] : textures_) {
        if (e.texture != nullptr) SDL_DestroyTexture(e.texture);
    }
    DropGlyphs();
    DropScaled(true);
    if (placeholder_ != nullptr) SDL_DestroyTexture(placeholder_);
}

// Ends every GlyphEntry reference handed out by GlyphFor. The map holds plain texture pointers, so
// each texture is destroyed before the clear, and the fonts are released only once no key holds
// their address.
void Painter::DropGlyphs() {
    for (auto& [key, e] : glyphs_) {
        if (e.texture != nullptr) SDL_DestroyTexture(e.texture);
    }
    glyphs_.clear();
    fonts_.clear();
}

// Counts built copies only; scaled_ also holds sizes seen once and sizes that could not be built.
std::size_t Painter::CachedScaledSprites() const {
    std::size_t n = 0;
    for (const auto& [key, e] : scaled_) n += e.texture != nullptr ? 1 : 0;
    return n;
}

void Painter::DropScaled(bool all) {
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        ScaledEntry& e = it->second;
        // A copy last drawn in frame 10 is kept through frame 40 (10 + 30 >= 40) and dropped at
        // the end of frame 41.
        if (!all && e.lastFrame + kKeepScaledFrames >= frame_) {
            ++it;
            continue;
        }
        if (e.texture != nullptr) {
            SDL_DestroyTexture(e.texture);
            // Subtracts just what ScaledFor added, taken from the key, so it must come before the
            // erase. Entries without a texture were never counted.
            scaledPixels_ -= static_cast<std::size_t>(it->first.dstW) * static_cast<std::size_t>(it->first.dstH);
        }
        it = scaled_.erase(it);
    }
}

void Painter::SetDrawBlend(bool blend) {
    const SDL_BlendMode mode = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    // Skips the SDL call when the mode is already set. This holds only while all changes of the
    // draw blend mode during a Draw go through here.
    if (drawBlend_ == static_cast<int>(mode)) return;
    drawBlend_ = static_cast<int>(mode);
    SDL_SetRenderDrawBlendMode(renderer_, mode);
}

// Fits the logical screen into the output by the smaller ratio. 540 x 960 in 1920 x 1080:
// min(3.56, 1.125) = 1.125, so the screen is 607.5 pixels wide, offsetX_ is (1920 - 607.5) / 2 =
// 656.25 and offsetY_ is 0.
void Painter::Transform(const host::DrawList& list) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) w = h = 0;
    outW_ = w;
    outH_ = h;
    const host::Vec2 logical = list.LogicalSize();
    if (logical.x <= 0 || logical.y <= 0) {
        // A scale of 0 tells Draw to stop after a black clear. A failed size query ends the same
        // way, since a width and height of 0 also give scale 0.
        scale_ = 0;
        offsetX_ = offsetY_ = 0;
        return;
    }
    scale_ = std::min(static_cast<float>(w) / logical.x, static_cast<float>(h) / logical.y);
    offsetX_ = (static_cast<float>(w) - logical.x * scale_) * 0.5f;
    offsetY_ = (static_cast<float>(h) - logical.y * scale_) * 0.5f;
}

void Painter::Draw(const host::DrawList& list) {
    // Advances even when nothing can be drawn; the ages of the scaled copies are measured against
    // it.
    ++frame_;
    Transform(list);
    const host::Vec2 logical = list.LogicalSize();
    // An offset under half a pixel rounds to no bar at all, so such a picture takes the cheaper
    // path without bars.
    bars_ = scale_ > 0 && (offsetX_ >= 0.5f || offsetY_ >= 0.5f);
    if (bars_) {
        // Whole output pixels whose centres lie on the logical screen.
        const int x0 = static_cast<int>(std::lround(offsetX_));
        const int y0 = static_cast<int>(std::lround(offsetY_));
        // The far edge is rounded on its own, not added as a rounded width. With offsetX_ 656.25
        // and a width of 607.5, the edges 656 and 1264 give 608 pixels.
        const int x1 = static_cast<int>(std::lround(offsetX_ + logical.x * scale_));
        const int y1 = static_cast<int>(std::lround(offsetY_ + logical.y * scale_));
        screen_[0] = x0;
        screen_[1] = y0;
        screen_[2] = std::max(0, x1 - x0);
        screen_[3] = std::max(0, y1 - y0);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Clip 0 means no clip of the list's own; the SetClip(nullptr) before the loop puts the
    // renderer in that state, so leading commands with clip 0 need no call.
    clip_ = 0;
    clipEmpty_ = false;
    // Other code may have changed the renderer's mode since the last Draw, so the remembered one
    // is forgotten and the next SetDrawBlend is sure to reach SDL.
    drawBlend_ = -1;
    SetDrawBlend(false);
    const SDL_Color bg = ToSdl(list.ClearColor());
    // For a sprite this test already decodes and uploads the texture through EntryFor; the later
    // DrawSprite finds it in the cache.
    if (!bars_ && scale_ > 0 && !list.Commands().empty() && CoversOutput(list.Commands().front())) {
        // Nothing of the clear would show.
    } else if (!bars_ && scale_ > 0) {
        // No bars: the background is the clear (one fill of the output, not two).
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        SDL_RenderClear(renderer_);
    } else {
        // With bars the whole output turns black first, and the background colour is then filled
        // over the logical screen alone.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        // Also true when scale_ is NaN. No command could be placed, so the black output is the
        // result.
        if (!(scale_ > 0)) return;
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        const SDL_FRect screen{offsetX_, offsetY_, logical.x * scale_, logical.y * scale_};
        SDL_RenderFillRectF(renderer_, &screen);
    }
    // From here on the clip keeps every command out of the bars. It comes after the background,
    // which has to be painted whatever the first command's clip.
    SetClip(nullptr);

    // Commands are painted in list order, later ones over earlier ones.
    for (const host::DrawCommand& c : list.Commands()) {
        ApplyClip(list, c.clip);
        // The clip is applied before this test because ApplyClip decides clipEmpty_. A sprite
        // skipped here does not refresh its scaled copy, which therefore ages.
        if (clipEmpty_ || c.color.a <= 0) continue;
        switch (c.kind) {
            case host::DrawKind::Shape: DrawShape(c); break;
            case host::DrawKind::Polygon: FillConvex(list.Vertices().data() + c.first, c.count, c.color); break;
            case host::DrawKind::Sprite: DrawSprite(c); break;
            case host::DrawKind::Text: DrawText(list, c); break;
        }
    }
    // Leaves no clip behind for whoever uses the renderer next.
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Runs after the commands, when every copy drawn in this frame already carries the current
    // frame number and is kept.
    DropScaled(false);
}

void Painter::ApplyClip(const host::DrawList& list, std::uint32_t clip) {
    // Runs of commands with the same clip cost nothing; clipEmpty_ still holds the answer worked
    // out for that clip.
    if (clip == clip_) return;
    clip_ = clip;
    // Clip numbers count from 1, so number 1 is Clips()[0]. A number past the end is treated like
    // 0, no clip.
    if (clip == 0 || clip > list.Clips().size()) {
        SetClip(nullptr);
        return;
    }
    const host::DrawRect& r = list.Clips()[clip - 1];
    // Whole output pixels whose centres lie inside the clip.
    const int x0 = static_cast<int>(std::lround(offsetX_ + r.x * scale_));
    // Each edge is rounded by itself, so two clips that share an edge meet without a gap. At scale
    // 1.125 with no offset, y 10 and height 20 give 11.25 and 33.75, so rows 11 to 33.
    const int y0 = static_cast<int>(std::lround(offsetY_ + r.y * scale_));
    const int x1 = static_cast<int>(std::lround(offsetX_ + r.Right() * scale_));
    const int y1 = static_cast<int>(std::lround(offsetY_ + r.Bottom() * scale_));
    clipEmpty_ = x1 <= x0 || y1 <= y0;
    // The renderer keeps its former clip here; that has no effect, because Draw skips commands
    // while clipEmpty_ is set.
    if (clipEmpty_) return;
    const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    SetClip(&rect);
}

void Painter::SetClip(const SDL_Rect* rect) {
    // Cleared first so that an empty clip before this one does not go on hiding commands.
    clipEmpty_ = false;
    if (!bars_) {
        SDL_RenderSetClipRect(renderer_, rect);
        return;
    }
    const SDL_Rect screen{screen_[0], screen_[1], screen_[2], screen_[3]};
    // With bars, "no clip" still means the logical screen, not the whole output.
    if (rect == nullptr) {
        clipEmpty_ = screen.w <= 0 || screen.h <= 0;
        if (!clipEmpty_) SDL_RenderSetClipRect(renderer_, &screen);
        return;
    }
    SDL_Rect both;
    // A clip that lies wholly in the bars leaves nothing to paint; the flag says so, and SDL's
    // clip stays as it was.
    if (SDL_IntersectRect(rect, &screen, &both) == SDL_FALSE) {
        clipEmpty_ = true;
        return;
    }
    SDL_RenderSetClipRect(renderer_, &both);
}

// Fans triangles out from point 0, which fills the outline correctly only when it is convex. Five
// points give (0,1,2), (0,2,3) and (0,3,4): three triangles, nine indices.
void Painter::FillConvex(const host::Vec2* points, std::size_t n, host::Color color) {
    // Fewer than three points enclose no area; it also keeps the code below from working on an
    // empty array.
    if (n < 3) return;
    const SDL_Color col = ToSdl(color);
    SetDrawBlend(col.a < 255);  // opaque fills overwrite: no blending needed
    vertices_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        vertices_[i].position = {offsetX_ + points[i].x * scale_, offsetY_ + points[i].y * scale_};
        vertices_[i].color = col;
        vertices_[i].tex_coord = {0, 0};
    }
    indices_.clear();
    for (std::size_t i = 1; i + 1 < n; ++i) {
        indices_.push_back(0);
        indices_.push_back(static_cast<int>(i));
        indices_.push_back(static_cast<int>(i + 1));
    }
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(n), indices_.data(),
                       static_cast<int>(indices_.size()));
}

// Answers true only when sure; a false merely costs a clear that may not show. It relies on
// scale_, the offsets and the output size that Transform has set.
bool Painter::CoversOutput(const host::DrawCommand& c) {
    // The alpha test uses the rounded channel, the same value the fill or copy will use.
    if (c.clip != 0 || ToSdl(c.color).a != 255 || !Upright(c.quad)) return false;
    if (c.kind == host::DrawKind::Sprite) {
        if (!c.texture || host::IsPlaceholder(*c.texture)) return false;
        const TextureEntry* e = EntryFor(c.texture);
        // One pixel that is not opaque would let the uncleared output show through.
        if (e->texture == nullptr || !e->opaque) return false;
    } else if (c.kind != host::DrawKind::Shape || c.shape != host::DrawShape::Rect) {
        return false;
    }
    // A pixel's margin on every side, whatever the fill's edge rule.
    const host::DrawRect b = c.QuadBounds();
    // For an output of 1080 x 1920 the bounds must reach from -1 to 1081 and from -1 to 1921. A
    // rectangle of just the output's size fails and gets the clear.
    return offsetX_ + b.x * scale_ <= -1 && offsetY_ + b.y * scale_ <= -1 &&
           offsetX_ + b.Right() * scale_ >= static_cast<float>(outW_ + 1) &&
           offsetY_ + b.Bottom() * scale_ >= static_cast<float>(outH_ + 1);
}

void Painter::DrawShape(const host::DrawCommand& c) {
    if (c.shape == host::DrawShape::Rect && Upright(c.quad)) {
        // The pixels whose centres lie inside, as the triangle fill would cover them.
        const host::DrawRect b = c.QuadBounds();
        int x0, x1, y0, y1;
        // The bounds are already sorted, so a mirrored rectangle needs no care here.
        PixelSpan(offsetX_ + b.x * scale_, offsetX_ + b.Right() * scale_, x0, x1);
        PixelSpan(offsetY_ + b.y * scale_, offsetY_ + b.Bottom() * scale_, y0, y1);
        // A thin rectangle can miss every pixel centre: from 10.6 to 11.4 both ends come out as
        // 11, and nothing is drawn.
        if (x1 <= x0 || y1 <= y0) return;
        const SDL_Color col = ToSdl(c.color);
        SetDrawBlend(col.a < 255);
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
        const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderFillRect(renderer_, &r);
        return;
    }
    // The step is given in logical units, so curves look equally smooth at any scale: at scale 1.5
    // it is 3 / 1.5 = 2.
    outline_.clear();
    // Segments of about 3 output pixels.
    host::ShapeOutline(c, outline_, scale_ > 0 ? 3.f / scale_ : 8.f);
    FillConvex(outline_.data(), outline_.size(), c.color);
}

// Tries the plain copy first and falls back to two triangles. The placeholder always goes by
// triangles, stretched over the sprite's quad.
void Painter::DrawSprite(const host::DrawCommand& c) {
    TextureEntry* entry = c.texture && !host::IsPlaceholder(*c.texture) ? EntryFor(c.texture) : nullptr;
    if (entry != nullptr && entry->texture != nullptr && CopySprite(c, *entry)) return;
    SDL_Texture* tex = entry != nullptr && entry->texture != nullptr ? entry->texture : Placeholder();
    // Even the placeholder could not be created: the sprite is left out.
    if (tex == nullptr) return;
    // The copies set the texture's own tint and blending; the triangles carry theirs in the vertices.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    // Without these resets, the tint of an earlier copy of the same texture would be multiplied
    // into the vertex colours.
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    const SDL_Color col = ToSdl(c.color);
    vertices_.resize(4);
    for (int i = 0; i < 4; ++i) {
        vertices_[i].position = {offsetX_ + c.quad[i].x * scale_, offsetY_ + c.quad[i].y * scale_};
        vertices_[i].color = col;
        vertices_[i].tex_coord = {c.uv[i].x, c.uv[i].y};
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, vertices_.data(), 4, kQuad, 6);
}

// True means the sprite is dealt with, even if nothing had to be painted; false sends DrawSprite
// on to the triangles. No path returns false after painting.
bool Painter::CopySprite(const host::DrawCommand& c, TextureEntry& entry) {
    const host::Vec2(&q)[4] = c.quad;
    const host::Vec2(&uv)[4] = c.uv;
    if (!Upright(q)) return false;
    // Texture coordinates that are turned or slanted against the quad cannot be expressed as a
    // rectangle copy.
    if (uv[0].y != uv[1].y || uv[3].y != uv[2].y || uv[0].x != uv[3].x || uv[1].x != uv[2].x) return false;
    // The screen's left and right columns and top and bottom rows, with their texture coordinates.
    float xl = q[0].x, xr = q[1].x, ul = uv[0].x, ur = uv[1].x;
    // Positions and texture coordinates are swapped together, so a mirrored quad turns into
    // mirrored coordinates. x from 100 to 40 with u from 0 to 1 becomes x 40 to 100 with u 1 to 0,
    // and ul > ur then marks the flip.
    if (xl > xr) {
        std::swap(xl, xr);
        std::swap(ul, ur);
    }
    // Corner 3 is taken as the top and corner 0 as the bottom, and swapped if the quad has them
    // the other way.
    float yt = q[3].y, yb = q[0].y, vt = uv[3].y, vb = uv[0].y;
    if (yt > yb) {
        std::swap(yt, yb);
        std::swap(vt, vb);
    }
    const int tw = entry.keep->width, th = entry.keep->height;
    ScaledKey key{entry.keep.get(), 0, 0, 0, 0, 0, 0, ul > ur, vt > vb};
    int sx1 = 0, sy1 = 0;
    // SDL's source rectangle has integer sides, so the part must start and end on whole texels. u
    // from 0.25 to 0.5 of a texture 64 wide gives srcX 16 and sx1 32, a part 16 texels wide.
    if (!WholeTexel(std::min(ul, ur) * static_cast<float>(tw), key.srcX) ||
        !WholeTexel(std::max(ul, ur) * static_cast<float>(tw), sx1) ||
        !WholeTexel(std::min(vt, vb) * static_cast<float>(th), key.srcY) ||
        !WholeTexel(std::max(vt, vb) * static_cast<float>(th), sy1)) {
        return false;
    }
    key.srcW = sx1 - key.srcX;
    key.srcH = sy1 - key.srcY;
    // Parts that are empty or reach past the texture are left to the triangles.
    if (key.srcX < 0 || key.srcY < 0 || key.srcW <= 0 || key.srcH <= 0 || sx1 > tw || sy1 > th) return false;
    int x0, x1, y0, y1;
    PixelSpan(offsetX_ + xl * scale_, offsetX_ + xr * scale_, x0, x1);
    PixelSpan(offsetY_ + yt * scale_, offsetY_ + yb * scale_, y0, y1);
    // Returns true, so that the triangles are not tried for a sprite that covers nothing.
    if (x1 <= x0 || y1 <= y0) return true;  // covers no pixel centre
    key.dstW = x1 - x0;
    key.dstH = y1 - y0;
    const bool flipped = key.flipX || key.flipY;
    SDL_Texture* tex = entry.texture;
    SDL_Rect src{key.srcX, key.srcY, key.srcW, key.srcH};
    // At its own size and unmirrored, the sprite is copied straight from the texture, with no
    // scaled copy.
    if (flipped || key.dstW != key.srcW || key.dstH != key.srcH) {
        if (SDL_Texture* scaled = ScaledFor(key, entry)) {
            tex = scaled;
            // The copy's texture can be wider than the picture in it; only the first dstW columns
            // hold pixels.
            src = {0, 0, key.dstW, key.dstH};
        } else if (flipped) {
            // SDL_RenderCopy can stretch but not mirror. An unmirrored sprite without a scaled
            // copy therefore goes on below and is stretched from the full texture.
            return false;  // the triangles mirror it this frame
        }
    }
    const SDL_Color col = ToSdl(c.color);
    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(tex, col.a);
    // Blending is dropped only when both the texture and the tint are fully opaque; otherwise what
    // lies behind must show through.
    SDL_SetTextureBlendMode(tex, entry.opaque && col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const SDL_Rect dst{x0, y0, key.dstW, key.dstH};
    SDL_RenderCopy(renderer_, tex, &src, &dst);
    return true;
}

// Returns the copy for this size, or null while there is none. The first sight of a size only
// records it; a draw in the next frame builds it.
SDL_Texture* Painter::ScaledFor(const ScaledKey& key, const TextureEntry& entry) {
    auto it = scaled_.find(key);
    if (it == scaled_.end()) {
        // With the table full the size is not recorded and is drawn without a copy until
        // DropScaled frees a place.
        if (scaled_.size() < kMaxScaledEntries) {
            ScaledEntry e;
            e.keep = entry.keep;
            e.lastFrame = frame_;
            scaled_.emplace(key, std::move(e));
        }
        return nullptr;
    }
    ScaledEntry& e = it->second;
    // Read before it is overwritten: the test below needs the frame of the previous draw.
    const std::uint64_t last = e.lastFrame;
    e.lastFrame = frame_;
    if (e.texture != nullptr) return e.texture;
    // Built only for a size drawn in two frames in a row: a sprite whose size
    // changes every frame (a squash) would build a copy per frame for nothing.
    const std::size_t pixels = static_cast<std::size_t>(key.dstW) * static_cast<std::size_t>(key.dstH);
    // Seen in frame 7 and again in frame 8, 7 + 1 = 8 allows the build; a second draw within frame
    // 7 does not. A copy refused for lack of room is not marked as failed, so it can be built in a
    // later frame.
    if (e.failed || last + 1 != frame_ || scaledPixels_ + pixels > kMaxScaledPixels) return nullptr;
    // Set ahead of the work so that every early return below leaves it set, and the costly
    // decoding is not repeated each frame while the entry lives.
    e.failed = true;  // until it is built
    std::vector<std::uint8_t> px;
    try {
        px = host::DecodePixels(*entry.keep);
    } catch (const std::exception&) {
        return nullptr;  // EntryFor decoded it; a file changed since draws the slow way
    }
    const int tw = entry.keep->width, th = entry.keep->height;
    if (px.size() != static_cast<std::size_t>(tw) * static_cast<std::size_t>(th) * 4) return nullptr;
    // This surface borrows px instead of copying it, so px must outlive it.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), tw, th, 32, tw * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, key.dstW, key.dstH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* out = nullptr;
    const SDL_Rect part{key.srcX, key.srcY, key.srcW, key.srcH};
    // Only the sprite's part is scaled, to its final size; the mirroring follows on the result.
    if (src != nullptr && dst != nullptr && SDL_SoftStretchLinear(src, &part, dst, nullptr) == 0) {
        auto* rows = static_cast<std::uint32_t*>(dst->pixels);
        const int stride = dst->pitch / 4;
        if (key.flipX) {
            // Whole 32-bit pixels are reversed, so the bytes inside each keep their order. Only
            // dstW pixels of a row take part, not its padding.
            for (int y = 0; y < key.dstH; ++y) std::reverse(rows + y * stride, rows + y * stride + key.dstW);
        }
        if (key.flipY) {
            // Half the rows are enough, as each swap settles two. With 5 rows, 0 and 4 then 1 and
            // 3 change places, and row 2 stays.
            for (int y = 0; y < key.dstH / 2; ++y) {
                std::swap_ranges(rows + y * stride, rows + y * stride + key.dstW, rows + (key.dstH - 1 - y) * stride);
            }
        }
        // SDL's software copy takes a path with streaming stores when source
        // and target rows are all 16-byte aligned, measured several times
        // slower than its plain row copy: a spare column or three keeps the
        // rows of a copy as wide as the texture or the output off that path.
        int width = key.dstW;
        while (width % 4 == 0 || (outW_ > 0 && (width - outW_) % 4 == 0)) ++width;
        // For a copy 540 wide on an output 1080 wide, 540 divides by 4, while 541 passes both
        // tests and becomes the texture's width.
        out = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, key.dstH);
        // The spare columns stay unwritten, so a reader must limit its source rectangle to dstW.
        const SDL_Rect area{0, 0, key.dstW, key.dstH};
        if (out != nullptr) SDL_UpdateTexture(out, &area, dst->pixels, dst->pitch);
    }
    if (dst != nullptr) SDL_FreeSurface(dst);
    if (src != nullptr) SDL_FreeSurface(src);
    // Covers failures of the surfaces, the stretch and the texture alike; `failed` is still set.
    if (out == nullptr) return nullptr;
    e.failed = false;
    e.texture = out;
    // Counts dstW times dstH without the spare columns, the same amount DropScaled takes off
    // again.
    scaledPixels_ += pixels;
    return out;
}

void Painter::DrawText(const host::DrawList& list, const host::DrawCommand& c) {
    const SDL_Color col = ToSdl(c.color);
    const auto& glyphs = list.Glyphs();
    // A range that runs past the glyph array is cut at its end; one that starts past it draws
    // nothing.
    const std::size_t end = std::min<std::size_t>(glyphs.size(), std::size_t{c.first} + c.count);
    if (!c.font) {
        // No font: a hollow box per visible character, where the glyph would be.
        SetDrawBlend(true);
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
        for (std::size_t i = c.first; i < end; ++i) {
            const host::DrawGlyph& g = glyphs[i];
            if (IsBlank(g.codepoint)) continue;
            // A tenth of the advance stays free on each side, so neighbouring boxes do not touch:
            // an advance of 20 gives a box 16 wide, before scaling.
            const float gap = g.advance * 0.1f;
            const SDL_FRect box{offsetX_ + (g.x + gap) * scale_, offsetY_ + (g.y - c.ascent) * scale_,
                                std::max(1.f, (g.advance - 2 * gap) * scale_),
                                std::max(1.f, (c.ascent + c.descent) * scale_)};
            SDL_RenderDrawRectF(renderer_, &box);
        }
        return;
    }
    // Sizes are rounded to quarter pixels, so nearly equal sizes share glyph images. Font size 24
    // at scale 1.125 is 27 pixels, or 108 quarters.
    const int size = static_cast<int>(std::lround(c.fontSize * scale_ * 4));
    if (size <= 0) return;
    for (std::size_t i = c.first; i < end; ++i) {
        const host::DrawGlyph& g = glyphs[i];
        // The reference is good only until the next GlyphFor call, which may empty the cache; it
        // is used up within this turn of the loop.
        const GlyphEntry& e = GlyphFor(c.font, g.glyph, size);
        // No image: a blank glyph, or one whose texture could not be made.
        if (e.texture == nullptr) continue;
        SDL_SetTextureColorMod(e.texture, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(e.texture, col.a);
        // Whole pixels: the images were rendered for a pen on a pixel corner.
        const float px = std::round(offsetX_ + g.x * scale_), py = std::round(offsetY_ + g.y * scale_);
        // left and top are the image's offset from the pen. The target has the image's own size,
        // so the glyph is not resampled.
        const SDL_FRect dst{px + static_cast<float>(e.left), py + static_cast<float>(e.top),
                            static_cast<float>(e.width), static_cast<float>(e.height)};
        SDL_RenderCopyF(renderer_, e.texture, nullptr, &dst);
    }
}

SDL_Texture* Painter::Placeholder() {
    if (placeholder_ != nullptr) return placeholder_;
    // 8 x 8 checker of magenta and black squares of 2 pixels.
    constexpr int kSide = 8;
    // Filling with 255 sets the alpha of every texel; the loop then writes only the three colours.
    rgba_.assign(kSide * kSide * 4, 255);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = &rgba_[static_cast<std::size_t>((y * kSide + x) * 4)];
            // Halving the coordinates makes squares of two: x 0 and 1 in row 0 give 0, magenta,
            // and x 2 and 3 give 1, black.
            const bool magenta = ((x / 2) + (y / 2)) % 2 == 0;
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
        }
    }
    placeholder_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    if (placeholder_ != nullptr) SDL_UpdateTexture(placeholder_, nullptr, rgba_.data(), kSide * 4);
    // Null if the creation failed; the next call then tries again.
    return placeholder_;
}

// A failure is stored too, as an entry without a texture, so that a bad file is decoded and
// reported once and not in every frame. The returned pointer stays good when the map grows,
// because unordered_map does not move its elements.
Painter::TextureEntry* Painter::EntryFor(const std::shared_ptr<const host::Texture>& texture) {
    auto it = textures_.find(texture.get());
    if (it != textures_.end()) return &it->second;
    TextureEntry e;
    e.keep = texture;
    try {
        const std::vector<std::uint8_t> px = host::DecodePixels(*texture);
        const int w = texture->width, h = texture->height;
        // The file is decoded again here; its size may differ from the size checked at load.
        if (px.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
            host::log::Error("texture \"" + texture->path +
                             "\": changed size since it was loaded; drawn as a placeholder");
        } else {
            e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
            if (e.texture == nullptr) {
                host::log::Error("texture \"" + texture->path + "\": " + SDL_GetError() + "; drawn as a placeholder");
            } else {
                SDL_UpdateTexture(e.texture, nullptr, px.data(), w * 4);
                SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
                e.opaque = true;
                // Looks at the alpha byte of each pixel and stops at the first that is not 255.
                for (std::size_t i = 3; i < px.size() && e.opaque; i += 4) e.opaque = px[i] == 255;
            }
        }
    } catch (const std::exception& ex) {
        host::log::Error(std::string(ex.what()) + "; drawn as a placeholder");
    }
    return &textures_.emplace(texture.get(), std::move(e)).first->second;
}

const Painter::GlyphEntry& Painter::GlyphFor(const std::shared_ptr<const host::Font>& font, std::uint32_t glyph,
                                             int size) {
    const GlyphKey key{font.get(), glyph, size};
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    // Must come before the font is remembered: DropGlyphs also empties fonts_, and the new key
    // would otherwise hold an address that nothing keeps alive.
    if (glyphs_.size() >= kMaxGlyphs) DropGlyphs();
    // One shared pointer per font is enough, however many glyphs it has in the cache.
    if (std::find(fonts_.begin(), fonts_.end(), font) == fonts_.end()) fonts_.push_back(font);
    GlyphEntry e;
    // Turns the quarter pixels back into pixels: 108 becomes 27.
    if (font->RasterizeGlyph(glyph, static_cast<float>(size) * 0.25f, bitmap_)) {
        e.width = bitmap_.width;
        e.height = bitmap_.height;
        e.left = bitmap_.left;
        e.top = bitmap_.top;
        rgba_.resize(bitmap_.coverage.size() * 4);
        for (std::size_t i = 0; i < bitmap_.coverage.size(); ++i) {
            // White texels with the coverage as alpha let one image serve every text colour:
            // DrawText tints it through the colour and alpha modulation.
            rgba_[i * 4] = rgba_[i * 4 + 1] = rgba_[i * 4 + 2] = 255;
            rgba_[i * 4 + 3] = bitmap_.coverage[i];
        }
        e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, e.width, e.height);
        if (e.texture != nullptr) {
            SDL_UpdateTexture(e.texture, nullptr, rgba_.data(), e.width * 4);
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        }
    }
    // Stored even without a texture, so a glyph that yields no image is not rasterised again at
    // each use.
    return glyphs_.emplace(key, e).first->second;
}

}  // namespace backend
