// PNG bytes for the texture and drawing tests, written with stb_image_write:
// any RGBA picture, a flat picture of one colour, and the ways a file can be broken.
#pragma once

#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace png_fixture {

// A w x h PNG of the given RGBA rows (top first).
inline std::string Encode(int w, int h, const std::vector<std::uint8_t>& px) {
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
        },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

// A w x h PNG filled with one RGBA colour.
inline std::string Flat(int w, int h, std::uint8_t r = 255, std::uint8_t g = 0, std::uint8_t b = 0,
                        std::uint8_t a = 255) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return Encode(w, h, px);
}

// The first `n` bytes of a valid PNG: the header is there, the pixels are not.
inline std::string Truncated(std::size_t n) { return Flat(16, 16).substr(0, n); }

// A valid PNG whose header claims another width (stb does not check the
// header's checksum, so the claim is read as written).
inline std::string WithWidth(std::uint32_t width) {
    std::string s = Flat(4, 4);
    // Signature (8), chunk length (4), "IHDR" (4), then the width, big-endian.
    for (int i = 0; i < 4; ++i) s[16 + static_cast<std::size_t>(i)] = static_cast<char>((width >> (24 - 8 * i)) & 0xff);
    return s;
}

}  // namespace png_fixture
