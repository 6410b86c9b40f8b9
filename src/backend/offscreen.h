// Offscreen drawing: a draw list painted into an opaque picture in memory with
// SDL's software renderer (no display, no window; fine under
// SDL_VIDEODRIVER=dummy), read back pixel by pixel (RGBA, alpha 255) or saved
// as an RGBA PNG.
//
//   backend::OffscreenRenderer shot(540, 960);   // throws host::GameError when SDL cannot make it
//   shot.Draw(list);
//   shot.SavePng("frame.png");                   // false and an error line on failure
//
// Rule a caller must know: the painter (and so its texture and glyph caches)
// lives as long as the renderer; keep one renderer for a run of screenshots.
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "backend/painter.h"
#include "host/draw/draw_list.h"

struct SDL_Surface;

namespace backend {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(Rgba x, Rgba y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};

class OffscreenRenderer {
public:
    OffscreenRenderer(int width, int height);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Paints the list over the whole picture (see painter.h).
    void Draw(const host::DrawList& list);
    // The pixel at column x, row y from the top; transparent black outside.
    Rgba Pixel(int x, int y) const;
    // Writes the picture as an RGBA PNG; false with an error line naming the path.
    bool SavePng(const std::filesystem::path& file) const;

    Painter& GetPainter() { return *painter_; }

private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
};

}  // namespace backend
