// The painter: turns a host draw list into pixels on any SDL renderer - a
// window's, or the software renderer on a surface (offscreen.h) - by one code
// path: shapes and polygons as triangle fans through SDL_RenderGeometry,
// sprites as textured quads, text as glyph images from the host's own font
// (host::Font::RasterizeGlyph), so the glyphs sit where host::Font laid them.
//
// Rule a caller must know: a Painter belongs to one SDL_Renderer (its
// textures are that renderer's) and must be destroyed before it. Textures are
// decoded once (host::DecodePixels) and kept while the painter lives; a
// texture that cannot be decoded logs one error line and draws as a magenta
// and black checker. Text whose font did not load draws as hollow boxes.
//
// The logical screen is scaled uniformly to fit the renderer's output and
// centred; the bars beside it are black. Main thread only.
//
// Cheap paths where the picture allows them (SDL's software renderer
// rasterises triangles pixel by pixel, several times slower than its
// rectangle fills and copies): an upright rectangle is a rectangle fill, an
// upright sprite a texture copy, and opaque pixels are copied without
// blending. A sprite drawn scaled at the same size in two frames in a row
// (a background, a piece on the belt) is scaled once into a texture of
// that size, kept while it is drawn, and copied pixel for pixel after that.
// A first command that paints the whole output opaquely (a sky) saves the
// clear under it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/draw/draw_list.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Rect;

namespace backend {

class Painter {
public:
    explicit Painter(SDL_Renderer* renderer);  // not owned
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Clears the output and paints `list` over it. Does not present.
    void Draw(const host::DrawList& list);

    SDL_Renderer* Renderer() const { return renderer_; }
    std::size_t CachedTextures() const { return textures_.size(); }
    std::size_t CachedGlyphs() const { return glyphs_.size(); }
    std::size_t CachedScaledSprites() const;  // scaled copies built and kept

private:
    struct TextureEntry {
        std::shared_ptr<const host::Texture> keep;  // holds the key's address for the entry's life
        SDL_Texture* texture = nullptr;             // null: the placeholder
        bool opaque = false;                        // every pixel's alpha is 255
    };
    // A sprite copy in output pixels: the texture's part and the size it is drawn at.
    struct ScaledKey {
        const host::Texture* texture;
        int srcX, srcY, srcW, srcH;
        int dstW, dstH;
        bool flipX, flipY;
        friend bool operator==(const ScaledKey& a, const ScaledKey& b) {
            return a.texture == b.texture && a.srcX == b.srcX && a.srcY == b.srcY && a.srcW == b.srcW &&
                   a.srcH == b.srcH && a.dstW == b.dstW && a.dstH == b.dstH && a.flipX == b.flipX && a.flipY == b.flipY;
        }
    };
    struct ScaledKeyHash {
        std::size_t operator()(const ScaledKey& k) const;
    };
    struct ScaledEntry {
        std::shared_ptr<const host::Texture> keep;
        SDL_Texture* texture = nullptr;  // null until it is drawn a second frame in a row
        std::uint64_t lastFrame = 0;
        bool failed = false;  // could not be built: drawn the slow way
    };
    struct GlyphKey {
        const host::Font* font;
        std::uint32_t glyph;
        int size;  // quarter pixels per em
        friend bool operator==(const GlyphKey& a, const GlyphKey& b) {
            return a.font == b.font && a.glyph == b.glyph && a.size == b.size;
        }
    };
    struct GlyphKeyHash {
        std::size_t operator()(const GlyphKey& k) const;
    };
    struct GlyphEntry {
        SDL_Texture* texture = nullptr;  // null: nothing to draw (a space)
        int width = 0, height = 0, left = 0, top = 0;
    };

    void Transform(const host::DrawList& list);
    void ApplyClip(const host::DrawList& list, std::uint32_t clip);
    void FillConvex(const host::Vec2* points, std::size_t n, host::Color color);
    bool CoversOutput(const host::DrawCommand& c);  // paints every output pixel opaquely
    void DrawShape(const host::DrawCommand& c);
    void DrawSprite(const host::DrawCommand& c);
    bool CopySprite(const host::DrawCommand& c, TextureEntry& entry);  // false: not an upright copy
    SDL_Texture* ScaledFor(const ScaledKey& key, const TextureEntry& entry);
    void DropScaled(bool all);
    void SetDrawBlend(bool blend);
    // The texture decoded and uploaded once (its entry's texture null when that failed).
    TextureEntry* EntryFor(const std::shared_ptr<const host::Texture>& texture);
    void DrawText(const host::DrawList& list, const host::DrawCommand& c);
    SDL_Texture* Placeholder();
    const GlyphEntry& GlyphFor(const std::shared_ptr<const host::Font>& font, std::uint32_t glyph, int size);
    void DropGlyphs();

    SDL_Renderer* renderer_;
    float scale_ = 1, offsetX_ = 0, offsetY_ = 0;  // logical pixels to output pixels
    int outW_ = 0, outH_ = 0;                      // the output's size in pixels
    bool clipEmpty_ = false;
    std::uint32_t clip_ = UINT32_MAX;
    // Letterboxed: bars beside or above the logical screen, which nothing may paint into;
    // screen_ is the screen's whole output pixels, the clip of every command.
    bool bars_ = false;
    int screen_[4] = {0, 0, 0, 0};       // x, y, width, height
    void SetClip(const SDL_Rect* rect);  // intersected with screen_ when there are bars
    std::unordered_map<const host::Texture*, TextureEntry> textures_;
    std::unordered_map<GlyphKey, GlyphEntry, GlyphKeyHash> glyphs_;
    std::unordered_map<ScaledKey, ScaledEntry, ScaledKeyHash> scaled_;
    std::size_t scaledPixels_ = 0;                          // in the built scaled copies
    std::uint64_t frame_ = 0;                               // Draw calls so far
    int drawBlend_ = -1;                                    // the renderer's draw blend mode as last set (-1: unknown)
    std::vector<std::shared_ptr<const host::Font>> fonts_;  // keep the glyph keys' fonts alive
    SDL_Texture* placeholder_ = nullptr;
    std::vector<host::Vec2> outline_;   // scratch
    std::vector<int> indices_;          // scratch
    std::vector<SDL_Vertex> vertices_;  // scratch
    host::GlyphBitmap bitmap_;          // scratch
    std::vector<std::uint8_t> rgba_;    // scratch
};

}  // namespace backend
