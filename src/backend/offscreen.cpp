// Offscreen drawing on an RGBA surface with SDL's software renderer; PNGs
// through stb_image_write.
#include "backend/offscreen.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <string>

#include "host/error.h"
#include "host/log.h"

namespace backend {

OffscreenRenderer::OffscreenRenderer(int width, int height) : width_(width), height_(height) {
    constexpr int kMaxSide = 16384;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        throw host::GameError("offscreen picture of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels refused (1 to 16384 a side)");
    }
    // Bytes R, G, B, A in memory on every byte order: what a PNG wants.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_ == nullptr) throw host::GameError(std::string("offscreen surface: ") + SDL_GetError());
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ == nullptr) {
        const std::string why = SDL_GetError();
        SDL_FreeSurface(surface_);
        throw host::GameError("offscreen renderer: " + why);
    }
    painter_ = std::make_unique<Painter>(renderer_);
}

OffscreenRenderer::~OffscreenRenderer() {
    painter_.reset();  // its textures belong to the renderer
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

void OffscreenRenderer::Draw(const host::DrawList& list) {
    painter_->Draw(list);
    SDL_RenderFlush(renderer_);  // SDL batches render calls: write them into the surface now
    // Blending into the surface leaves alpha a little short of opaque
    // (integer rounding); a screenshot is an opaque picture.
    // Whole pixels with the format's alpha mask (the compiler vectorises it), not byte by byte.
    const std::uint32_t alpha = surface_->format->Amask;
    auto* px = static_cast<std::uint8_t*>(surface_->pixels);
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(px + static_cast<std::ptrdiff_t>(y) * surface_->pitch);
        for (int x = 0; x < width_; ++x) row[x] |= alpha;
    }
}

Rgba OffscreenRenderer::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const auto* row =
        static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool OffscreenRenderer::SavePng(const std::filesystem::path& file) const {
    if (stbi_write_png(file.string().c_str(), width_, height_, 4, surface_->pixels, surface_->pitch) == 0) {
        host::log::Error("screenshot not written: \"" + file.string() + "\"");
        return false;
    }
    return true;
}

}  // namespace backend
