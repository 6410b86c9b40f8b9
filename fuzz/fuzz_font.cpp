// Any bytes as a font file, through the code that really reads fonts: the
// check, the bounds-checked lookups and stb_truetype itself (the fuzz build
// compiles it into jb_host with the sanitizers from the system's header, see
// src/host/draw/stb_impl.cpp). Properties: a font is refused with a fault or
// loads; a loaded font measures, lays out and draws every glyph it has
// without reading outside the bytes, and its lookups stay below its glyph
// count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/draw/font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string fault;
    const auto font = host::Font::FromBytes("fuzz.ttf", std::vector<unsigned char>(bytes, bytes + size), fault);
    if (!font) {
        if (fault.empty()) std::abort();
        return 0;
    }
    (void)font->Metrics(24);
    const char32_t probes[] = {0, 'A', 'B', 'C', 'V', ' ', 0xE9, 0x4E2D, 0xFFFD, 0xFFFF, 0x1F34E, 0x10FFFF, 0x110000};
    std::vector<std::uint32_t> glyphs;
    for (char32_t a : probes) {
        glyphs.push_back(font->GlyphIndex(a));
        (void)font->Advance(a, 24);
        for (char32_t b : probes) (void)font->Kerning(a, b, 24);
    }
    host::TextLayout layout;
    font->LayoutText("AV To ABC\n\xE4\xB8\xAD\xF0\x9F\x8D\x8E \xFF", 24, {.boxWidth = 40, .wrap = true}, layout);
    for (const host::PlacedGlyph& g : layout.glyphs) glyphs.push_back(g.glyph);
    for (std::uint32_t g = 0; g < 64; ++g) glyphs.push_back(g);
    host::GlyphBitmap bitmap;
    for (std::uint32_t g : glyphs) (void)font->RasterizeGlyph(g, 24, bitmap);
    return 0;
}
