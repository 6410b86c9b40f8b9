// Text elements: sizes from the font file, wrapping in the element's rect,
// alignment, the cached layout, settings.
#include <gtest/gtest.h>

#include "host/core/error.h"
#include "host/draw/font.h"
#include "host/ui/ui_text.h"
#include "host/ui_fixture.h"

using host::Font;
using host::SceneObject;
using host::Text;
using host::Vec2;
using host::testing::TestWorld;

namespace {

// The text sits in a 300 x 100 rect with its pivot at the bottom-left corner, so the rect runs
// from 0 to 300 and 0 to 100 in its own coordinates; the expected numbers below rest on that.
class TextTest : public ::testing::Test {
protected:
    TextTest() {
        SceneObject* canvas = ui_fixture::MakeCanvas(tw.world(), "Canvas", 0);
        obj = tw->CreateObject("GoldTex", canvas);
        auto* rt = obj->AddComponent<host::RectTransform>();
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({300, 100});
        text = obj->AddComponent<Text>();
        // The tests set no font on the text, so this one serves as the reference for its measured
        // size.
        font = Font::Default();
    }
    TestWorld tw;
    SceneObject* obj;
    Text* text;
    std::shared_ptr<const Font> font;
};

TEST_F(TextTest, ThePreferredSizeIsTheFontsMeasure) {
    ASSERT_NE(font, nullptr);
    text->SetText("Gold 1.2k\n进入游戏");
    text->SetFontSize(48);
    EXPECT_EQ(text->PreferredSize(), font->MeasureText("Gold 1.2k\n进入游戏", 48));
    // Equality alone would also hold if both measured nothing.
    EXPECT_GT(text->PreferredSize().x, 0);
}

TEST_F(TextTest, WrappingBreaksLinesAtTheRectsWidth) {
    text->SetText("one two three four five six seven");
    text->SetWrap(true);
    tw.Step();
    const auto& lay = text->Layout();
    EXPECT_GT(lay.lines.size(), 1u);
    for (const auto& line : lay.lines) EXPECT_LE(line.width, 300);
    // Asking for the height at the rect's own width must give the same breaks as the layout.
    EXPECT_FLOAT_EQ(text->PreferredHeight(300), lay.height);
}

TEST_F(TextTest, TheLayoutFollowsAChangedText) {
    text->SetText("1");
    // Copied out before the change. No step follows, so the next Layout() call must already
    // reflect the new text.
    const float one = text->Layout().width;
    text->SetText("1000");
    EXPECT_GT(text->Layout().width, one);
}

TEST_F(TextTest, CentredLinesAreCentredInTheRect) {
    text->SetText("999");
    text->SetAlignment(host::TextAlign::Center);
    tw.Step();
    const auto& line = text->Layout().lines.at(0);
    EXPECT_NEAR(line.x + line.width * 0.5f, 150, 0.01);
}

TEST_F(TextTest, AMiddleAlignedBlockIsCentredVertically) {
    text->SetText("1");
    text->SetVerticalAlignment(host::VerticalAlign::Middle);
    tw.Step();
    const float h = text->Layout().height;
    // y grows upwards, so the top lies half the block's height above the middle: a block 40 high
    // runs from 70 down to 30.
    EXPECT_FLOAT_EQ(text->BlockTopLeft().y, 50 + h * 0.5f);  // the rect spans 0 to 100 above the pivot
}

TEST_F(TextTest, MalformedUtf8StillLaysOut) {
    // The length is given as 7: five valid characters, space included, and two bad bytes, each of
    // which must get a glyph of its own.
    text->SetText(std::string("Gold \xff\xfe", 7));
    EXPECT_EQ(text->Layout().glyphs.size(), 7u);
}

TEST(TextSettings, ATemplateSetsTextSizeAlignmentAndWrap) {
    TestWorld tw;
    SceneObject* o = tw.Instantiate(R"({"name": "LevelTex", "components": [{"type": "RectTransform"},
        {"type": "Text", "settings": {"text": "关卡 3", "fontSize": 40, "alignment": "right",
         "verticalAlignment": "bottom", "wrap": true, "color": [1, 0.8, 0], "raycastTarget": true}}]})");
    auto* t = o->GetComponent<Text>();
    EXPECT_EQ(t->GetText(), "关卡 3");
    EXPECT_FLOAT_EQ(t->FontSize(), 40);
    EXPECT_EQ(t->Alignment(), host::TextAlign::Right);
    EXPECT_EQ(t->VerticalAlignment(), host::VerticalAlign::Bottom);
    EXPECT_TRUE(t->Wrap());
    EXPECT_TRUE(t->raycastTarget);
    // Three numbers in the template make an opaque colour: alpha defaults to 1.
    EXPECT_EQ(t->color, (host::Color{1, 0.8f, 0, 1}));
    EXPECT_EQ(t->Shadow().a, 0.f) << "no shadow unless asked for";
}

TEST(TextSettings, AShadowIsAColourAndAnythingElseIsRefused) {
    TestWorld tw;
    SceneObject* o = tw.Instantiate(R"({"name": "Note", "components": [{"type": "RectTransform"},
        {"type": "Text", "settings": {"text": "x", "shadow": [0.1, 0.2, 0.3, 0.5]}}]})");
    EXPECT_EQ(o->GetComponent<Text>()->Shadow(), (host::Color{0.1f, 0.2f, 0.3f, 0.5f}));
    // A colour name is not accepted, and the error must leave Instantiate as a GameError.
    EXPECT_THROW(tw.Instantiate(R"({"name": "Bad", "components": [{"type": "RectTransform"},
        {"type": "Text", "settings": {"text": "x", "shadow": "black"}}]})"),
                 host::GameError);
}

}  // namespace
