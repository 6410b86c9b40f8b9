// PNG checks and decoding through stb_image (Debian's libstb carries the
// implementation; nothing here defines it).
#include "host/draw/texture.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

#include "host/core/error.h"
#include "host/io/storage.h"

namespace host {

namespace {
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

const char* StbReason() {
    const char* r = stbi_failure_reason();
    return r != nullptr ? r : "unknown fault";
}

struct StbPixels {
    stbi_uc* data = nullptr;
    ~StbPixels() { stbi_image_free(data); }
};
}  // namespace

Sprite Sprite::Whole(std::shared_ptr<const Texture> texture) {
    Sprite s;
    if (texture) s.rect = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    s.texture = std::move(texture);
    return s;
}

bool ReadPngInfo(std::string_view bytes, int& width, int& height, std::string& fault) {
    width = height = 0;
    if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
        fault = "not a PNG file";
        return false;
    }
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        fault = "file too large";
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    if (stbi_info_from_memory(data, len, &w, &h, &comp) == 0) {
        fault = std::string("unreadable PNG header (") + StbReason() + ")";
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) {
        fault = "size " + std::to_string(w) + " x " + std::to_string(h) + " is outside 1 to " +
                std::to_string(kMaxTextureSide) + " pixels per side";
        return false;
    }
    // A header alone does not make a picture: decode once so a truncated or
    // corrupt file is reported here, at load, and not by the drawing layer.
    StbPixels px;
    int dw = 0, dh = 0, dc = 0;
    px.data = stbi_load_from_memory(data, len, &dw, &dh, &dc, 4);
    if (px.data == nullptr) {
        fault = std::string("corrupt PNG data (") + StbReason() + ")";
        return false;
    }
    width = w;
    height = h;
    return true;
}

std::shared_ptr<const Texture> PlaceholderTexture(std::string_view resourcePath) {
    return std::make_shared<const Texture>(Texture{std::string(resourcePath), {}, 8, 8});
}

std::vector<std::uint8_t> DecodePixels(const Texture& texture) {
    std::string why;
    const auto bytes = ReadFile(texture.file, read_limit::kTexture, &why);
    if (!bytes) throw GameError("texture \"" + texture.path + "\": cannot be read: " + why);
    if (bytes->size() > static_cast<std::size_t>(INT_MAX))
        throw GameError("texture \"" + texture.path + "\": too large");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes->data());
    const int len = static_cast<int>(bytes->size());
    int w = 0, h = 0, c = 0;
    // The file may have changed since it was checked at load: check the size again before decoding.
    if (stbi_info_from_memory(data, len, &w, &h, &c) == 0 || w <= 0 || h <= 0 || w > kMaxTextureSide ||
        h > kMaxTextureSide) {
        throw GameError("texture \"" + texture.path + "\": not a PNG of an accepted size");
    }
    StbPixels px;
    px.data = stbi_load_from_memory(data, len, &w, &h, &c, 4);
    if (px.data == nullptr) throw GameError("texture \"" + texture.path + "\": " + StbReason());
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    return std::vector<std::uint8_t>(px.data, px.data + n);
}

}  // namespace host
