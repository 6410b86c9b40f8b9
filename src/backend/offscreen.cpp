// Offscreen drawing on an opaque 32-bit surface with SDL's software
// renderer; PNGs through stb_image_write.
#include "backend/offscreen.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/core/error.h"
#include "host/core/log.h"
#include "host/io/storage.h"

namespace backend {

OffscreenRenderer::OffscreenRenderer(int width, int height) : width_(width), height_(height) {
    constexpr int kMaxSide = 16384;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        throw host::GameError("offscreen picture of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels refused (1 to 16384 a side)");
    }
    // An opaque picture: 32-bit pixels with no alpha channel (SDL's blended
    // rectangle fills into it take a path about twice as fast as into RGBA);
    // converted to RGBA bytes when read or saved.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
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
}

Rgba OffscreenRenderer::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const auto* row =
        static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    std::uint32_t value = 0;
    std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof value);
    Rgba out{0, 0, 0, 255};
    SDL_GetRGB(value, surface_->format, &out.r, &out.g, &out.b);
    return out;
}

bool OffscreenRenderer::SavePng(const std::filesystem::path& file) const {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    const bool converted = SDL_ConvertPixels(width_, height_, surface_->format->format, surface_->pixels,
                                             surface_->pitch, SDL_PIXELFORMAT_RGBA32, rgba.data(), width_ * 4) == 0;
    // Encoded in memory, then written through the storage layer, which
    // checks every write (stb's own file writer does not: a full disk gave
    // empty files reported as written).
    std::string png;
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!converted || stbi_write_png_to_func(append, &png, width_, height_, 4, rgba.data(), width_ * 4) == 0) {
        host::log::Error("screenshot not written: \"" + file.string() + "\": the picture could not be encoded");
        return false;
    }
    try {
        host::WriteOutputFile(file, png);
    } catch (const std::exception& e) {
        host::log::Error("screenshot not written: \"" + file.string() + "\": " + e.what());
        return false;
    }
    return true;
}

}  // namespace backend
