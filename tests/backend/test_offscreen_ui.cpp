// The UI drawn offscreen end to end: canvases over the scene, an image where
// its rect is, a label's glyphs inside its button, a list's rows cut at its
// viewport. Known pixels only, never whole pictures.
#include <gtest/gtest.h>

#include "backend/offscreen.h"
#include "host/draw/camera.h"
#include "host/draw/draw_system.h"
#include "host/testing/test_world.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/scroll_rect.h"
#include "host/ui/ui_graphic.h"
#include "host/ui/ui_text.h"

using backend::OffscreenRenderer;
using backend::Rgba;
using host::testing::TestWorld;

namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// A box of `size` with its bottom-left at `min` in the parent's rect.
host::SceneObject* Box(host::SceneObject* parent, host::Vec2 min, host::Vec2 size, host::Color color) {
    host::SceneObject* o = parent->GetWorld().CreateObject("Box", parent);
    auto* rt = o->AddComponent<host::RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(min);
    o->AddComponent<host::Image>()->color = color;
    return o;
}

class OffscreenUi : public ::testing::Test {
protected:
    void SetUp() override {
        tw->CreateObject("Main Camera")->AddComponent<host::Camera>()->backgroundColor = {0, 0, 1};
        canvas = tw->CreateObject("Canvas");
        canvas->AddComponent<host::RectTransform>();
        canvas->AddComponent<host::Canvas>();
    }
    void Draw() {
        host::DrawList list;
        host::DrawSystem::Of(tw.world()).Build(list);
        shot.Draw(list);
    }
    TestWorld tw;
    host::SceneObject* canvas = nullptr;
    OffscreenRenderer shot{108, 192};  // a tenth of the logical screen
};

TEST_F(OffscreenUi, AnImageCoversItsRectAboveTheCamerasBackground) {
    Box(canvas, {0, 0}, {540, 960}, {1, 0, 0, 1});  // the lower left quarter
    Draw();
    EXPECT_EQ(shot.Pixel(20, 170), kRed);
    EXPECT_EQ(shot.Pixel(80, 170), kBlue);
    EXPECT_EQ(shot.Pixel(20, 20), kBlue);
}

TEST_F(OffscreenUi, ALabelsGlyphsDrawInsideItsButton) {
    host::SceneObject* button = Box(canvas, {40, 800}, {1000, 320}, {0, 1, 0, 1});
    host::SceneObject* label = tw->CreateObject("Label", button);
    auto* rt = label->AddComponent<host::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    auto* text = label->AddComponent<host::Text>();
    text->SetText("MMMM");
    text->SetFontSize(200);
    text->SetAlignment(host::TextAlign::Center);
    text->SetVerticalAlignment(host::VerticalAlign::Middle);
    text->color = {0, 0, 0, 1};
    if (!text->GetFont()) GTEST_SKIP() << "no font file";
    Draw();
    // Rows 80..112 of the picture hold the button; dark glyph pixels lie in its middle.
    int dark = 0;
    for (int x = 10; x < 98; ++x) {
        const Rgba p = shot.Pixel(x, 96);
        dark += p.r < 60 && p.g < 60 ? 1 : 0;
    }
    EXPECT_GT(dark, 10);
    EXPECT_EQ(shot.Pixel(6, 84), kGreen) << "the button's corner has no glyph";
}

TEST_F(OffscreenUi, AListsRowsAreCutAtItsViewport) {
    host::SceneObject* viewport = Box(canvas, {0, 960}, {1080, 480}, {0, 0, 0, 0});
    host::SceneObject* content = tw->CreateObject("Content", viewport);
    auto* crt = content->AddComponent<host::RectTransform>();
    crt->SetAnchors({0, 1}, {1, 1});
    crt->SetPivot({0.5f, 1});
    crt->SetSizeDelta({0, 1000});
    viewport->AddComponent<host::ScrollRect>()->SetContent(crt);
    Box(content, {0, 0}, {1080, 1000}, {1, 0, 0, 1});  // taller than the viewport: hangs below it
    Draw();
    // The viewport spans logical y 480..960 (picture rows 48..96).
    EXPECT_EQ(shot.Pixel(50, 60), kRed);
    EXPECT_EQ(shot.Pixel(50, 120), kBlue) << "the row below the viewport is cut";
}

}  // namespace
