// Crafted fonts: DejaVu Sans with its table directory intact and one offset
// or count inside a table changed so that a reader trusting it would leave
// the file (or loop for ever through a composite glyph). Each is refused at
// load with one error line naming the file and the fault, and never read; a
// font whose broken part the bounds-checked lookups cover loads and measures.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/core/log.h"
#include "host/draw/font.h"
#include "host/testing/test_world.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ShippedFont() {
    std::ifstream in(host::Font::DefaultPath(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t U16(const Bytes& d, std::size_t at) { return (std::uint32_t{d[at]} << 8) | d[at + 1]; }
std::uint32_t U32(const Bytes& d, std::size_t at) { return (U16(d, at) << 16) | U16(d, at + 2); }
void Put16(Bytes& d, std::size_t at, std::uint32_t v) {
    d[at] = static_cast<unsigned char>(v >> 8);
    d[at + 1] = static_cast<unsigned char>(v);
}
void Put32(Bytes& d, std::size_t at, std::uint32_t v) {
    Put16(d, at, v >> 16);
    Put16(d, at + 2, v & 0xFFFF);
}

// Offset of the table with the tag (the test font has a plain directory at 0).
std::size_t Table(const Bytes& d, const char* tag) {
    for (std::size_t i = 0; i < U16(d, 4); ++i) {
        const std::size_t rec = 12 + 16 * i;
        if (std::string(reinterpret_cast<const char*>(&d[rec]), 4) == tag) return U32(d, rec + 8);
    }
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

// The font's glyph count and its first composite glyph (32-bit locations).
std::uint32_t GlyphCount(const Bytes& d) { return U16(d, Table(d, "maxp") + 4); }
std::size_t GlyphAt(const Bytes& d, std::uint32_t glyph) {
    return Table(d, "glyf") + U32(d, Table(d, "loca") + 4 * glyph);
}
std::uint32_t FirstComposite(const Bytes& d) {
    for (std::uint32_t g = 0; g < GlyphCount(d); ++g) {
        const std::size_t loca = Table(d, "loca");
        if (U32(d, loca + 4 * g) == U32(d, loca + 4 * g + 4)) continue;
        if (static_cast<std::int16_t>(U16(d, GlyphAt(d, g))) < 0) return g;
    }
    ADD_FAILURE() << "no composite glyph";
    return 0;
}
std::uint32_t FirstSimple(const Bytes& d) {
    for (std::uint32_t g = 1; g < GlyphCount(d); ++g) {
        const std::size_t loca = Table(d, "loca");
        if (U32(d, loca + 4 * g) == U32(d, loca + 4 * g + 4)) continue;
        if (static_cast<std::int16_t>(U16(d, GlyphAt(d, g))) > 0) return g;
    }
    return 0;
}

struct Crafted {
    const char* name;
    friend void PrintTo(const Crafted& c, std::ostream* os) { *os << c.name; }
    std::function<void(Bytes&)> patch;
    const char* fault;  // part of the error line
};

class CraftedFont : public ::testing::TestWithParam<Crafted> {};

TEST_P(CraftedFont, IsRefusedWithOneLineNamingTheFileAndTheFault) {
    Bytes font = ShippedFont();
    ASSERT_GT(font.size(), 100000u);
    GetParam().patch(font);
    host::testing::TempDir dir;
    dir.Write("crafted.ttf", std::string(font.begin(), font.end()));
    host::ScopedLogCapture cap;
    EXPECT_EQ(host::Font::Load(dir.path() / "crafted.ttf"), nullptr);
    const std::vector<std::string> errors = cap.sink.Texts(host::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("crafted.ttf"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().fault), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("texts show as boxes"), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CraftedFont,
    ::testing::Values(
        Crafted{"CharacterMapOffsetPastTheFile",
                [](Bytes& d) {
                    const std::size_t cmap = Table(d, "cmap");
                    for (std::size_t i = 0; i < U16(d, cmap + 2); ++i) Put32(d, cmap + 4 + 8 * i + 4, 0x7FFFFF00u);
                },
                "character map lies outside the file"},
        Crafted{"CharacterMapRecordsPastTheTable", [](Bytes& d) { Put16(d, Table(d, "cmap") + 2, 0xFFFF); },
                "cmap records run past"},
        Crafted{"GlyphLocationPastTheGlyphTable", [](Bytes& d) { Put32(d, Table(d, "loca") + 4 * 37, 0x7FFFFF00u); },
                "glyph 3"},  // glyph 36 ends, or glyph 37 starts, outside
        Crafted{"GlyphLocationsOutOfOrder",
                [](Bytes& d) {
                    const std::size_t loca = Table(d, "loca");
                    Put32(d, loca + 4 * 40, U32(d, loca + 4 * 41) + 2);
                },
                "its location lies outside the glyph table"},
        Crafted{"MoreGlyphsThanLocations", [](Bytes& d) { Put16(d, Table(d, "maxp") + 4, 0xFFFF); },
                "glyph locations run past the loca table"},
        Crafted{"MoreAdvanceWidthsThanTheTableHolds", [](Bytes& d) { Put16(d, Table(d, "hhea") + 34, 0xFFFF); },
                "advance widths run past the hmtx table"},
        Crafted{"NoAdvanceWidths", [](Bytes& d) { Put16(d, Table(d, "hhea") + 34, 0); }, "no advance widths"},
        Crafted{"ZeroUnitsPerEm", [](Bytes& d) { Put16(d, Table(d, "head") + 18, 0); }, "units per em"},
        Crafted{"UnknownLocationFormat", [](Bytes& d) { Put16(d, Table(d, "head") + 50, 7); },
                "unknown glyph location format"},
        Crafted{"CompositeGlyphContainingItself",
                [](Bytes& d) {
                    const std::uint32_t g = FirstComposite(d);
                    Put16(d, GlyphAt(d, g) + 12, g);  // its first component's glyph
                },
                "a composite glyph that contains itself"},
        Crafted{"ContourEndsPastTheGlyph",
                [](Bytes& d) {
                    const std::size_t g = GlyphAt(d, FirstSimple(d));
                    const std::uint32_t contours = U16(d, g);
                    Put16(d, g + 10 + 2 * (contours - 1), 0xFFF0);  // a last point far past the glyph's data
                },
                "run past its end"},
        Crafted{"InstructionsPastTheGlyph",
                [](Bytes& d) {
                    const std::size_t g = GlyphAt(d, FirstSimple(d));
                    Put16(d, g + 10 + 2 * U16(d, g), 0xFFFF);
                },
                "run past its end"}),
    [](const ::testing::TestParamInfo<Crafted>& info) { return std::string(info.param.name); });

// Offsets only the per-character lookups follow are read with bounds checks:
// the font loads, and a broken map or pair table gives missing glyphs or no
// kerning instead of reads elsewhere.
TEST(CraftedFontLookups, ABrokenCharacterMapOrPairTableGivesMissingGlyphsAndNoKerning) {
    Bytes font = ShippedFont();
    // The format-12 map the font uses: its group count far past the file.
    const std::size_t cmap = Table(font, "cmap");
    for (std::size_t i = 0; i < U16(font, cmap + 2); ++i) {
        const std::size_t sub = cmap + U32(font, cmap + 4 + 8 * i + 4);
        if (U16(font, sub) == 12) Put32(font, sub + 12, 0x7FFFFFFFu);
    }
    // The pair-adjustment list: every lookup offset pointing past the table.
    const std::size_t gpos = Table(font, "GPOS");
    const std::size_t lookups = gpos + U16(font, gpos + 8);
    for (std::size_t i = 0; i < U16(font, lookups); ++i) Put16(font, lookups + 2 + 2 * i, 0xFFF0);
    std::string fault;
    const auto f = host::Font::FromBytes("lookups.ttf", font, fault);
    ASSERT_NE(f, nullptr) << fault;
    const host::Vec2 size = f->MeasureText("AV To \xE4\xB8\xAD\xF0\x9F\x8D\x8E", 32);
    EXPECT_GT(size.x, 0);
    EXPECT_EQ(f->Kerning('A', 'V', 32), 0);
    host::GlyphBitmap bitmap;
    EXPECT_TRUE(f->RasterizeGlyph(f->GlyphIndex('A'), 32, bitmap) || f->GlyphIndex('A') == 0);
}

// An outline far outside the box its glyph declares is not drawn: the
// rasterizer sizes its image from the box and stops on an assertion for
// edges outside it (found by the font fuzz target).
TEST(CraftedFontLookups, AGlyphWhoseOutlineLeavesItsBoxIsNotDrawn) {
    Bytes font = ShippedFont();
    const std::size_t loca = Table(font, "loca");
    std::string fault;
    const auto shipped = host::Font::FromBytes("shipped.ttf", font, fault);
    ASSERT_NE(shipped, nullptr) << fault;
    const std::uint32_t a = shipped->GlyphIndex('A');
    ASSERT_NE(U32(font, loca + 4 * a), U32(font, loca + 4 * a + 4));
    const std::size_t g = GlyphAt(font, a);
    Put16(font, g + 4, 0x8200);  // yMin -32256
    Put16(font, g + 8, 0);       // yMax 0, below the letter's top
    const auto f = host::Font::FromBytes("box.ttf", font, fault);
    ASSERT_NE(f, nullptr) << fault;
    host::GlyphBitmap bitmap;
    EXPECT_FALSE(f->RasterizeGlyph(a, 24, bitmap));
    EXPECT_EQ(bitmap.width, 0);
    EXPECT_TRUE(f->RasterizeGlyph(f->GlyphIndex('V'), 24, bitmap));
}

TEST(CraftedFontLookups, TheShippedFontPassesTheCheckAndDrawsEveryGlyph) {
    std::string fault;
    const auto f = host::Font::FromBytes("DejaVuSans.ttf", ShippedFont(), fault);
    ASSERT_NE(f, nullptr) << fault;
    host::GlyphBitmap bitmap;
    int drawn = 0;
    for (std::uint32_t g = 0; g < 6000; ++g) drawn += f->RasterizeGlyph(g, 12, bitmap) ? 1 : 0;
    EXPECT_EQ(drawn, 5937);  // every glyph with an outline: none is refused by the outline check
    EXPECT_FALSE(f->RasterizeGlyph(1u << 20, 12, bitmap));
}

// The fuzz target's seed fonts (scripts/make_font_seeds.py) hold one of each
// structure the lookups read, with known answers.
std::shared_ptr<const host::Font> Seed(const char* name) {
    std::ifstream in(std::string(JB_FONT_SEEDS) + "/" + name, std::ios::binary);
    std::string fault;
    auto f = host::Font::FromBytes(name, Bytes(std::istreambuf_iterator<char>(in), {}), fault);
    EXPECT_NE(f, nullptr) << name << ": " << fault;
    return f;
}

TEST(FontSeeds, CharacterMapsAdvancesAndBothKerningTablesGiveTheWrittenValues) {
    const auto gpos = Seed("tiny-gpos.ttf"), kern = Seed("tiny-kern.ttf");
    ASSERT_TRUE(gpos && kern);
    EXPECT_EQ(gpos->UnitsPerEm(), 1000);
    for (const auto& f : {gpos, kern}) {
        EXPECT_EQ(f->GlyphIndex('A'), 1u);  // the format-12 map (the last Unicode record)
        EXPECT_EQ(f->GlyphIndex('C'), 3u);
        EXPECT_EQ(f->GlyphIndex(0x1F34E), 3u);
        EXPECT_EQ(f->GlyphIndex('Z'), 0u);
        EXPECT_EQ(f->Advance('A', 1000), 600);
        EXPECT_EQ(f->Advance(0x1F34E, 1000), 650);  // past the long records: the last advance
        host::GlyphBitmap bitmap;
        EXPECT_TRUE(f->RasterizeGlyph(3, 100, bitmap));  // the composite
        EXPECT_TRUE(f->RasterizeGlyph(2, 100, bitmap));
    }
    EXPECT_EQ(gpos->Kerning('A', 'B', 1000), -40);  // pair set
    EXPECT_EQ(gpos->Kerning('B', 'B', 1000), -30);  // class pair
    EXPECT_EQ(gpos->Kerning('A', 'C', 1000), 0);
    EXPECT_EQ(kern->Kerning('A', 'B', 1000), -50);  // kern table, without GPOS
    EXPECT_EQ(kern->Kerning('B', 'A', 1000), 0);
}

}  // namespace
