// Text measured and laid out from a real font file (TrueType / OpenType),
// the same way in tests, the window and the browser: the UI font is
// assets/Fonts/DejaVuSans.ttf, copied there by the build from the system's
// fonts (not kept in version control).
//
//   auto font = host::Font::Default();           // null (and an error line) when no font file is found
//   host::Vec2 size = font->MeasureText("Gold 1.2k", 32);
//   host::TextLayout lay;                        // reuse it: a warm layout allocates nothing
//   font->LayoutText(text, 32, {.boxWidth = 300, .align = host::TextAlign::Center, .wrap = true}, lay);
//
// Units: `size` is pixels per em (the CSS "px" font size); every result is in
// the same pixels, unrounded (renderers snap if they like). Advances include
// the font's pair kerning. Text is UTF-8; malformed bytes show as U+FFFD
// (see host/core/utf8.h); code points the font lacks use its missing glyph.
// Lines: "\n" breaks a line ("\r" is ignored); a text has at least one line,
// so "" measures one line high and zero wide. Height is lines x line height.
//
// Fonts are loaded once per file and kept for the process (Font::Load caches
// by path). Measuring and laying out text allocate nothing once the
// TextLayout has held a text that long. Main thread only.
//
// A font file is checked whole before use (host/draw/sfnt.h): every offset
// its readers follow lies in the file, so a broken or crafted font is refused
// with one error line (texts then show as boxes) instead of being read out of
// bounds. Fonts with CFF outlines (no glyf table) are refused too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/math.h"

namespace host {

struct FontMetrics {
    float ascent = 0;      // baseline up to the top of the font's tallest glyphs (positive)
    float descent = 0;     // baseline down to the bottom of its lowest (positive)
    float lineGap = 0;     // extra space the font asks for between lines
    float lineHeight = 0;  // ascent + descent + lineGap: baseline to baseline
};

enum class TextAlign { Left, Center, Right };

struct TextLayoutOptions {
    // Width of the box the lines are aligned in; 0, negative or infinite: no
    // box, lines are aligned within the widest line.
    float boxWidth = 0;
    TextAlign align = TextAlign::Left;
    // With a box: lines break at spaces (and around CJK ideographs) to fit
    // it; a word wider than the box breaks between characters. The spaces at
    // a soft break hang past the line's end and do not count in its width;
    // spaces before "\n" or at the end of the text do.
    bool wrap = false;
};

struct PlacedGlyph {
    char32_t codepoint = 0;
    std::uint32_t glyph = 0;  // the font's glyph index; 0 is its missing glyph
    float x = 0;              // pen position on the baseline, from the box's left
    float y = 0;              // the baseline, from the box's top
    float advance = 0;        // the glyph's own advance (kerning is already in x)
    std::uint32_t byte = 0;   // offset of its first byte in the text
};

struct TextLine {
    float x = 0;         // left end of the line in the box (after alignment)
    float baseline = 0;  // from the box's top
    float width = 0;
    std::uint32_t firstGlyph = 0, glyphCount = 0;  // its glyphs in TextLayout::glyphs
    std::uint32_t byteBegin = 0, byteEnd = 0;      // its bytes, without the "\n"
};

struct TextLayout {
    FontMetrics metrics;
    std::vector<TextLine> lines;
    std::vector<PlacedGlyph> glyphs;  // every code point but "\n" and "\r", in text order
    float width = 0;                  // the widest line
    float height = 0;                 // lines x line height
    void Clear() {
        lines.clear();
        glyphs.clear();
        width = height = 0;
        metrics = {};
    }
};

// One glyph's coverage image for front ends that paint glyphs themselves.
struct GlyphBitmap {
    int width = 0, height = 0;  // pixels; 0 for a glyph with no outline (a space)
    // From the pen position on the baseline to the image's top-left corner,
    // whole pixels, x right and y down (top is usually negative).
    int left = 0, top = 0;
    std::vector<std::uint8_t> coverage;  // width x height, rows top to bottom, 0..255
};

struct FontData;  // the parsed font (font.cpp)

class Font {
public:
    // The font in `file`, loaded once and cached; null with an error line
    // naming the file and the fault when it is missing or not a font (one line
    // per file until it loads: a failed file is tried again at the next call).
    static std::shared_ptr<const Font> Load(const std::filesystem::path& file);
    // The font at resource path + ".ttf" under the asset root ("Fonts/DejaVuSans").
    static std::shared_ptr<const Font> LoadResource(std::string_view resourcePath);
    // A font from bytes in memory, not cached and with no error line: null
    // with `fault` set when the bytes are no usable font (the fuzz target).
    static std::shared_ptr<const Font> FromBytes(const std::filesystem::path& name, std::vector<unsigned char> bytes,
                                                 std::string& fault);
    // The UI font: the file DefaultPath() names.
    static std::shared_ptr<const Font> Default();
    // SetDefaultPath's file, else $JUICEBELT_FONT, else "Fonts/DejaVuSans.ttf"
    // under the asset root, else the system's DejaVu Sans the build found.
    static std::filesystem::path DefaultPath();
    static void SetDefaultPath(std::filesystem::path file);  // empty: back to the lookup
    static void ClearCache();                                // fonts already handed out stay valid

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::filesystem::path& Path() const;
    int UnitsPerEm() const;
    FontMetrics Metrics(float size) const;

    std::uint32_t GlyphIndex(char32_t codepoint) const;  // 0: the font lacks it
    bool HasGlyph(char32_t codepoint) const { return GlyphIndex(codepoint) != 0; }
    float Advance(char32_t codepoint, float size) const;
    // Pair kerning between two adjacent code points (usually negative).
    float Kerning(char32_t left, char32_t right, float size) const;

    // Width of the widest line and height of all lines, without wrapping.
    Vec2 MeasureText(std::string_view utf8, float size) const;
    // Lines and glyph positions into `out` (cleared first; its capacity is reused).
    void LayoutText(std::string_view utf8, float size, const TextLayoutOptions& options, TextLayout& out) const;
    TextLayout LayoutText(std::string_view utf8, float size, const TextLayoutOptions& options = {}) const;

    // The glyph's outline filled at `size` pixels per em into `out` (its
    // capacity reused); false, with an empty image, when the glyph has no
    // outline. Glyph indices come from GlyphIndex or a TextLayout.
    bool RasterizeGlyph(std::uint32_t glyph, float size, GlyphBitmap& out) const;

private:
    explicit Font(std::unique_ptr<FontData> data);
    std::unique_ptr<FontData> data_;
};

}  // namespace host
