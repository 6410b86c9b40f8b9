// UI drawing: the commands a canvas adds to the draw list - images, a button
// with its label and pressed tint, a clipped list, canvas order, the mapping
// from canvas units to logical pixels, items left out wholly outside their
// clip, and a warm frame that allocates nothing.
#include "host/ui/ui_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "host/draw/camera.h"
#include "host/draw/draw_system.h"
#include "host/testing/alloc_counter.h"
#include "host/ui/button.h"
#include "host/ui/canvas.h"
#include "host/ui/scroll_rect.h"
#include "host/ui/ui_text.h"
#include "host/ui_fixture.h"

using host::Color;
using host::DrawCommand;
using host::DrawKind;
using host::DrawList;
using host::DrawRect;
using host::Vec2;
using host::testing::TestWorld;
using ui_fixture::Box;
using ui_fixture::Built;
using ui_fixture::MakeCanvas;
using ui_fixture::Paint;

namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

TEST(UiDraw, AnImageAddsARectInLogicalPixelsWithYDownOnTheOverlayLayer) {
    TestWorld tw;
    host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 3);
    Paint(Box(canvas, "Box", {100, 200}, {300, 400}), kRed);
    const DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 1u);
    const DrawCommand& c = list.Commands()[0];
    EXPECT_EQ(c.kind, DrawKind::Shape);
    EXPECT_EQ(c.layer, DrawList::kOverlayLayer);
    EXPECT_EQ(c.order, 3);
    EXPECT_EQ(c.color, kRed);
    // Canvas y up from the bottom: 200..600 is logical 1320..1720 from the top.
    EXPECT_EQ(c.QuadBounds(), (DrawRect{100, 1320, 300, 400}));
}

TEST(UiDraw, ASpriteImageDrawsThePartOfItsTextureTheSpriteNames) {
    TestWorld tw;
    host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 0);
    host::SceneObject* box = Box(canvas, "Box", {0, 0}, {50, 50});
    auto texture = std::make_shared<host::Texture>();
    texture->width = 200;
    texture->height = 100;
    auto sprite = std::make_shared<host::Sprite>();
    sprite->texture = texture;
    sprite->rect = {100, 0, 100, 50};  // the bottom-right quarter
    box->GetComponent<host::Image>()->SetSprite(sprite);
    const DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 1u);
    const DrawCommand& c = list.Commands()[0];
    EXPECT_EQ(c.kind, DrawKind::Sprite);
    EXPECT_EQ(c.texture.get(), texture.get());
    EXPECT_EQ(c.uv[0], (Vec2{0.5f, 1.f}));  // bottom-left corner: the texture's bottom edge
    EXPECT_EQ(c.uv[2], (Vec2{1.f, 0.5f}));  // top-right corner: half way up
}

TEST(UiDraw, InactiveObjectsAndDisabledOrClearGraphicsAddNothing) {
    TestWorld tw;
    host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 0);
    Box(canvas, "Inactive", {0, 0}, {10, 10})->SetActive(false);
    Box(canvas, "Disabled", {0, 0}, {10, 10})->GetComponent<host::Image>()->SetEnabled(false);
    Paint(Box(canvas, "Clear", {0, 0}, {10, 10}), Color::Clear());
    EXPECT_TRUE(Built(tw).Empty());
}

class ButtonDraw : public ::testing::Test {
protected:
    void SetUp() override {
        host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 0);
        host::SceneObject* btn = Box(canvas, "Start", {100, 100}, {400, 200});
        button = btn->AddComponent<host::Button>();
        button->pressedColor = Color{0.5f, 0.5f, 0.5f, 1};
        host::SceneObject* label = tw->CreateObject("Label", btn);
        auto* rt = label->AddComponent<host::RectTransform>();
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
        text = label->AddComponent<host::Text>();
        text->SetText("Play");
        text->SetFontSize(40);
        text->SetAlignment(host::TextAlign::Center);
        text->SetVerticalAlignment(host::VerticalAlign::Middle);
        text->color = kBlue;
    }
    TestWorld tw;
    host::Button* button = nullptr;
    host::Text* text = nullptr;
};

TEST_F(ButtonDraw, TheButtonsImageComesFirstAndItsLabelAbove) {
    const DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Commands()[0].kind, DrawKind::Shape);
    const DrawCommand& label = list.Commands()[1];
    EXPECT_EQ(label.kind, DrawKind::Text);
    EXPECT_EQ(label.color, kBlue);
    EXPECT_EQ(label.fontSize, 40.f);
    EXPECT_EQ(label.count, 4u);
}

TEST_F(ButtonDraw, TheLabelsGlyphsSitCentredInTheButton) {
    const DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 2u);
    const DrawCommand& label = list.Commands()[1];
    const DrawRect button = list.Commands()[0].QuadBounds();
    const host::DrawGlyph& first = list.Glyphs()[label.first];
    const host::DrawGlyph& last = list.Glyphs()[label.first + label.count - 1];
    // The line's ends are as far from the button's middle; the baseline sits
    // below the middle by about half the text's visible height.
    EXPECT_NEAR((first.x + last.x + last.advance) * 0.5f, button.x + button.width * 0.5f, 1.f);
    EXPECT_GT(first.y, button.y + button.height * 0.5f);
    EXPECT_LT(first.y, button.Bottom());
    EXPECT_GT(last.x, first.x);
}

TEST_F(ButtonDraw, APressedButtonDrawsItsPressedTint) {
    tw.PointerDown({300, 200});
    tw.Step();
    ASSERT_TRUE(button->IsPressed());
    const DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Commands()[0].color, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(list.Commands()[1].color, kBlue) << "the label is not the button's target graphic";
}

TEST_F(ButtonDraw, AScaledButtonScalesItsLabel) {
    button->Object().SetLocalScale({2, 2, 1});
    const DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_FLOAT_EQ(list.Commands()[1].fontSize, 80.f);
}

TEST_F(ButtonDraw, ALabelWithoutAFontDrawsBoxesSoTheMissingFontShows) {
    text->SetFont(nullptr);
    const DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 2u);
    const DrawCommand& label = list.Commands()[1];
    EXPECT_EQ(label.kind, DrawKind::Text);
    EXPECT_EQ(label.font, nullptr);
    EXPECT_EQ(label.count, 4u);
    EXPECT_GT(list.Glyphs()[label.first].advance, 0.f);
}

// A shadowed label: the same glyphs in the shadow's colour first (beneath),
// shifted down and right by its share of the font size, and as faded as the
// label when its subtree fades.
TEST_F(ButtonDraw, AShadowedLabelDrawsItsShadowBeneathShiftedAndFadedWithIt) {
    const Color shadow{0, 0, 0, 0.8f};
    text->SetShadow(shadow);
    button->Object().GetComponent<host::RectTransform>()->SetGroupAlpha(0.5f);
    const DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 3u);
    const DrawCommand& under = list.Commands()[1];
    const DrawCommand& label = list.Commands()[2];
    ASSERT_EQ(under.kind, DrawKind::Text);
    EXPECT_EQ(label.color, (Color{0, 0, 1, 0.5f}));
    EXPECT_EQ(under.color, (Color{0, 0, 0, 0.4f}));
    ASSERT_EQ(under.count, label.count);
    const float off = 40 * host::Text::kShadowOffset;
    for (std::uint32_t i = 0; i < label.count; ++i) {
        EXPECT_FLOAT_EQ(list.Glyphs()[under.first + i].x, list.Glyphs()[label.first + i].x + off);
        EXPECT_FLOAT_EQ(list.Glyphs()[under.first + i].y, list.Glyphs()[label.first + i].y + off);
    }
}

// A 500 x 300 scrolling viewport at (0, 1000) on `canvas` whose content,
// `contentHeight` tall, hangs from its top edge.
struct Scrolled {
    host::SceneObject* content;
    host::ScrollRect* scroll;
};
Scrolled ScrolledViewport(TestWorld& tw, host::SceneObject* canvas, float contentHeight) {
    host::SceneObject* viewport = Box(canvas, "Viewport", {0, 1000}, {500, 300});
    Paint(viewport, Color::Clear());
    host::SceneObject* content = tw->CreateObject("Content", viewport);
    auto* crt = content->AddComponent<host::RectTransform>();
    crt->SetAnchors({0, 1}, {1, 1});
    crt->SetPivot({0.5f, 1});
    crt->SetSizeDelta({0, contentHeight});
    auto* scroll = viewport->AddComponent<host::ScrollRect>();
    scroll->SetContent(crt);
    return {content, scroll};
}

TEST(UiDraw, AClippedListBracketsItsRowsWithTheViewportsRect) {
    TestWorld tw;
    host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 0);
    host::SceneObject* content = ScrolledViewport(tw, canvas, 600).content;
    Paint(Box(content, "Row0", {0, 450}, {500, 150}), kRed);
    Paint(Box(content, "Row1", {0, 150}, {500, 150}), kBlue);
    Paint(Box(canvas, "Above", {0, 0}, {10, 10}), kRed);
    const DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 3u);
    const DrawRect viewportLogical{0, 1920 - 1300, 500, 300};
    ASSERT_EQ(list.Clips().size(), 1u);
    EXPECT_EQ(list.Clips()[0], viewportLogical);
    EXPECT_EQ(list.Commands()[0].clip, 1u);
    EXPECT_EQ(list.Commands()[1].clip, 1u);
    EXPECT_EQ(list.Commands()[1].color, kBlue);
    EXPECT_EQ(list.Commands()[2].clip, 0u) << "the clip ends with the viewport's children";
}

// A list of rows (an image with a texture of its own and a label each) in a
// viewport at logical y 620..920 (canvas 1000..1300); the content, 1200 high,
// spans canvas 100..1300 before it scrolls.
struct ClippedRows {
    struct Row {
        float y;          // bottom of the 100 high row in the content
        bool drawnAtTop;  // drawn while the list is not scrolled
    };
    // Inside; partly inside; touching the bottom edge; 5 below it (within the
    // slack); 20 below it; far below, seen only once scrolled.
    static constexpr Row kRows[] = {{1050, true}, {850, true}, {800, true}, {795, true}, {780, false}, {0, false}};

    TestWorld tw;
    host::ScrollRect* scroll = nullptr;
    std::vector<std::shared_ptr<host::Texture>> textures;

    ClippedRows() {
        host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 0);
        const Scrolled list = ScrolledViewport(tw, canvas, 1200);
        host::SceneObject* content = list.content;
        scroll = list.scroll;
        for (const Row& row : kRows) {
            host::SceneObject* box = Box(content, "Row", {0, row.y}, {500, 100});
            auto texture = std::make_shared<host::Texture>();
            texture->width = texture->height = 8;
            auto sprite = std::make_shared<host::Sprite>(host::Sprite::Whole(texture));
            box->GetComponent<host::Image>()->SetSprite(sprite);
            textures.push_back(texture);
            host::SceneObject* label = tw->CreateObject("Label", box);
            auto* lrt = label->AddComponent<host::RectTransform>();
            lrt->SetAnchors({0, 0}, {1, 1});
            lrt->SetSizeDelta({0, 0});
            auto* text = label->AddComponent<host::Text>();
            text->SetText("Row");
            text->SetFontSize(10);
            text->SetShadow({0, 0, 0, 0.5f});
        }
        Paint(Box(canvas, "Below", {0, 0}, {10, 10}), kRed);  // outside the list: no clip, always drawn
    }
    DrawList Build(bool cull) {
        host::UiSystem::Of(tw.world()).Drawing().SetCullOutsideClip(cull);
        return Built(tw);
    }
    bool Shows(const DrawList& list, std::size_t row) const {
        for (const DrawCommand& c : list.Commands()) {
            if (c.texture == textures[row]) return true;
        }
        return false;
    }
};

// The same command, glyphs compared by content (their indices differ between lists).
bool SameCommand(const DrawList& a, const DrawCommand& x, const DrawList& b, const DrawCommand& y) {
    if (x.kind != y.kind || x.color != y.color || x.texture != y.texture || x.count != y.count) return false;
    if ((x.clip == 0) != (y.clip == 0) || (x.clip != 0 && a.Clips()[x.clip - 1] != b.Clips()[y.clip - 1])) return false;
    for (int i = 0; i < 4; ++i) {
        if (x.quad[i] != y.quad[i]) return false;
    }
    for (std::uint32_t i = 0; i < x.count; ++i) {
        const host::DrawGlyph &g = a.Glyphs()[x.first + i], &h = b.Glyphs()[y.first + i];
        if (g.x != h.x || g.y != h.y || g.glyph != h.glyph) return false;
    }
    return true;
}

// The box a command can paint in, generously (a text's glyph pens widened by two ems).
DrawRect Reach(const DrawList& list, const DrawCommand& c) {
    if (c.kind != DrawKind::Text) return c.QuadBounds();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (std::uint32_t i = 0; i < c.count; ++i) {
        const host::DrawGlyph& g = list.Glyphs()[c.first + i];
        x0 = std::min(x0, g.x);
        x1 = std::max(x1, g.x + g.advance);
        y0 = std::min(y0, g.y);
        y1 = std::max(y1, g.y);
    }
    return {x0 - 2 * c.fontSize, y0 - 2 * c.fontSize, x1 - x0 + 4 * c.fontSize, y1 - y0 + 4 * c.fontSize};
}

TEST(UiDraw, ItemsWhollyOutsideTheirClipAreLeftOutAndNothingElseChanges) {
    ClippedRows rows;
    for (const float offset : {0.f, 450.f, 900.f}) {
        SCOPED_TRACE(offset);
        rows.scroll->SetOffset(offset);
        const DrawList all = rows.Build(false), culled = rows.Build(true);
        // Walk the reference: each command is either the next of the culled
        // list or one that lies wholly outside its clip.
        std::size_t next = 0, left = 0;
        for (const DrawCommand& c : all.Commands()) {
            if (next < culled.Size() && SameCommand(all, c, culled, culled.Commands()[next])) {
                ++next;
                continue;
            }
            ASSERT_NE(c.clip, 0u) << "a command outside every clip was left out";
            EXPECT_FALSE(Reach(all, c).Overlaps(all.Clips()[c.clip - 1])) << "a visible command was left out";
            ++left;
        }
        EXPECT_EQ(next, culled.Size()) << "the culled list has a command the reference lacks";
        EXPECT_GT(left, 0u) << "rows outside the viewport are left out";
        EXPECT_EQ(culled.Clips(), all.Clips());
    }
}

TEST(UiDraw, ARowsTextureIsAskedForOnlyOnceItComesNearTheViewport) {
    ClippedRows rows;
    DrawList list = rows.Build(true);
    for (std::size_t i = 0; i < std::size(ClippedRows::kRows); ++i) {
        EXPECT_EQ(rows.Shows(list, i), ClippedRows::kRows[i].drawnAtTop) << "row at " << ClippedRows::kRows[i].y;
    }
    // Image, label and its shadow for each row drawn, and the box below the list.
    const std::size_t drawnRows = 4;
    EXPECT_EQ(list.Size(), 3 * drawnRows + 1);
    EXPECT_EQ(host::UiSystem::Of(rows.tw.world()).Drawing().LastStats().outsideClip, 2 * 2u);
    // Scrolled to the end (the viewport shows content 0..300): the far row
    // shows and the top rows are left out.
    rows.scroll->SetOffset(rows.scroll->MaxOffset());
    list = rows.Build(true);
    EXPECT_TRUE(rows.Shows(list, std::size(ClippedRows::kRows) - 1));
    EXPECT_FALSE(rows.Shows(list, 0));
}

TEST(UiDraw, CanvasesDrawBySortOrderAboveTheScene) {
    TestWorld tw;
    Paint(Box(MakeCanvas(tw.world(), "Top", 5), "A", {0, 0}, {10, 10}), kRed);
    Paint(Box(MakeCanvas(tw.world(), "Bottom", -1), "B", {0, 0}, {10, 10}), kBlue);
    const DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Commands()[0].color, kBlue);
    EXPECT_EQ(list.Commands()[1].color, kRed);
}

TEST(UiDraw, ANestedCanvasIsDrawnOnceAsACanvasOfItsOwn) {
    TestWorld tw;
    host::SceneObject* outer = MakeCanvas(tw.world(), "Outer", 2);
    host::SceneObject* inner = tw->CreateObject("Inner", outer);
    inner->AddComponent<host::RectTransform>();
    inner->AddComponent<host::Canvas>()->SetSortOrder(0);
    Paint(Box(inner, "InInner", {0, 0}, {10, 10}), kBlue);
    Paint(Box(outer, "InOuter", {0, 0}, {10, 10}), kRed);
    const DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Commands()[0].color, kBlue);
    EXPECT_EQ(list.Commands()[1].color, kRed);
}

TEST(UiDraw, AScreenSizeOtherThanTheLogicalSizeStillFillsTheLogicalScreen) {
    TestWorld tw;
    host::UiSystem::Of(tw.world()).SetScreenSize({540, 960});
    host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 0);
    auto* rt = Box(canvas, "Full", {0, 0}, {0, 0})->GetComponent<host::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    const DrawList list = Built(tw);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Commands()[0].QuadBounds(), (DrawRect{0, 0, 1080, 1920}));
}

TEST(UiDraw, TheUiDrawsWhicheverOfTheTwoSystemsIsMadeFirst) {
    TestWorld tw;
    DrawList list;
    host::DrawSystem& draw = host::DrawSystem::Of(tw.world());  // before any canvas
    Paint(Box(MakeCanvas(tw.world(), "Canvas", 0), "Box", {0, 0}, {10, 10}), kRed);
    draw.Build(list);
    EXPECT_EQ(list.Size(), 1u);
}

TEST(UiDraw, AWarmFrameAllocatesNothing) {
    TestWorld tw;
    tw->CreateObject("Main Camera")->AddComponent<host::Camera>();  // else the camera is looked for every frame
    host::SceneObject* canvas = MakeCanvas(tw.world(), "Canvas", 0);
    for (int i = 0; i < 10; ++i) Paint(Box(canvas, "Box", {10.f * i, 0}, {10, 10}), kRed);
    host::SceneObject* label = tw->CreateObject("Label", canvas);
    label->AddComponent<host::RectTransform>()->SetSizeDelta({400, 100});
    label->AddComponent<host::Text>()->SetText("Gold 120");
    label->SetLocalScale({1.5f, 1.5f, 1});
    host::DrawSystem& draw = host::DrawSystem::Of(tw.world());
    DrawList list;
    draw.Build(list);
    draw.Build(list);
    host::testing::AllocationCounter count;
    draw.Build(list);
    EXPECT_EQ(count.Allocations(), 0u);
    count.Reset();
    draw.Build(list);
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_EQ(list.Size(), 11u);
}

}  // namespace
