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

// One chunk: its length, type, data and a zero checksum (stb does not check it).
inline std::string Chunk(const char* type, const std::string& data) {
    const auto be32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (24 - 8 * i)) & 0xff);
    };
    std::string out;
    be32(out, static_cast<std::uint32_t>(data.size()));
    out += type;
    out += data;
    be32(out, 0);
    return out;
}

// A w x h PNG of the given bit depth and colour type (2 RGB, 3 palette, 6
// RGBA, ...) made by hand from `rows` as they stand in the file (each line a
// filter byte and its packed pixels, wrong ones included), stored in one
// uncompressed deflate block, with the chunks `before` (whole chunks, see
// Chunk) between the header and the image data.
inline std::string FromRowsAs(std::uint32_t w, std::uint32_t h, int depth, int colour, const std::string& rows,
                              const std::string& before) {
    const auto be32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (24 - 8 * i)) & 0xff);
    };
    std::string ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr += static_cast<char>(depth);
    ihdr += static_cast<char>(colour);
    ihdr += std::string("\x00\x00\x00", 3);  // deflate, filter set 0, not interlaced
    std::string z = "\x78\x01";
    const auto n = static_cast<std::uint16_t>(rows.size());
    z += '\x01';  // the last block, stored
    z += static_cast<char>(n & 0xff);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xff);
    z += static_cast<char>((~n >> 8) & 0xff);
    z += rows;
    std::uint32_t a = 1, b = 0;
    for (const char c : rows) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);
    std::string out("\x89PNG\r\n\x1a\n", 8);
    out += Chunk("IHDR", ihdr);
    out += before;
    out += Chunk("IDAT", z);
    out += Chunk("IEND", "");
    return out;
}

// A w x h RGBA PNG made by hand from `rows` (see FromRowsAs).
inline std::string FromRows(std::uint32_t w, std::uint32_t h, const std::string& rows) {
    return FromRowsAs(w, h, 8, 6, rows, "");
}

// `lines` rows of a w-wide RGBA picture, each with the given filter byte.
inline std::string Rows(std::uint32_t w, std::uint32_t lines, char filter) {
    std::string rows;
    for (std::uint32_t y = 0; y < lines; ++y) rows += filter + std::string(w * 4, '\x40');
    return rows;
}

}  // namespace png_fixture
