// Textures and sprites: what the runtime knows of a picture without a window
// library - where its file is and its size in pixels. A texture is read and
// checked once, when it is loaded by resource path (Resources::LoadTexture:
// its header and chunks); the pixels themselves are decoded, and their data
// checked, by the drawing layer (DecodePixels).
// Rule for callers: a Texture or Sprite handed out by Resources is shared by
// every user of that path and never changes; hold it by shared_ptr.
//
//   auto sprite = host::Resources::LoadSprite("Textures/3");
//   if (sprite) image.SetSprite(sprite);            // native size: sprite->Size()
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/math.h"

namespace host {

struct Texture {
    std::string path;            // resource path it was loaded from ("Textures/sky_noon")
    std::filesystem::path file;  // the PNG file, for the drawing layer
    int width = 0;               // pixels
    int height = 0;
};

// A rectangle in pixels, x to the right and y up from the texture's
// bottom-left corner.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    friend constexpr bool operator==(PixelRect a, PixelRect b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

// A part of a texture to draw, with its scale to world units.
struct Sprite {
    static constexpr float kDefaultPixelsPerUnit = 100;

    std::shared_ptr<const Texture> texture;
    PixelRect rect;
    float pixelsPerUnit = kDefaultPixelsPerUnit;

    // Native size in pixels (what UI images resize to).
    Vec2 Size() const { return {rect.width, rect.height}; }
    // Native size in world units.
    Vec2 UnitSize() const { return pixelsPerUnit > 0 ? Size() * (1.f / pixelsPerUnit) : Vec2{}; }

    // The sprite covering all of `texture`.
    static Sprite Whole(std::shared_ptr<const Texture> texture);
};

// The largest picture accepted, per side: bigger files are refused before any
// pixels are decoded, so a hostile header cannot ask for gigabytes.
inline constexpr int kMaxTextureSide = 8192;

// How much of a PNG ReadPngInfo checks. Full: everything the decode would
// check (the common kinds by inflating their image data, any other by a
// decode). Layout: for the common kinds only the signature, the header and
// the chunks (a truncated or cut file is still refused); their image data is
// first inflated when the drawing layer decodes the pixels (DecodePixels
// raises then, and the painters draw the placeholder with one error line).
// The resource loader uses Layout so a start-up does not inflate every
// picture it loads before anything is drawn.
enum class PngCheck { Full, Layout };

// Checks PNG bytes and fills width and height. On a fault returns false with
// the reason in `fault` (no path).
bool ReadPngInfo(std::string_view bytes, int& width, int& height, std::string& fault, PngCheck check = PngCheck::Full);

// A stand-in for a picture that is missing or broken: the path it stands
// for, no file, 8 x 8 pixels. Front ends draw their placeholder (a magenta
// checker) for it, so the fault shows on screen instead of stopping the load.
std::shared_ptr<const Texture> PlaceholderTexture(std::string_view resourcePath);
inline bool IsPlaceholder(const Texture& t) { return t.file.empty(); }

// The texture's pixels as RGBA, 8 bits per channel, rows top to bottom.
// Raises GameError naming the path when the file cannot be read or decoded.
std::vector<std::uint8_t> DecodePixels(const Texture& texture);

}  // namespace host
