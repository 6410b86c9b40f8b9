// Textures and sprites: PNG checks, loading by resource path, caching,
// sprites' native sizes, pixel decoding.
#include "host/draw/texture.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include "host/io/resources.h"
#include "host/png_fixture.h"
#include "host/testing/test_world.h"

using host::Resources;
using host::testing::TestWorld;

namespace {

TEST(Png, HeaderGivesWidthAndHeight) {
    int w = 0, h = 0;
    std::string fault;
    ASSERT_TRUE(host::ReadPngInfo(png_fixture::Flat(7, 3), w, h, fault)) << fault;
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 3);
    // Success leaves `fault` empty.
    EXPECT_TRUE(fault.empty());
}

// `bytes` is a std::string and not a C string because PNG data contains zero bytes, which would
// end a C string early.
struct BrokenCase {
    const char* name;
    std::string bytes;
    const char* fault;  // part of the reason given
};

class PngBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(PngBroken, IsRefusedWithAReason) {
    // Both start at 1 so that the zeros expected below prove that a refusal resets them, and does
    // not merely leave them untouched.
    int w = 1, h = 1;
    std::string fault;
    EXPECT_FALSE(host::ReadPngInfo(GetParam().bytes, w, h, fault));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_NE(fault.find(GetParam().fault), std::string::npos) << fault;
}

// The cases go deeper into the file one by one: no signature, a signature without a header, a
// header without image data, then image data that is wrong. ALineMissing has one row where the
// header promises two, and AnUnknownFilter uses filter 9, while PNG defines 0 to 4. TooWide is one
// pixel over kMaxTextureSide, so it tests the limit itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, PngBroken,
    ::testing::Values(BrokenCase{"Empty", "", "not a PNG"}, BrokenCase{"Text", "hello, world", "not a PNG"},
                      BrokenCase{"SignatureOnly", png_fixture::Truncated(8), "header"},
                      BrokenCase{"HeaderWithoutPixels", png_fixture::Truncated(40), "corrupt"},
                      BrokenCase{"PixelsCutShort", png_fixture::Flat(16, 16).substr(0, 60), "corrupt"},
                      BrokenCase{"ALineMissing", png_fixture::FromRows(3, 2, png_fixture::Rows(3, 1, 0)), "corrupt"},
                      BrokenCase{"AnUnknownFilter", png_fixture::FromRows(3, 2, png_fixture::Rows(3, 2, 9)), "corrupt"},
                      BrokenCase{"TooWide", png_fixture::WithWidth(host::kMaxTextureSide + 1), "outside"},
                      BrokenCase{"ZeroWide", png_fixture::WithWidth(0), "header"}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

// The loader's layout check refuses what is cut or truncated, like the full
// check; a file whose chunks are whole but whose image data is wrong passes
// it with its size, and decoding its pixels raises, naming the path (the
// painters then draw the placeholder with one error line).
struct LayoutCase {
    const char* name;
    std::string bytes;
    // Every case here must fail the full check; this flag says whether the layout check lets it
    // through.
    bool passesLayout;
};

class PngLayoutCheck : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PngLayoutCheck, RefusesCutFilesAndLeavesTheImageDataToTheDecode) {
    const LayoutCase& c = GetParam();
    int w = 0, h = 0;
    std::string fault;
    ASSERT_FALSE(host::ReadPngInfo(c.bytes, w, h, fault, host::PngCheck::Full)) << "the fixture is broken";
    // The full check has just filled `fault`. Left in place, its "corrupt" could satisfy the
    // search below even if the layout check gave no reason.
    fault.clear();
    EXPECT_EQ(host::ReadPngInfo(c.bytes, w, h, fault, host::PngCheck::Layout), c.passesLayout) << fault;
    if (!c.passesLayout) {
        EXPECT_NE(fault.find("corrupt"), std::string::npos) << fault;
        // Files refused by their layout are finished here. What follows is only for those that
        // pass, and both of these are 3 x 2 by their header, hence the fixed numbers.
        return;
    }
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    TestWorld tw;
    tw.Asset("Textures/bad.png", c.bytes);
    auto t = Resources::LoadTexture("Textures/bad");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 3);
    // The load succeeds without a log line although the pixels are unusable. The fault comes out
    // only in DecodePixels, so its callers must be ready for a GameError even for a texture that
    // loaded well.
    EXPECT_TRUE(tw.Errors().empty());
    try {
        host::DecodePixels(*t);
        ADD_FAILURE() << "decoded";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("Textures/bad"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("corrupt PNG data"), std::string::npos) << e.what();
    }
}

// EndChunkCutOff drops the last 6 bytes. The closing chunk of a PNG is 12 bytes long, so half of
// it is left and all the image data before it is intact, yet the layout check must still refuse
// the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, PngLayoutCheck,
    ::testing::Values(LayoutCase{"HeaderWithoutPixels", png_fixture::Truncated(40), false},
                      LayoutCase{"PixelsCutShort", png_fixture::Flat(16, 16).substr(0, 60), false},
                      LayoutCase{"EndChunkCutOff",
                                 png_fixture::Flat(16, 16).substr(0, png_fixture::Flat(16, 16).size() - 6), false},
                      LayoutCase{"ALineMissing", png_fixture::FromRows(3, 2, png_fixture::Rows(3, 1, 0)), true},
                      LayoutCase{"AnUnknownFilter", png_fixture::FromRows(3, 2, png_fixture::Rows(3, 2, 9)), true}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

// The hand-made file of the broken cases above, with its rows right; and
// with a line more than the header says, which the decoder reads too.
TEST(PngInfo, AHandMadePictureWithItsRowsRightOrALineMoreIsRead) {
    // Two lines match the header and three are one too many. The size reported is the header's 3 x
    // 2 in both cases, not one worked out from the data.
    for (const std::uint32_t lines : {2u, 3u}) {
        int w = 0, h = 0;
        std::string fault;
        EXPECT_TRUE(host::ReadPngInfo(png_fixture::FromRows(3, 2, png_fixture::Rows(3, lines, 0)), w, h, fault))
            << lines << " lines: " << fault;
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
    }
}

// The check at load reads the common kinds (palettes, grey, colour keys)
// without decoding their pixels; its verdict must be the decoder's own, the
// chunks' order and lengths included, or a picture would pass the load and
// fail when drawn.
struct ChunkCase {
    const char* name;
    // Bit depth and colour type as the PNG header stores them: type 0 is grey, 2 is RGB, 3 is a
    // palette and 6 is RGB with alpha.
    int depth, colour;
    std::string before;  // chunks between the header and the image data
    std::string rows;
    bool readable;
    // GoogleTest finds this overload by the argument's type and prints the case's name in its
    // messages instead of dumping the raw contents of the struct.
    friend void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }
};

class PngAsTheDecoderReadsIt : public ::testing::TestWithParam<ChunkCase> {};

// stb_image decodes the same bytes and serves as the reference, so the check is held to what the
// decoder really does and not just to a table of expectations.
TEST_P(PngAsTheDecoderReadsIt, IsAcceptedExactlyWhenTheDecoderReadsIt) {
    const ChunkCase& c = GetParam();
    const std::string png = png_fixture::FromRowsAs(3, 2, c.depth, c.colour, c.rows, c.before);
    int dw = 0, dh = 0, dc = 0;
    stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()), &dw,
                                        &dh, &dc, 4);
    // The result is noted before the buffer is released. A failed decode leaves a null pointer,
    // which stbi_image_free accepts.
    const bool decoded = px != nullptr;
    stbi_image_free(px);
    // Checks the table against the decoder first. If a case states the wrong expectation, the test
    // stops here and does not blame ReadPngInfo.
    ASSERT_EQ(decoded, c.readable) << "the fixture itself";
    int w = 0, h = 0;
    std::string fault;
    EXPECT_EQ(host::ReadPngInfo(png, w, h, fault), c.readable) << fault;
}

namespace chunks {
using png_fixture::Chunk;
// The length is given because the literal contains zero bytes and would otherwise end at the
// first. Six bytes make a palette of two entries, three bytes each.
const std::string kPalette = Chunk("PLTE", std::string("\xff\x00\x00\x00\xff\x00", 6));
// Each row is a filter byte and three one-byte indices, so four bytes, and there are two rows for
// a 3 x 2 picture. The indices are only 0 and 1, which stays inside the two-entry palette.
const std::string kIndexRows = std::string("\x00\x00\x01\x00", 4) + std::string("\x00\x01\x01\x00", 4);
// Builds two equal rows, each a filter byte followed by `bytes` data bytes; the filter is not part
// of the count. Three pixels need 2 bytes at four bits (12 bits, rounded up), 1 byte at one bit, 9
// bytes as RGB and 12 with alpha.
std::string Rows(std::size_t bytes, char filter = 0) {
    return (filter + std::string(bytes, '\x01')) + (filter + std::string(bytes, '\x01'));
}
}  // namespace chunks

// The readable kinds come first, then the same kinds with one rule broken each. Transparency must
// follow the palette and have no more entries than it: three values against two colours are
// refused. A palette's length must divide by three. A colour key may not stand beside an alpha
// channel, and for RGB it takes 6 bytes, so 2 are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PngAsTheDecoderReadsIt,
    ::testing::Values(
        ChunkCase{"Palette", 8, 3, chunks::kPalette, chunks::kIndexRows, true},
        ChunkCase{"PaletteWithTransparency", 8, 3, chunks::kPalette + png_fixture::Chunk("tRNS", "\x80\x00"),
                  chunks::kIndexRows, true},
        ChunkCase{"PaletteAtFourBits", 4, 3, chunks::kPalette, chunks::Rows(2), true},
        ChunkCase{"GreyAtOneBit", 1, 0, "", chunks::Rows(1), true},
        ChunkCase{"GreyWithAColourKey", 8, 0, png_fixture::Chunk("tRNS", std::string("\x00\x01", 2)), chunks::Rows(3),
                  true},
        ChunkCase{"NoPalette", 8, 3, "", chunks::kIndexRows, false},
        ChunkCase{"TransparencyBeforeThePalette", 8, 3, png_fixture::Chunk("tRNS", "\x80") + chunks::kPalette,
                  chunks::kIndexRows, false},
        ChunkCase{"APaletteOfPartEntries", 8, 3, png_fixture::Chunk("PLTE", "\xff\x00\x00\x00\xff"), chunks::kIndexRows,
                  false},
        ChunkCase{"TransparencyLongerThanThePalette", 8, 3,
                  chunks::kPalette + png_fixture::Chunk("tRNS", "\x80\x80\x80"), chunks::kIndexRows, false},
        ChunkCase{"AnUnknownFilterInAPalettePicture", 8, 3, chunks::kPalette, chunks::Rows(3, 7), false},
        ChunkCase{"APalettePictureALineShort", 8, 3, chunks::kPalette, chunks::kIndexRows.substr(0, 4), false},
        ChunkCase{"AColourKeyBesideAlpha", 8, 6, png_fixture::Chunk("tRNS", std::string(8, '\x00')), chunks::Rows(12),
                  false},
        ChunkCase{"AColourKeyOfTheWrongLength", 8, 2, png_fixture::Chunk("tRNS", std::string(2, '\x00')),
                  chunks::Rows(9), false}),
    [](const ::testing::TestParamInfo<ChunkCase>& i) { return std::string(i.param.name); });

// `path` stays as it was asked for, without an ending, while `file` points to the real file on
// disk, ending included.
TEST(Textures, LoadByResourcePathGivesPathFileAndSize) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/sky.png", png_fixture::Flat(20, 10));
    auto t = Resources::LoadTexture("Textures/sky");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->path, "Textures/sky");
    EXPECT_EQ(t->width, 20);
    EXPECT_EQ(t->height, 10);
    EXPECT_EQ(t->file.filename(), "sky.png");
    EXPECT_TRUE(tw.Errors().empty());
}

TEST(Textures, AreCachedAsOneSharedValue) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/sky.png", png_fixture::Flat(2, 2));
    auto t = Resources::LoadTexture("Textures/sky");
    EXPECT_EQ(Resources::LoadTexture("Textures/sky"), t);
}

// Asking for a picture that does not exist is no fault for either loader: both return null and
// leave the log alone.
TEST(Textures, MissingGivesNoneAndLogsNothing) {
    TestWorld tw;
    tw.UseTempAssets();
    EXPECT_FALSE(Resources::LoadTexture("Textures/nothing"));
    EXPECT_FALSE(Resources::LoadSprite("Textures/nothing"));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST(Textures, BrokenFileGivesNoneAndOneErrorLineNamingThePath) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/bad.png", png_fixture::Truncated(40));
    EXPECT_FALSE(Resources::LoadTexture("Textures/bad"));
    EXPECT_FALSE(Resources::LoadTexture("Textures/bad"));
    // The sprite load runs into the same remembered failure as the two texture loads, so three
    // calls still make one error line.
    EXPECT_FALSE(Resources::LoadSprite("Textures/bad"));
    ASSERT_EQ(tw.Errors().size(), 1u) << "the fault is cached with the miss";
    EXPECT_NE(tw.Errors()[0].find("texture \"Textures/bad\""), std::string::npos) << tw.Errors()[0];
}

TEST(Textures, RefusedPathsLogEveryTime) {
    TestWorld tw;
    tw.UseTempAssets();
    // Two paths in two rounds give four lines: one climbs out of the assets with "..", the other
    // is absolute. Refusals are logged on each call and for sprites as well as textures.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Resources::LoadTexture("../outside"));
        EXPECT_FALSE(Resources::LoadSprite("/abs"));
    }
    EXPECT_EQ(tw.Errors().size(), 4u);
}

TEST(Textures, GenericLookupSeesATexture) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/sky.png", png_fixture::Flat(2, 2));
    // The kind is found without loading the texture first.
    EXPECT_EQ(Resources::KindOf("Textures/sky"), host::AssetKind::Texture);
}

TEST(Sprites, CoverTheWholeTextureAtItsNativeSize) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/3.png", png_fixture::Flat(96, 48));
    auto s = Resources::LoadSprite("Textures/3");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture, Resources::LoadTexture("Textures/3"));
    EXPECT_EQ(s->rect, (host::PixelRect{0, 0, 96, 48}));
    EXPECT_EQ(s->Size(), (host::Vec2{96, 48}));
    // At 100 pixels per unit, 96 x 48 pixels are 0.96 x 0.48 units.
    EXPECT_EQ(s->UnitSize(), (host::Vec2{0.96f, 0.48f}));
    EXPECT_EQ(Resources::LoadSprite("Textures/3"), s) << "cached";
}

TEST(Sprites, WithoutPixelsPerUnitHaveNoUnitSize) {
    // Without a texture the sprite's rectangle is empty, so its size is zero and the null texture
    // is never read for a width.
    host::Sprite s = host::Sprite::Whole(nullptr);
    EXPECT_EQ(s.Size(), (host::Vec2{0, 0}));
    s.rect = {0, 0, 10, 10};
    // The rectangle is 10 x 10 by now, so the zero result comes from pixelsPerUnit alone. Dividing
    // by it would give infinity instead.
    s.pixelsPerUnit = 0;
    EXPECT_EQ(s.UnitSize(), (host::Vec2{0, 0}));
}

TEST(Textures, DecodePixelsGivesRgbaRows) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/green.png", png_fixture::Flat(3, 2, 0, 200, 10, 128));
    auto t = Resources::LoadTexture("Textures/green");
    ASSERT_TRUE(t);
    const auto px = host::DecodePixels(*t);
    // Four bytes per pixel in the order red, green, blue, alpha, so 3 x 2 pixels take 24 bytes.
    // The first pixel speaks for the rest, as the picture has one colour.
    ASSERT_EQ(px.size(), 3u * 2u * 4u);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 200);
    EXPECT_EQ(px[2], 10);
    EXPECT_EQ(px[3], 128);
}

TEST(Textures, DecodePixelsOfAFileBrokenSinceLoadRaises) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/sky.png", png_fixture::Flat(2, 2));
    auto t = Resources::LoadTexture("Textures/sky");
    ASSERT_TRUE(t);
    host::testing::TempDir dir;
    dir.Write("sky.png", "not a picture");
    // A copy, because the loaded texture is shared through the cache. Pointing the copy at another
    // file stands for a file that changed after loading, without disturbing the cached one.
    host::Texture moved = *t;
    moved.file = dir.path() / "sky.png";
    EXPECT_THROW(host::DecodePixels(moved), host::GameError);
    // DecodePixels opens the file on each call and does not keep the bytes from the load, so a
    // file that has vanished raises just like one with bad content.
    moved.file = dir.path() / "gone.png";
    EXPECT_THROW(host::DecodePixels(moved), host::GameError);
}

}  // namespace
