// Fonts: the shipped UI font's known metrics, measuring, line layout with
// alignment and wrapping, malformed and missing text, load failures, and no
// allocation once warm.
//
// Expected values are DejaVu Sans's own numbers (2048 units per em), read
// once from the font with two independent parsers and written down here:
//   ascent 1901, descent 483, line gap 0; advances "M" 1767, "A" 1401,
//   "V" 1401, "T" 1251, "o" 1253, " " 651, digits 1303, missing glyph 1229,
//   U+FFFD 2100; kerning "AV" -131, "To" -348.
// At 32 px per em every unit is 1/64 px, so the values below are exact floats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/core/log.h"
#include "host/draw/font.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

using host::Font;
using host::TextAlign;
using host::TextLayout;
using host::TextLayoutOptions;

namespace {

constexpr float kSize = 32;
// M comes to 27.609375 px and a space to 10.171875 px; the box widths in the wrapping tests are
// picked against these two numbers.
constexpr float kM = 1767 / 64.f, kA = 1401 / 64.f, kV = 1401 / 64.f, kSpace = 651 / 64.f;
constexpr float kKernAV = -131 / 64.f;
// Ascent, descent and line gap added up: 1901 + 483 + 0 = 2384 units, or 37.25 px at kSize.
constexpr float kLine = 2384 / 64.f;

class Fonts : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Default();
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests
        // dereference font without checking it again.
        ASSERT_NE(font, nullptr) << "the build copies DejaVu Sans into the asset tree";
    }
    TextLayout Layout(std::string_view text, TextLayoutOptions o = {}) const {
        return font->LayoutText(text, kSize, o);
    }
    std::shared_ptr<const Font> font;
};

TEST_F(Fonts, TheDefaultFontIsDejaVuSansFromTheAssetTree) {
    EXPECT_EQ(font->Path().filename(), "DejaVuSans.ttf");
    // Just the last two path components are compared, so the asset tree may sit in any directory.
    EXPECT_EQ(font->Path().parent_path().filename(), "Fonts");
    EXPECT_EQ(font->UnitsPerEm(), 2048);
}

TEST_F(Fonts, MetricsScaleTheFontsVerticalValuesToTheSize) {
    const host::FontMetrics m = font->Metrics(kSize);
    EXPECT_EQ(m.ascent, 1901 / 64.f);
    EXPECT_EQ(m.descent, 483 / 64.f);
    EXPECT_EQ(m.lineGap, 0.f);
    EXPECT_EQ(m.lineHeight, kLine);
    // At 2048 px per em one unit is one pixel, so the line height is the raw sum of the vertical
    // values.
    EXPECT_EQ(font->Metrics(2048).lineHeight, 2384.f);
}

TEST_F(Fonts, AdvancesAreTheKnownGlyphWidths) {
    // Three scales are covered: 2048 returns raw units, kSize divides them by 64, and 16 divides
    // them by 128, so M becomes 13.8046875 px.
    struct Case {
        char32_t cp;
        float size, expected;
    } cases[] = {
        {'M', 2048, 1767}, {'M', kSize, kM},     {'A', kSize, kA},  {'T', 2048, 1251},
        {'o', 2048, 1253}, {' ', kSize, kSpace}, {'7', 2048, 1303}, {'M', 16, 1767 / 128.f},
    };
    for (const Case& c : cases) EXPECT_EQ(font->Advance(c.cp, c.size), c.expected) << char(c.cp) << " at " << c.size;
}

TEST_F(Fonts, KerningPullsKnownPairsTogether) {
    EXPECT_EQ(font->Kerning('A', 'V', 2048), -131.f);
    EXPECT_EQ(font->Kerning('T', 'o', 2048), -348.f);
    // The pair value is added once between the two advances: 1401 + 1401 - 131 = 2671 units, which
    // is 41.734375 px at kSize.
    EXPECT_EQ(font->MeasureText("AV", 2048).x, 1401.f + 1401.f - 131.f);
    EXPECT_EQ(font->MeasureText("AV", kSize).x, kA + kV + kKernAV);
}

TEST_F(Fonts, MeasureGivesTheWidestLineAndOneLineHeightPerLine) {
    // The height counts line breaks plus one, so empty text is one line high and a final newline
    // opens another, empty line. CR LF is a single break and adds no width.
    struct Case {
        const char* text;
        float width, height;
    } cases[] = {
        {"", 0, kLine},
        {"M", kM, kLine},
        {"MM", 2 * kM, kLine},
        {"M ", kM + kSpace, kLine},  // spaces at the end count
        {"M\nMM", 2 * kM, 2 * kLine},
        {"M\n", kM, 2 * kLine},
        {"M\r\nMM", 2 * kM, 2 * kLine},
        {"\n\n", 0, 3 * kLine},
    };
    for (const Case& c : cases) {
        const host::Vec2 v = font->MeasureText(c.text, kSize);
        EXPECT_EQ(v.x, c.width) << '"' << c.text << '"';
        EXPECT_EQ(v.y, c.height) << '"' << c.text << '"';
    }
}

TEST_F(Fonts, MalformedUtf8MeasuresAsReplacementCharacters) {
    const float fffd = font->Advance(0xFFFD, kSize);
    EXPECT_EQ(fffd, 2100 / 64.f);
    EXPECT_EQ(font->MeasureText("\xFF", kSize).x, fffd);
    // E2 82 opens a three-byte sequence whose last byte never comes. The two bytes give one
    // U+FFFD, so the width is 27.609375 + 32.8125 = 60.421875 px.
    EXPECT_EQ(font->MeasureText("M\xE2\x82", kSize).x, kM + fffd) << "a truncated sequence is one replacement";
    // C0 can't begin a valid sequence and AF is a lone continuation byte, so each is replaced
    // separately, unlike the truncated pair above.
    EXPECT_EQ(font->MeasureText("\xC0\xAF"
                                "M",
                                kSize)
                  .x,
              2 * fffd + kM)
        << "the text after it still counts";
}

TEST_F(Fonts, CodePointsTheFontLacksUseItsMissingGlyph) {
    EXPECT_EQ(font->GlyphIndex(0x4E2D), 0u);
    EXPECT_FALSE(font->HasGlyph(0x4E2D));
    EXPECT_TRUE(font->HasGlyph('M'));
    // These bytes are well-formed UTF-8 for U+4E2D, so the width is that of glyph 0 (1229 units)
    // and not that of U+FFFD (2100 units).
    EXPECT_EQ(font->MeasureText("\xE4\xB8\xAD", kSize).x, 1229 / 64.f);
}

TEST_F(Fonts, ANonPositiveSizeMeasuresNothing) {
    // Plain scaling by -12 would give negative widths and heights; a negative size has to give
    // zero just as size 0 does.
    for (float size : {0.f, -12.f}) {
        EXPECT_EQ(font->MeasureText("MM\nM", size).x, 0.f);
        EXPECT_EQ(font->Metrics(size).lineHeight, 0.f);
    }
}

TEST_F(Fonts, LayoutPlacesGlyphsOnTheBaselineWithKerning) {
    const TextLayout lay = Layout("AV\nM");
    ASSERT_EQ(lay.lines.size(), 2u);
    // The newline yields no glyph, so four bytes of text give three glyphs.
    ASSERT_EQ(lay.glyphs.size(), 3u);
    EXPECT_EQ(lay.glyphs[0].x, 0.f);
    // Kerning moves the second glyph: 21.890625 - 2.046875 = 19.84375 px. The V's own advance,
    // checked next, stays unkerned.
    EXPECT_EQ(lay.glyphs[1].x, kA + kKernAV);
    EXPECT_EQ(lay.glyphs[1].advance, kV);
    // A glyph's y is its baseline measured down from the top of the layout, so the first line sits
    // one ascent down, at 29.703125 px.
    EXPECT_EQ(lay.glyphs[0].y, 1901 / 64.f);
    EXPECT_EQ(lay.glyphs[2].y, 1901 / 64.f + kLine);
    EXPECT_EQ(lay.glyphs[2].byte, 3u);
    EXPECT_EQ(lay.lines[0].byteBegin, 0u);
    // The range ends before the newline at byte 2 and the next line starts after it at byte 3, so
    // a hard break leaves a gap between line ranges.
    EXPECT_EQ(lay.lines[0].byteEnd, 2u);
    EXPECT_EQ(lay.lines[1].byteBegin, 3u);
    EXPECT_EQ(lay.width, kA + kV + kKernAV);
    EXPECT_EQ(lay.height, 2 * kLine);
}

TEST_F(Fonts, LinesAlignInTheBoxOrWithinTheWidestLine) {
    // With a box of 0 the widest line, MMM, acts as the box: the single M has 2 * kM to spare, so
    // centring shifts it by kM and right alignment by 2 * kM. In a box of 100, centring puts M at
    // 36.1953125 px.
    struct Case {
        TextAlign align;
        float box, line0, line1;  // x of "M" and of "MMM"
    } cases[] = {
        {TextAlign::Left, 100, 0, 0},
        {TextAlign::Center, 100, (100 - kM) / 2, (100 - 3 * kM) / 2},
        {TextAlign::Right, 100, 100 - kM, 100 - 3 * kM},
        {TextAlign::Center, 0, kM, 0},
        {TextAlign::Right, 0, 2 * kM, 0},
    };
    for (const Case& c : cases) {
        const TextLayout lay = Layout("M\nMMM", {.boxWidth = c.box, .align = c.align});
        ASSERT_EQ(lay.lines.size(), 2u);
        EXPECT_FLOAT_EQ(lay.lines[0].x, c.line0) << static_cast<int>(c.align) << " box " << c.box;
        EXPECT_FLOAT_EQ(lay.lines[1].x, c.line1) << static_cast<int>(c.align) << " box " << c.box;
        EXPECT_FLOAT_EQ(lay.glyphs[0].x, c.line0) << "glyphs carry the line's offset";
    }
}

TEST_F(Fonts, WrappingBreaksAtSpacesWhichHangPastTheLineEnd) {
    // MM is 55.21875 px and fits in 60, but with the space it is 65.390625 px. The space must
    // therefore be left out of the fit test for the line to break after it.
    const TextLayout lay = Layout("MM MM", {.boxWidth = 60, .wrap = true});
    ASSERT_EQ(lay.lines.size(), 2u);
    EXPECT_EQ(lay.lines[0].glyphCount, 3u) << "the space stays on the first line";
    EXPECT_EQ(lay.lines[0].width, 2 * kM) << "but does not count in its width";
    // A wrap drops no byte: the first line ends at 3 and the second begins at 3, unlike the gap a
    // newline leaves.
    EXPECT_EQ(lay.lines[0].byteEnd, 3u);
    EXPECT_EQ(lay.lines[1].byteBegin, 3u);
    EXPECT_EQ(lay.glyphs[3].x, 0.f);
    EXPECT_EQ(lay.glyphs[3].y, lay.lines[1].baseline);
    EXPECT_EQ(lay.height, 2 * kLine);
}

TEST_F(Fonts, WrappingPrefersTheLastSpaceThatFits) {
    // The box is exactly as wide as "M M M", 103.171875 px, so a line that equals the box must
    // count as fitting. The third space hangs, which puts the end at byte 6 and leaves one M.
    const TextLayout lay = Layout("M M M M", {.boxWidth = 3 * kM + 2 * kSpace, .wrap = true});
    ASSERT_EQ(lay.lines.size(), 2u);
    EXPECT_EQ(lay.lines[0].byteEnd, 6u);
    EXPECT_EQ(lay.lines[1].glyphCount, 1u);
}

TEST_F(Fonts, AWordWiderThanTheBoxBreaksBetweenCharacters) {
    // Two Ms take 55.21875 px and three would take 82.828125, so with no space to break at the
    // five split as 2, 2 and 1.
    const TextLayout lay = Layout("MMMMM", {.boxWidth = 60, .wrap = true});
    ASSERT_EQ(lay.lines.size(), 3u);
    EXPECT_EQ(lay.lines[0].glyphCount, 2u);
    EXPECT_EQ(lay.lines[1].glyphCount, 2u);
    EXPECT_EQ(lay.lines[2].glyphCount, 1u);
}

TEST_F(Fonts, AGlyphWiderThanTheBoxStillTakesALineOfItsOwn) {
    // Each line has to take at least one glyph even when it overruns the box; otherwise wrapping
    // could make no progress through the text.
    const TextLayout lay = Layout("MM", {.boxWidth = 5, .wrap = true});
    ASSERT_EQ(lay.lines.size(), 2u);
    EXPECT_EQ(lay.lines[0].glyphCount, 1u);
}

TEST_F(Fonts, IdeographsBreakWithoutSpaces) {
    const float cjk = 1229 / 64.f;  // missing glyph in this font
    // The box is 48.0078125 px: two glyphs need 38.40625 and three need 57.609375, so the third
    // goes to a second line.
    const TextLayout lay = Layout("\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD", {.boxWidth = 2.5f * cjk, .wrap = true});
    ASSERT_EQ(lay.lines.size(), 2u);
    EXPECT_EQ(lay.lines[0].glyphCount, 2u);
}

TEST_F(Fonts, ATextLaidOutInABoxOfItsMeasuredWidthDoesNotWrap) {
    for (const char* text : {"M", "AV AV", "Gold 1.23k", "To be or not to be", "\xE4\xB8\xAD M \xFF"}) {
        // Measuring and wrapping must reach the same sum, kerning included, because the box leaves
        // no slack: a rounding difference upwards in the layout would push the last word to a new
        // line.
        const float w = font->MeasureText(text, kSize).x;
        EXPECT_EQ(Layout(text, {.boxWidth = w, .wrap = true}).lines.size(), 1u) << text;
    }
}

TEST_F(Fonts, WithoutWrappingALongLineOverrunsTheBox) {
    // The advances add up to 186 px, over six times the box.
    const TextLayout lay = Layout("MM MM MM", {.boxWidth = 30});
    EXPECT_EQ(lay.lines.size(), 1u);
    EXPECT_GT(lay.width, 30.f);
}

TEST_F(Fonts, UnwrappedLayoutAgreesWithMeasure) {
    // Trailing spaces count in both results here; it is wrapping that leaves hanging spaces out of
    // a line's width.
    for (const char* text : {"", "M", "AV\nTo", "a b  c ", "\xC0\xAF\n\n\xE4\xB8\xAD", "x\r\ny"}) {
        const host::Vec2 m = font->MeasureText(text, kSize);
        const TextLayout lay = Layout(text);
        EXPECT_EQ(lay.width, m.x) << text;
        EXPECT_EQ(lay.height, m.y) << text;
    }
}

// Many distinct code points and pairs outside Latin-1 share the lookup
// caches' slots: answers must not depend on what was measured before.
TEST_F(Fonts, WidthsDoNotDependOnWhatWasMeasuredBefore) {
    // Encodes the half-open range [from, to) as UTF-8 by hand. It writes only two- and three-byte
    // forms, so the range must lie within 0x80 to 0xFFFF. For example 0x410 becomes D0 90 and
    // 0x2010 becomes E2 80 90.
    auto text = [](char32_t from, char32_t to) {
        std::string s;
        for (char32_t c = from; c < to; ++c) {
            if (c < 0x800) {
                s += static_cast<char>(0xC0 | (c >> 6));
            } else {
                s += static_cast<char>(0xE0 | (c >> 12));
                s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            }
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
        return s;
    };
    const std::string cyrillic = text(0x400, 0x530), greek = text(0x370, 0x400), marks = text(0x2000, 0x2070);
    (void)font->MeasureText(greek, kSize);
    (void)font->MeasureText(marks, kSize);
    // Measured after the Greek and the marks, so the caches already hold their entries when these
    // 304 code points are looked up.
    const float warm = font->MeasureText(cyrillic, kSize).x;
    Font::ClearCache();  // the next load parses the file again, with empty caches
    const auto fresh = Font::Load(font->Path());
    // The fixture still holds the old font, so its address can't be reused, and different pointers
    // prove that a second object was made.
    ASSERT_NE(fresh, font);
    EXPECT_EQ(fresh->MeasureText(cyrillic, kSize).x, warm);
    EXPECT_GT(warm, 0.f);
}

TEST_F(Fonts, LoadingAFileAgainGivesTheCachedFont) {
    // Comparing shared pointers compares addresses, so this asks for the same object and not
    // merely an equal font.
    EXPECT_EQ(Font::Load(font->Path()), font);
    EXPECT_EQ(Font::LoadResource("Fonts/DejaVuSans"), font);
}

// The cache is keyed by the file, not by how its path is spelled: a link
// to it and a path through "." give the same font, asked once or again.
TEST(FontLoad, SpellingsOfOneFileShareOneFont) {
    host::testing::TempDir dir;
    std::filesystem::copy_file(Font::DefaultPath(), dir.path() / "a.ttf");
    std::filesystem::create_symlink(dir.path() / "a.ttf", dir.path() / "b.ttf");
    const auto a = Font::Load(dir.path() / "a.ttf");
    ASSERT_NE(a, nullptr);
    // The first round meets the link and the dotted path for the first time; the second repeats
    // them once they have been seen.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Font::Load(dir.path() / "b.ttf"), a) << round;
        // Joining paths with / does not normalise them, so Load really receives the "." component.
        EXPECT_EQ(Font::Load(dir.path() / "." / "a.ttf"), a) << round;
        EXPECT_EQ(Font::Load(dir.path() / "a.ttf"), a) << round;
    }
}

TEST(FontDefault, SetDefaultPathAndTheEnvironmentChooseTheFile) {
    host::testing::TempDir dir;
    const auto base = Font::Default();
    ASSERT_NE(base, nullptr);
    const auto copy = dir.path() / "copy.ttf";
    std::filesystem::copy_file(base->Path(), copy);
    ::setenv("JUICEBELT_FONT", copy.c_str(), 1);
    // Default() has already run by now, so the variable must be read at the time of the call and
    // not remembered from the first use.
    EXPECT_EQ(Font::DefaultPath(), copy);
    ::unsetenv("JUICEBELT_FONT");
    // The variable is unset before this call, so the path set here is the only override in effect.
    Font::SetDefaultPath(copy);
    EXPECT_EQ(Font::Default()->Path(), copy);
    // An empty path removes the override. The setting outlives this test, so leaving it out would
    // point later tests in the process at a file in the temporary directory.
    Font::SetDefaultPath({});
    EXPECT_EQ(Font::Default(), base);
}

TEST(FontLoad, MissingBrokenAndTruncatedFilesGiveNoFontAndAnErrorLine) {
    host::testing::TempDir dir;
    std::string truncated;
    {
        std::ifstream in(Font::DefaultPath(), std::ios::binary);
        truncated.assign(std::istreambuf_iterator<char>(in), {});
        // Without this check a file shorter than 4096 bytes would be padded with zeros by resize
        // instead of cut.
        ASSERT_GT(truncated.size(), 4096u);
        truncated.resize(4096);  // the table directory promises far more
    }
    dir.Write("text.ttf", "this is not a font at all, just some words");
    dir.Write("short.ttf", truncated);
    dir.Write("empty.ttf", "");
    for (const char* name : {"absent.ttf", "text.ttf", "short.ttf", "empty.ttf"}) {
        // A new capture for each file keeps the count of one error line from including the
        // previous file's.
        host::ScopedLogCapture cap;
        EXPECT_EQ(Font::Load(dir.path() / name), nullptr) << name;
        // This has to be fatal, since the next line indexes the first entry.
        ASSERT_EQ(cap.sink.Texts(host::LogLevel::Error).size(), 1u) << name;
        EXPECT_NE(cap.sink.Texts(host::LogLevel::Error)[0].find(name), std::string::npos);
    }
}

TEST_F(Fonts, MeasuringAndWarmLayoutsAllocateNothing) {
    const std::string text = "Gold 12.5k  \xE4\xB8\xAD AV To\nLevel 7 \xFF";
    TextLayout lay;
    // The warm-up uses the same text and options as the loop, so lay and the font's caches have
    // already grown to what the loop needs before counting starts.
    font->LayoutText(text, kSize, {.boxWidth = 90, .align = TextAlign::Center, .wrap = true}, lay);
    (void)font->MeasureText(text, kSize);
    // Counting begins here, after the string and the layout have made their allocations.
    host::testing::AllocationCounter count;
    float sum = 0;
    for (int i = 0; i < 10; ++i) {
        sum += font->MeasureText(text, kSize).x;
        font->LayoutText(text, kSize, {.boxWidth = 90, .align = TextAlign::Center, .wrap = true}, lay);
        sum += lay.height;
    }
    EXPECT_EQ(count.Allocations(), 0u);
    // Shows that the loop produced real sizes, so the zero count does not come from calls that did
    // nothing.
    EXPECT_GT(sum, 0.f);
}

}  // namespace
