// Bounds-checked reading of TrueType font files (the sfnt container): the
// check a font passes before stb_truetype may touch it, and the lookups the
// text layout makes per character (character map, advance widths, pair
// kerning) done here, on reads that stay inside the file whatever its
// offsets say.
//
// stb_truetype reads the tables through raw offsets without bounds checks,
// so a font whose table directory is sound but whose offsets inside the
// tables point elsewhere would make it read outside the file. Rule for
// callers: hand a font to stb only after CheckFont accepted it, and call stb
// afterwards only for what CheckFont covered (the font's set-up, its
// vertical metrics and the outlines of glyphs below glyphCount); everything
// else goes through the lookups below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host::sfnt {

// Where the tables are (offsets from the file's start; 0: absent) and the
// numbers the lookups need, as CheckFont found them.
struct FontTables {
    std::uint32_t cmap = 0, cmapLength = 0;
    std::uint32_t head = 0, hhea = 0, maxp = 0;
    std::uint32_t hmtx = 0, hmtxLength = 0;
    std::uint32_t loca = 0, glyf = 0;
    std::uint32_t kern = 0, kernLength = 0;
    std::uint32_t gpos = 0, gposLength = 0;
    std::uint32_t charMap = 0;  // the character-map subtable the lookups use
    std::uint32_t glyphCount = 0;
    std::uint32_t longMetrics = 0;  // hhea's count of full advance records
    int unitsPerEm = 0;
    int locaFormat = 0;  // 0: 16-bit halved offsets, 1: 32-bit offsets
};

// Every offset the font's set-up, its metrics and the outline of any glyph
// below the glyph count follow lies in the file, and composite glyphs nest
// without cycles and within limits. False with `fault` set (one phrase, for
// the error line) when not; `fontStart` is the table directory's offset.
bool CheckFont(const unsigned char* data, std::size_t size, std::size_t fontStart, FontTables& out, std::string& fault);

// The glyph for a code point (0: the font lacks it, or the map is broken
// there); always below glyphCount.
std::uint32_t GlyphFor(const unsigned char* data, std::size_t size, const FontTables& t, char32_t codepoint);
// A glyph's advance width in font units (0 where the table is broken).
int AdvanceOf(const unsigned char* data, std::size_t size, const FontTables& t, std::uint32_t glyph);
// Pair kerning in font units from GPOS pair adjustments, else the kern
// table (the first horizontal format-0 subtable); 0 for no pair.
int KerningOf(const unsigned char* data, std::size_t size, const FontTables& t, std::uint32_t left,
              std::uint32_t right);

}  // namespace host::sfnt
