// The draw list's wire copy: every field of every command kind comes back
// from the floats, ids stand for distinct files, and a short or foreign
// array is refused.
#include "web_front/wire.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "host/core/error.h"
#include "host/core/log.h"
#include "host/draw/font.h"
#include "host/io/storage.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

namespace {

using web_front::AssetIds;
using web_front::DecodeWire;
using web_front::EncodeDrawList;

// Fills in only the path, the file and a 4 by 4 size; no pixels are loaded and the file need not
// exist. Each call makes a new object, so two textures with the same file can share an id only if
// ids go by file and not by pointer.
std::shared_ptr<const host::Texture> TextureAt(const char* file) {
    auto t = std::make_shared<host::Texture>();
    t->path = "Textures/x";
    t->file = file;
    t->width = 4;
    t->height = 4;
    return t;
}

// A list with every kind of command, a clip and glyph boxes (no font file needed).
host::DrawList SampleList() {
    host::DrawList list({1080, 1920});
    list.SetClearColor({0.1f, 0.2f, 0.3f, 1});
    list.AddRect({10, 20, 30, 40}, {1, 0, 0, 1});
    list.AddRoundedRect({50, 60, 70, 80}, 12, {0, 1, 0, 0.5f});
    // Only the ellipse and the triangle are added between the push and the pop, so the list mixes
    // clipped and unclipped commands while holding a single clip.
    list.PushClip({0, 100, 1080, 500});
    list.AddEllipse({5, 105, 10, 10}, {0, 0, 1, 1});
    const host::Vec2 tri[] = {{0, 0}, {100, 0}, {50, 80}};
    list.AddPolygon(tri, 3, {1, 1, 0, 1});
    list.PopClip();
    list.SetKey(host::DrawList::kOverlayLayer, 1);
    list.AddSprite(TextureAt("/assets/Textures/a.png"), {200, 300, 64, 32}, {0.25f, 0, 0.5f, 1}, {1, 1, 1, 0.75f});
    list.AddSprite(TextureAt("/assets/Textures/b.png"), {0, 0, 8, 8}, {0, 0, 1, 1}, {1, 1, 1, 1});
    // The file of the first sprite again, in another Texture object: it must come back under the
    // path of a.png.
    list.AddSprite(TextureAt("/assets/Textures/a.png"), {9, 9, 8, 8}, {0, 0, 1, 1}, {1, 1, 1, 1});
    // A texture with an empty file has nothing to load by path, so its command must carry the id
    // -1.
    list.AddSprite(TextureAt(""), {9, 9, 8, 8}, {0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 1});
    host::TextLayout layout;
    // The last three bytes are the UTF-8 form of one character, U+20AC, so a glyph outside ASCII
    // has to make the trip through a float as well.
    host::LayoutBoxes("Hi \xe2\x82\xac", 40, {}, layout);
    list.AddText(nullptr, 40, {1, 1, 1, 1}, {100, 700}, layout);
    list.Finish();
    return list;
}

// Compares the decoded frame with the source list index by index, so the order must survive too.
// Exact equality is meant even for values such as 0.3f: they travel as floats and are not rounded
// on the way.
TEST(DrawWire, EveryCommandComesBackFromTheFloats) {
    const host::DrawList list = SampleList();
    AssetIds textures, fonts;
    std::vector<float> wire;
    EncodeDrawList(list, textures, fonts, wire);
    const web_front::WireFrame f = DecodeWire(wire.data(), wire.size());
    EXPECT_EQ(f.logicalSize, (host::Vec2{1080, 1920}));
    EXPECT_EQ(f.clearColor.b, 0.3f);
    // Stops the test on a different count, since the loop below indexes both lists by the same i.
    ASSERT_EQ(f.commands.size(), list.Commands().size());
    for (std::size_t i = 0; i < f.commands.size(); ++i) {
        SCOPED_TRACE(i);
        const host::DrawCommand& a = list.Commands()[i];
        const host::DrawCommand& b = f.commands[i].command;
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.shape, b.shape);
        EXPECT_EQ(a.clip, b.clip);
        EXPECT_EQ(a.color.r, b.color.r);
        EXPECT_EQ(a.color.a, b.color.a);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(a.quad[k], b.quad[k]);
            EXPECT_EQ(a.uv[k], b.uv[k]);
        }
        EXPECT_EQ(a.radius, b.radius);
        EXPECT_EQ(a.fontSize, b.fontSize);
        EXPECT_EQ(a.ascent, b.ascent);
        EXPECT_EQ(a.descent, b.descent);
        EXPECT_EQ(a.first, b.first);
        EXPECT_EQ(a.count, b.count);
        const int texture = f.commands[i].texture;
        // Checks the path behind the id and not the number, so the test does not depend on which
        // sprite was encoded first.
        if (a.texture && !a.texture->file.empty()) {
            EXPECT_EQ(textures.PathOf(texture), a.texture->file.string());
        } else {
            EXPECT_EQ(texture, -1);
        }
        EXPECT_EQ(f.commands[i].font, -1) << "no font loaded: boxes";
    }
    ASSERT_EQ(f.glyphs.size(), list.Glyphs().size());
    for (std::size_t i = 0; i < f.glyphs.size(); ++i) {
        EXPECT_EQ(f.glyphs[i].codepoint, list.Glyphs()[i].codepoint);
        EXPECT_EQ(f.glyphs[i].x, list.Glyphs()[i].x);
        EXPECT_EQ(f.glyphs[i].y, list.Glyphs()[i].y);
        EXPECT_EQ(f.glyphs[i].advance, list.Glyphs()[i].advance);
    }
    // A float holds whole numbers exactly up to 2^24, well above the highest code point, 0x10FFFF,
    // so 0x20AC (8364) comes back unchanged.
    EXPECT_EQ(f.glyphs.back().codepoint, U'\u20ac');
    ASSERT_EQ(f.vertices.size(), list.Vertices().size());
    for (std::size_t i = 0; i < f.vertices.size(); ++i) EXPECT_EQ(f.vertices[i], list.Vertices()[i]);
    ASSERT_EQ(f.clips.size(), 1u);
    EXPECT_EQ(f.clips[0], (host::DrawRect{0, 100, 1080, 500}));
}

// Pins the raw positions of the floats. A round trip alone would still pass if the encoder and the
// decoder moved a field together, while another reader of the array would break.
TEST(DrawWire, TheHeaderCountsAndTheLayoutMatchTheContract) {
    const host::DrawList list = SampleList();
    AssetIds textures, fonts;
    std::vector<float> wire;
    EncodeDrawList(list, textures, fonts, wire);
    ASSERT_GE(wire.size(), web_front::kHeaderFloats);
    EXPECT_EQ(wire[0], 1.f);
    EXPECT_EQ(wire[1], static_cast<float>(list.Commands().size()));
    EXPECT_EQ(wire[2], static_cast<float>(list.Glyphs().size()));
    EXPECT_EQ(wire[3], static_cast<float>(list.Vertices().size()));
    EXPECT_EQ(wire[4], 1.f);
    EXPECT_EQ(wire[5], 1080.f);
    EXPECT_EQ(wire[6], 1920.f);
    for (std::size_t i = 11; i < 16; ++i) EXPECT_EQ(wire[i], 0.f);
    // 16 floats of header, 32 for a command, 4 for a glyph (code point, x, y, advance), 2 for a
    // vertex and 4 for a clip, with nothing between or after them.
    EXPECT_EQ(wire.size(), 16 + 32 * list.Commands().size() + 4 * list.Glyphs().size() + 2 * list.Vertices().size() +
                               4 * list.Clips().size());
    // The first command (the red rectangle) field by field.
    const float* c = wire.data() + 16;
    EXPECT_EQ(c[0], 0.f);  // Shape
    EXPECT_EQ(c[1], 0.f);  // Rect
    EXPECT_EQ(c[2], 0.f);  // no clip
    EXPECT_EQ(c[3], 1.f);
    // The rectangle {10, 20, 30, 40} is x, y, width, height: its bottom edge is at 20 + 40 = 60
    // and its right edge at 10 + 30 = 40. A corner takes two floats, so the third corner starts at
    // 7 + 4 = 11.
    EXPECT_EQ(c[7], 10.f);   // bottom-left x
    EXPECT_EQ(c[8], 60.f);   // bottom-left y (y down)
    EXPECT_EQ(c[11], 40.f);  // top-right x
    EXPECT_EQ(c[12], 20.f);  // top-right y
    // A plain rectangle has neither a picture nor a font, so both ids are -1; 0 would name the
    // first file.
    EXPECT_EQ(c[24], -1.f);
    EXPECT_EQ(c[25], -1.f);
    EXPECT_EQ(c[31], 0.f);
}

TEST(DrawWire, IdsStandForDistinctFilesInOrderOfFirstUse) {
    AssetIds ids;
    EXPECT_EQ(ids.IdOf("/assets/a.png"), 0);
    EXPECT_EQ(ids.IdOf("/assets/b.png"), 1);
    EXPECT_EQ(ids.IdOf("/assets/a.png"), 0);
    // An empty path takes no id, which is why the size below is still 2.
    EXPECT_EQ(ids.IdOf(""), -1);
    EXPECT_EQ(ids.PathOf(1), "/assets/b.png");
    // An id that was never given out, past the end or negative, yields an empty path instead of an
    // error.
    EXPECT_EQ(ids.PathOf(2), "");
    EXPECT_EQ(ids.PathOf(-1), "");
    EXPECT_EQ(ids.Size(), 2u);
}

TEST(DrawWire, AWarmEncodingAllocatesNothing) {
    const host::DrawList list = SampleList();
    AssetIds textures, fonts;
    std::vector<float> wire;
    // The first encoding grows the vector and fills the id tables. The counter must start after
    // it, so that only the second pass, which reuses both, is measured.
    EncodeDrawList(list, textures, fonts, wire);
    host::testing::AllocationCounter counter;
    EncodeDrawList(list, textures, fonts, wire);
    EXPECT_EQ(counter.Allocations(), 0u);
}

TEST(DrawWire, AShortOrForeignArrayIsRefused) {
    const host::DrawList list = SampleList();
    AssetIds textures, fonts;
    std::vector<float> wire;
    EncodeDrawList(list, textures, fonts, wire);
    // Ten floats do not even hold the 16 of the header.
    EXPECT_THROW(DecodeWire(wire.data(), 10), host::GameError);
    // Here the header is whole, but the array is one float shorter than its counts call for.
    EXPECT_THROW(DecodeWire(wire.data(), wire.size() - 1), host::GameError);
    std::vector<float> other = wire;
    other[0] = 2;
    EXPECT_THROW(DecodeWire(other.data(), other.size()), host::GameError);
    // Starts again from the good array, so that the fractional command count is the only thing
    // wrong with it.
    other = wire;
    other[1] = 1.5f;
    EXPECT_THROW(DecodeWire(other.data(), other.size()), host::GameError);
}

// A made texture goes to the painter as a PNG at its file's path, written
// the first time it is put on the wire (the page's painter reads every
// picture by path); one whose recipe fails gets the placeholder checker there
// and one error line.
void DrawTwoByOne(std::string_view, std::vector<std::uint8_t>& rgba) { rgba = {255, 0, 0, 255, 0, 0, 255, 128}; }
// The message thrown here must turn up in the error line checked at the end of the test.
void DrawNothing(std::string_view, std::vector<std::uint8_t>&) { throw host::GameError("no ink"); }

TEST(WireMadeTextures, AMadeTextureIsWrittenOnceAsAPngAtItsPath) {
    host::testing::TempDir dir;
    // Captures the log over both cases and the part without a made folder, so the single error
    // expected at the end also shows that the good texture logs none.
    host::ScopedLogCapture cap;
    struct Case {
        const char* name;
        host::TextureRecipe recipe;
        int side;  // of the PNG written
    };
    // Both recipes ask for 2 by 1 pixels; the failing one still yields a picture, but 8 pixels
    // wide, the size of the placeholder.
    for (const Case& c : {Case{"good", {2, 1, DrawTwoByOne}, 2}, Case{"bad", {2, 1, DrawNothing}, 8}}) {
        const auto t = host::MadeTexture(std::string("Textures/") + c.name,
                                         dir.path() / "assets" / "Textures" / (std::string(c.name) + ".png"), c.recipe);
        AssetIds ids;
        // Has to come before the first IdOf, because that call is what writes the PNG.
        ids.SetMadeFolder(dir.path() / "made");
        const int id = ids.IdOf(*t);
        EXPECT_EQ(id, 0);
        const std::filesystem::path file = dir.path() / "made" / "Textures" / (std::string(c.name) + ".png");
        EXPECT_EQ(ids.PathOf(id), file.native());
        EXPECT_FALSE(std::filesystem::exists(t->file)) << "nothing is written where a file would stand in for it";
        std::string why;
        const auto png = host::ReadFile(file, 1 << 20, &why);
        ASSERT_TRUE(png) << c.name << ": " << why;
        int w = 0, h = 0;
        ASSERT_TRUE(host::ReadPngInfo(*png, w, h, why)) << c.name << ": " << why;
        EXPECT_EQ(w, c.side) << c.name;
        // This texture names the written file, so the pixels compared are those read back from the
        // PNG. The alpha of 128 must return with its blue still at 255, not scaled by the alpha.
        const std::vector<std::uint8_t> px = host::DecodePixels(host::Texture{t->path, file, w, h, nullptr});
        if (c.side == 2) {
            EXPECT_EQ(px, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
        } else {
            EXPECT_EQ((std::vector<std::uint8_t>(px.begin(), px.begin() + 4)),
                      (std::vector<std::uint8_t>{255, 0, 255, 255}))
                << "the magenta checker";
        }
        // With the file gone, a second write would show: it would put the file back, and the check
        // after the block would fail.
        std::filesystem::remove(file);
        {
            host::testing::AllocationCounter counter;
            EXPECT_EQ(ids.IdOf(*t), id) << "the same id, not written again";
            EXPECT_EQ(counter.Allocations(), 0u) << "a picture handed over costs a frame nothing";
        }
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // With no made folder, nothing is written.
    const auto t =
        host::MadeTexture("Textures/good", dir.path() / "assets" / "Textures" / "good.png", {2, 1, DrawTwoByOne});
    // No SetMadeFolder on this one, so the id stands for the texture's own file, though nothing
    // exists there.
    AssetIds ids;
    EXPECT_EQ(ids.PathOf(ids.IdOf(*t)), t->file.native());
    EXPECT_FALSE(std::filesystem::exists(t->file));
    const auto errors = cap.sink.Texts(host::LogLevel::Error);
    // One line in all, although the failing texture was looked up twice: the second lookup neither
    // runs the recipe again nor repeats the error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"Textures/bad\": could not be made: no ink; drawn as a placeholder"), std::string::npos)
        << errors[0];
}

}  // namespace
