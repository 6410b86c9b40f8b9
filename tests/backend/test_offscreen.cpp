// Offscreen drawing: known pixels of known commands (never whole-picture
// equality), the placeholder for a texture that cannot be decoded, boxes for
// text without a font, clipping, letterboxing, PNG output, and a scene drawn
// end to end through the drawing pass.
#include "backend/offscreen.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "../host/png_fixture.h"
#include "host/core/error.h"
#include "host/draw/camera.h"
#include "host/draw/draw_system.h"
#include "host/draw/renderer.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/testing/test_world.h"

using backend::OffscreenRenderer;
using backend::Rgba;
using host::Color;
using host::DrawList;
using host::testing::TestWorld;

namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBackground{0, 0, 0, 255};

// A list with a black background; the picture is a tenth of it (108 x 192).
DrawList BlackList() {
    DrawList list;
    list.SetClearColor(Color::Black());
    return list;
}

// PNG bytes of a w x h picture whose left half is red and right half blue.
std::string SplitPng(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 4)];
            const bool left = x < w / 2;
            p[0] = left ? 255 : 0;
            p[1] = 0;
            p[2] = left ? 0 : 255;
            p[3] = 255;
        }
    }
    return png_fixture::Encode(w, h, px);
}

int CountNot(const OffscreenRenderer& r, Rgba colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += r.Pixel(x, y) == colour ? 0 : 1;
    }
    return n;
}

TEST(Offscreen, TheClearColourFillsThePicture) {
    TestWorld tw;
    OffscreenRenderer shot(108, 192);
    DrawList list;
    list.SetClearColor(Color::FromBytes(10, 20, 30));
    shot.Draw(list);
    EXPECT_EQ(shot.Pixel(0, 0), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(shot.Pixel(107, 191), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(shot.Pixel(108, 0), Rgba{});  // outside: transparent
}

TEST(Offscreen, ARectangleFillsItsPixelsOnly) {
    TestWorld tw;
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.AddRect({200, 400, 300, 200}, Color{1, 0, 0});  // pixels x 20..50, y 40..60
    shot.Draw(list);
    EXPECT_EQ(shot.Pixel(21, 41), kRed);
    EXPECT_EQ(shot.Pixel(48, 58), kRed);
    EXPECT_EQ(shot.Pixel(18, 50), kBackground);
    EXPECT_EQ(shot.Pixel(35, 62), kBackground);
}

TEST(Offscreen, RectanglesWithCornersThatAreNoNumberDrawNothingAndEndlessOnesStopAtTheEdge) {
    TestWorld tw;
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.AddRect({std::nanf(""), 0, 500, 500}, Color{0, 1, 0});
    list.AddRect({500, 0, std::numeric_limits<float>::infinity(), 500}, Color{1, 0, 0});
    shot.Draw(list);
    EXPECT_EQ(shot.Pixel(10, 10), kBackground);
    EXPECT_EQ(shot.Pixel(60, 10), kRed);
    EXPECT_EQ(shot.Pixel(107, 10), kRed);
}

TEST(Offscreen, ACircleLeavesItsBoxCornersEmpty) {
    TestWorld tw;
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.AddEllipse({0, 0, 1000, 1000}, Color{0, 0, 1});  // pixels 0..100
    shot.Draw(list);
    EXPECT_EQ(shot.Pixel(50, 50), kBlue);
    EXPECT_EQ(shot.Pixel(50, 2), kBlue);
    EXPECT_EQ(shot.Pixel(5, 5), kBackground);
    EXPECT_EQ(shot.Pixel(95, 95), kBackground);
}

TEST(Offscreen, ARoundedRectangleRoundsItsCorners) {
    TestWorld tw;
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.AddRoundedRect({100, 100, 600, 400}, 150, Color{0, 1, 0});  // pixels 10..70 x 10..50, radius 15
    shot.Draw(list);
    EXPECT_EQ(shot.Pixel(40, 30), kGreen);
    EXPECT_EQ(shot.Pixel(40, 11), kGreen);  // the straight top edge
    EXPECT_EQ(shot.Pixel(11, 11), kBackground);
    EXPECT_EQ(shot.Pixel(68, 48), kBackground);
}

TEST(Offscreen, HalfTransparentColoursBlend) {
    TestWorld tw;
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.AddRect({0, 0, 1080, 1920}, Color{1, 1, 1, 0.5f});
    shot.Draw(list);
    const Rgba p = shot.Pixel(50, 50);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_EQ(p.a, 255);
}

TEST(Offscreen, LaterCommandsPaintOverEarlierOnes) {
    TestWorld tw;
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.SetKey(DrawList::kOverlayLayer, 0);
    list.AddRect({0, 0, 500, 500}, Color{0, 0, 1});
    list.SetKey(DrawList::kSceneLayer, 0);
    list.AddRect({0, 0, 500, 500}, Color{1, 0, 0});
    list.Finish();
    shot.Draw(list);
    EXPECT_EQ(shot.Pixel(25, 25), kBlue);
}

TEST(Offscreen, SpritesShowTheirTextureTinted) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/split.png", SplitPng(8, 8));
    auto tex = host::Resources::LoadTexture("Textures/split");
    ASSERT_TRUE(tex);
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.AddSprite(tex, {0, 0, 800, 400}, {0, 0, 1, 1}, Color::White());        // pixels 0..80 x 0..40
    list.AddSprite(tex, {0, 1000, 800, 400}, {0, 0, 0.5f, 1}, Color{0, 1, 1});  // the red half, tinted cyan
    shot.Draw(list);
    EXPECT_EQ(shot.Pixel(10, 20), kRed);
    EXPECT_EQ(shot.Pixel(70, 20), kBlue);
    EXPECT_EQ(shot.Pixel(40, 120), kBackground);  // red times cyan is black
    EXPECT_EQ(shot.GetPainter().CachedTextures(), 1u);
}

// The split texture (left half red, right half blue) as a fixture's asset.
class OffscreenSprite : public ::testing::Test {
protected:
    void SetUp() override {
        tw.UseTempAssets();
        tw.Asset("Textures/split.png", SplitPng(8, 8));
        tex = host::Resources::LoadTexture("Textures/split");
        ASSERT_TRUE(tex);
    }
    TestWorld tw;
    std::shared_ptr<const host::Texture> tex;
};

TEST_F(OffscreenSprite, AScaledSpriteDrawnInTwoFramesInARowIsCopiedFromOneScaledCopyWithTheSamePixels) {
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.AddSprite(tex, {0, 0, 800, 400}, {0, 0, 1, 1}, Color::White());  // pixels 0..80 x 0..40
    shot.Draw(list);
    EXPECT_EQ(shot.GetPainter().CachedScaledSprites(), 0u);
    const Rgba left = shot.Pixel(10, 20), right = shot.Pixel(70, 20), below = shot.Pixel(40, 45);
    EXPECT_EQ(left, kRed);
    EXPECT_EQ(right, kBlue);
    for (int frame = 0; frame < 3; ++frame) {
        shot.Draw(list);
        EXPECT_EQ(shot.GetPainter().CachedScaledSprites(), 1u);
        EXPECT_EQ(shot.Pixel(10, 20), left);
        EXPECT_EQ(shot.Pixel(70, 20), right);
        EXPECT_EQ(shot.Pixel(40, 45), below);
    }
    // A size no longer drawn is dropped after a while.
    DrawList empty = BlackList();
    for (int frame = 0; frame < 40; ++frame) shot.Draw(empty);
    EXPECT_EQ(shot.GetPainter().CachedScaledSprites(), 0u);
}

TEST_F(OffscreenSprite, AMirroredSpriteShowsMirroredInEveryFrame) {
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    // Texture coordinates running right to left and bottom to top.
    const host::Vec2 quad[4] = {{0, 400}, {800, 400}, {800, 0}, {0, 0}};
    const host::Vec2 uv[4] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    list.AddSpriteQuad(tex, quad, uv, Color::White());
    for (int frame = 0; frame < 3; ++frame) {
        shot.Draw(list);
        EXPECT_EQ(shot.Pixel(10, 20), kBlue) << frame;
        EXPECT_EQ(shot.Pixel(70, 20), kRed) << frame;
    }
}

TEST_F(OffscreenSprite, ATurnedSpriteIsDrawnThroughItsTriangles) {
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    // The square turned an eighth: its left (red) half towards the top-left.
    const host::Vec2 quad[4] = {{0, 400}, {400, 800}, {800, 400}, {400, 0}};
    const host::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    list.AddSpriteQuad(tex, quad, uv, Color::White());
    shot.Draw(list);
    shot.Draw(list);
    EXPECT_EQ(shot.Pixel(25, 25), kRed);
    EXPECT_EQ(shot.Pixel(55, 55), kBlue);
    EXPECT_EQ(shot.Pixel(5, 5), kBackground);
    EXPECT_EQ(shot.GetPainter().CachedScaledSprites(), 0u);
}

TEST_F(OffscreenSprite, AnOpaqueSpriteOverTheWholeScreenHidesTheClearAndATranslucentOneShowsIt) {
    OffscreenRenderer shot(108, 192);
    DrawList list;
    list.SetClearColor(Color{0, 1, 0});
    list.AddSprite(tex, {-100, -100, 1280, 2120}, {0, 0, 1, 1}, Color::White());
    shot.Draw(list);
    EXPECT_EQ(shot.Pixel(2, 2), kRed);
    EXPECT_EQ(shot.Pixel(105, 189), kBlue);
    DrawList seeThrough;
    seeThrough.SetClearColor(Color{0, 1, 0});
    seeThrough.AddSprite(tex, {-100, -100, 1280, 2120}, {0, 0, 1, 1}, Color{1, 1, 1, 0.5f});
    shot.Draw(seeThrough);
    const Rgba p = shot.Pixel(2, 2);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_NEAR(p.g, 128, 2);
    EXPECT_EQ(p.a, 255);
}

TEST_F(OffscreenSprite, ABackgroundSpriteWiderThanTheScreenStopsAtTheBars) {
    // Letterboxed: the sprite covers more than the logical screen; the bars stay black (as in the page).
    OffscreenRenderer shot(200, 192);
    DrawList list = BlackList();
    list.AddSprite(tex, {-100, 0, 1280, 1920}, {0, 0, 1, 1}, Color::White());
    list.AddRect({-200, 900, 1480, 100}, Color{0, 1, 0});
    shot.Draw(list);
    shot.Draw(list);
    // The logical screen is 108 x 192 pixels from x = 46; the sprite 128 wide from x = 36.
    EXPECT_EQ(shot.Pixel(40, 100), kBackground);   // in the left bar, under the sprite
    EXPECT_EQ(shot.Pixel(160, 100), kBackground);  // in the right bar
    EXPECT_EQ(shot.Pixel(40, 95), kBackground);    // the wide rectangle is cut at the screen too
    EXPECT_EQ(shot.Pixel(47, 20), kRed);           // the screen's own pixels are drawn
    EXPECT_EQ(shot.Pixel(152, 20), kBlue);
}

TEST(Offscreen, ATextureThatCannotBeDecodedDrawsACheckerWithOneErrorLine) {
    TestWorld tw;
    auto gone = std::make_shared<host::Texture>();
    gone->path = "Textures/gone";
    gone->file = tw.dataDir() / "gone.png";
    gone->width = gone->height = 4;
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.AddSprite(gone, {0, 0, 1080, 1920}, {0, 0, 1, 1}, Color::White());
    shot.Draw(list);
    shot.Draw(list);
    const auto errors = tw.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Textures/gone"), std::string::npos);
    EXPECT_NE(errors[0].find("placeholder"), std::string::npos);
    // The 8 x 8 checker of 2-texel squares stretched over 108 x 192 (squares about 27 x 48 pixels):
    // magenta at the top-left, black beside it.
    EXPECT_EQ(shot.Pixel(10, 20), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(shot.Pixel(45, 20), kBackground);
    EXPECT_EQ(shot.Pixel(10, 75), kBackground);
}

TEST(Offscreen, ClipRectanglesCutWhatIsDrawnInside) {
    TestWorld tw;
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.PushClip({0, 0, 500, 500});
    list.AddRect({0, 0, 1080, 1920}, Color{1, 0, 0});
    list.PopClip();
    list.AddRect({0, 1500, 100, 100}, Color{0, 1, 0});
    shot.Draw(list);
    EXPECT_EQ(shot.Pixel(25, 25), kRed);
    EXPECT_EQ(shot.Pixel(60, 25), kBackground);
    EXPECT_EQ(shot.Pixel(5, 155), kGreen);
}

TEST(Offscreen, TextIsPaintedWhereTheLayoutPutsIt) {
    TestWorld tw;
    auto font = host::Font::Default();
    ASSERT_TRUE(font);
    host::TextLayout lay;
    font->LayoutText("HH", 400, {}, lay);
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.AddText(font, 400, Color{1, 1, 0}, {100, 100}, lay);
    shot.Draw(list);
    const int x0 = 10, y0 = 10, x1 = 10 + static_cast<int>(lay.width / 10), y1 = 10 + static_cast<int>(lay.height / 10);
    EXPECT_GT(CountNot(shot, kBackground, x0, y0, x1, y1), 50);
    EXPECT_EQ(CountNot(shot, kBackground, 0, y1 + 2, 108, 192), 0);
    EXPECT_EQ(CountNot(shot, kBackground, x1 + 2, 0, 108, 192), 0);
    // The middle of the first H's left stem, halfway between the top of a capital and the baseline.
    const float stemX = 10 + (lay.glyphs[0].x + 400 * 0.12f) / 10;
    const float midY = 10 + (lay.glyphs[0].y - 400 * 0.36f) / 10;
    EXPECT_EQ(shot.Pixel(static_cast<int>(stemX), static_cast<int>(midY)), (Rgba{255, 255, 0, 255}));
    EXPECT_GE(shot.GetPainter().CachedGlyphs(), 1u);
}

TEST(Offscreen, TextWithoutAFontIsDrawnAsHollowBoxes) {
    TestWorld tw;
    host::TextLayout lay;
    host::LayoutBoxes("a b", 500, {}, lay);  // boxes 300 wide, 600 high; the space draws none
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.AddText(nullptr, 500, Color{1, 1, 1}, {0, 0}, lay);
    shot.Draw(list);
    const Rgba white{255, 255, 255, 255};
    // The first box runs from x 3 to 27, y 0 to 60 (pixels); its left edge is drawn, its middle is empty.
    EXPECT_EQ(shot.Pixel(3, 30), white);
    EXPECT_EQ(shot.Pixel(15, 30), kBackground);
    EXPECT_EQ(CountNot(shot, kBackground, 31, 0, 60, 60), 0);  // the space
    EXPECT_EQ(shot.Pixel(63, 30), white);                      // the second box's left edge
}

TEST(Offscreen, AnotherAspectIsLetterboxedInBlack) {
    TestWorld tw;
    OffscreenRenderer shot(200, 192);  // wider than 9:16: bars left and right
    DrawList list;
    list.SetClearColor(Color{0, 0, 1});
    shot.Draw(list);
    EXPECT_EQ(shot.Pixel(5, 96), kBackground);
    EXPECT_EQ(shot.Pixel(100, 96), kBlue);
    EXPECT_EQ(shot.Pixel(194, 96), kBackground);
}

TEST(Offscreen, SavePngWritesThePicture) {
    TestWorld tw;
    OffscreenRenderer shot(108, 192);
    DrawList list = BlackList();
    list.AddRect({0, 0, 540, 1920}, Color{1, 0, 0});
    shot.Draw(list);
    const auto file = tw.dataDir() / "shot.png";
    ASSERT_TRUE(shot.SavePng(file));
    int w = 0, h = 0, c = 0;
    unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &c, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 108);
    EXPECT_EQ(h, 192);
    EXPECT_EQ(px[(100 * 108 + 10) * 4], 255);       // red on the left
    EXPECT_EQ(px[(100 * 108 + 100) * 4], 0);        // black on the right
    EXPECT_EQ(px[(100 * 108 + 100) * 4 + 3], 255);  // opaque
    stbi_image_free(px);
}

TEST(Offscreen, SavePngIntoAMissingFolderFailsWithAnErrorLine) {
    TestWorld tw;
    OffscreenRenderer shot(8, 8);
    const auto file = tw.dataDir() / "no" / "such" / "shot.png";
    EXPECT_FALSE(shot.SavePng(file));
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("shot.png"), std::string::npos);
}

// A write that fails midway (a full disk) is a failure with an error line,
// and no partial picture is left under the name.
class SavePngWriteFault : public ::testing::TestWithParam<host::storage_faults::Step> {};

TEST_P(SavePngWriteFault, FailsWithAnErrorLineAndLeavesNoFile) {
    TestWorld tw;
    OffscreenRenderer shot(8, 8);
    const auto file = tw.dataDir() / "shot.png";
    host::storage_faults::FailAt(GetParam(), 1);
    EXPECT_FALSE(shot.SavePng(file));
    host::storage_faults::Reset();
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("screenshot not written"), std::string::npos) << tw.Errors()[0];
    EXPECT_NE(tw.Errors()[0].find("shot.png"), std::string::npos) << tw.Errors()[0];
    EXPECT_FALSE(std::filesystem::exists(file));
}

std::string StepName(const ::testing::TestParamInfo<host::storage_faults::Step>& i) {
    switch (i.param) {
        case host::storage_faults::Step::Open: return "Open";
        case host::storage_faults::Step::Write: return "Write";
        case host::storage_faults::Step::Fsync: return "Fsync";
        case host::storage_faults::Step::Rename: return "Rename";
        case host::storage_faults::Step::FsyncDir: return "FsyncDir";
    }
    return "Step";
}

INSTANTIATE_TEST_SUITE_P(Steps, SavePngWriteFault,
                         ::testing::Values(host::storage_faults::Step::Open, host::storage_faults::Step::Write,
                                           host::storage_faults::Step::Fsync, host::storage_faults::Step::Rename),
                         StepName);

TEST(Offscreen, AnImpossibleSizeIsRefused) {
    EXPECT_THROW(OffscreenRenderer(0, 10), host::GameError);
    EXPECT_THROW(OffscreenRenderer(10, 100000), host::GameError);
}

// --- a scene, end to end ---------------------------------------------------------

TEST(Offscreen, ASceneDrawsItsObjectsWhereTheCameraSeesThem) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/split.png", SplitPng(100, 100));
    host::SceneObject* cam = tw->CreateObject("Main Camera");
    cam->AddComponent<host::Camera>()->backgroundColor = {0, 0, 0};
    // Belt: a red bar at y -1, 1 unit high, across the screen.
    host::SceneObject* belt = tw->CreateObject("Conveyor");
    belt->SetPosition({0, -1, 0});
    auto* bar = belt->AddComponent<host::ShapeRenderer>();
    bar->SetSize({6, 1});
    bar->color = {1, 0, 0, 1};
    // A green circle of radius 0.5 at (1, 2), drawn over the sprite behind it.
    host::SceneObject* ball = tw->CreateObject("Ball");
    ball->SetPosition({1, 2, 0});
    auto* circle = ball->AddComponent<host::ShapeRenderer>();
    circle->shape = host::ShapeKind::Circle;
    circle->sortingOrder = 1;
    circle->color = {0, 1, 0, 1};
    // The split sprite, 1 x 1 unit at (1, 3.5), and a second copy under the ball.
    host::SceneObject* pic = tw->CreateObject("Picture");
    pic->SetPosition({1, 3.5f, 0});
    pic->AddComponent<host::SpriteRenderer>()->SetSprite(host::Resources::LoadSprite("Textures/split"));
    host::SceneObject* under = tw->CreateObject("Under");
    under->SetPosition({1, 2, 0});
    under->AddComponent<host::SpriteRenderer>()->SetSprite(host::Resources::LoadSprite("Textures/split"));

    DrawList list;
    host::DrawSystem::Of(tw.world()).Build(list);
    OffscreenRenderer shot(108, 192);  // 19.2 pixels a unit, (0, 0) at pixel (54, 96)
    shot.Draw(list);
    EXPECT_EQ(shot.Pixel(54, 115), kRed);         // the belt's middle
    EXPECT_EQ(shot.Pixel(3, 115), kRed);          // its left end is off the screen: drawn to the edge
    EXPECT_EQ(shot.Pixel(54, 126), kBackground);  // below it
    EXPECT_EQ(shot.Pixel(73, 58), kGreen);        // the ball's centre, over the sprite
    EXPECT_EQ(shot.Pixel(65, 49), kRed);          // the sprite under it shows at the corner
    EXPECT_EQ(shot.Pixel(67, 29), kRed);          // the picture's left half
    EXPECT_EQ(shot.Pixel(79, 29), kBlue);         // its right half
    EXPECT_TRUE(tw.Errors().empty());
}

}  // namespace
