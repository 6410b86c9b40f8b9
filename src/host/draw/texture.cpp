// PNG checks and decoding through stb_image (Debian's libstb carries the
// implementation; nothing here defines it).
#include "host/draw/texture.h"

#include <stb_image.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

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

std::uint32_t Be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The common PNG (not interlaced; 8 bits a channel grey, grey and alpha, RGB
// or RGBA; grey or a palette at 1, 2, 4 or 8 bits; only the chunks stb_image
// reads or skips) laid out as the decoder wants it: the chunks whole and in
// the file, a palette of whole entries, at most 256, before the image data;
// a transparency chunk after the palette and no longer than it, or as long
// as one grey or RGB colour, never with an alpha channel; some image data;
// an end chunk. False: broken or another kind; the caller decodes to find
// out (and for the reason). The image data is appended to `idat` when given.
struct PngLayout {
    int channels = 0;
    int depth = 0;
};
bool WalkCommonPng(std::string_view bytes, PngLayout& layout, std::string* idat) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t at = sizeof kPngSignature;
    bool first = true, ended = false, sawData = false;
    int channels = 0, depth = 0, colour = 0;
    std::uint32_t paletteEntries = 0;
    while (!ended) {
        if (n - at < 12) return false;
        const std::uint32_t len = Be32(p + at);
        if (len > n - at - 12) return false;
        const unsigned char* type = p + at + 4;
        const unsigned char* data = p + at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (!first || len != 13) return false;
            depth = data[8];
            colour = data[9];
            if (data[10] != 0 || data[11] != 0 || data[12] != 0) return false;
            switch (colour) {
                case 0: channels = 1; break;
                case 2: channels = 3; break;
                case 3: channels = 1; break;
                case 4: channels = 2; break;
                case 6: channels = 4; break;
                default: return false;
            }
            const bool small = depth == 1 || depth == 2 || depth == 4;
            if (depth != 8 && !(small && (colour == 0 || colour == 3))) return false;  // 16 bits: left to the decode
        } else if (first) {
            return false;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            if (colour != 3 || paletteEntries != 0 || sawData || len == 0 || len > 256 * 3 || len % 3 != 0) {
                return false;
            }
            paletteEntries = len / 3;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            if (sawData) return false;
            if (colour == 3) {
                if (paletteEntries == 0 || len > paletteEntries) return false;
            } else if (colour == 4 || colour == 6 || len != static_cast<std::uint32_t>(channels) * 2) {
                return false;
            }
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (colour == 3 && paletteEntries == 0) return false;
            sawData = sawData || len > 0;
            if (idat != nullptr) idat->append(reinterpret_cast<const char*>(data), len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if ((type[0] & 0x20) == 0) {
            return false;  // another critical chunk: left to the decode
        }
        first = false;
        at += 12 + len;
    }
    if (!sawData) return false;
    layout.channels = channels;
    layout.depth = depth;
    return true;
}

// The common PNG checked as the full decode would check it, for a fraction
// of the cost: laid out as above, the image data inflates to exactly one
// filter byte and one row of pixels per line, and every filter byte names a
// filter. True: the decode would succeed. False: not known.
bool QuickPngCheck(std::string_view bytes, int width, int height) {
    PngLayout layout;
    std::string idat;
    if (!WalkCommonPng(bytes, layout, &idat)) return false;
    const std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(layout.channels) *
                             static_cast<std::size_t>(layout.depth);
    const std::size_t row = (bits + 7) / 8 + 1;
    const std::size_t expected = row * static_cast<std::size_t>(height);
    if (idat.size() > static_cast<std::size_t>(INT_MAX) || expected > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    int got = 0;
    char* raw = stbi_zlib_decode_malloc_guesssize_headerflag(idat.data(), static_cast<int>(idat.size()),
                                                             static_cast<int>(expected), &got, 1);
    if (raw == nullptr) return false;
    bool ok = static_cast<std::size_t>(got) == expected;
    for (std::size_t y = 0; ok && y < static_cast<std::size_t>(height); ++y) {
        ok = static_cast<unsigned char>(raw[y * row]) <= 4;
    }
    stbi_image_free(raw);
    return ok;
}
}  // namespace

Sprite Sprite::Whole(std::shared_ptr<const Texture> texture) {
    Sprite s;
    if (texture) s.rect = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    s.texture = std::move(texture);
    return s;
}

bool ReadPngInfo(std::string_view bytes, int& width, int& height, std::string& fault, PngCheck check) {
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
    // A header alone does not make a picture: a truncated or corrupt file is
    // reported here, at load, and not by the drawing layer. The common kind
    // is checked without decoding its pixels (a start-up loads several) -
    // with the layout check only its chunks, the image data being inflated
    // when the pixels are first decoded; any other kind is decoded once.
    PngLayout layout;
    const bool known = check == PngCheck::Layout ? WalkCommonPng(bytes, layout, nullptr) : QuickPngCheck(bytes, w, h);
    if (known) {
        width = w;
        height = h;
        return true;
    }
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
    if (px.data == nullptr) {
        throw GameError("texture \"" + texture.path + "\": corrupt PNG data (" + StbReason() + ")");
    }
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    return std::vector<std::uint8_t>(px.data, px.data + n);
}

}  // namespace host
