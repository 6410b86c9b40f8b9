// The shipped HUD and popup templates laid out on portrait phone screens:
// every widget the panels use is found, buttons are large and on screen,
// popup buttons sit in the lower half (thumb reach), the HUD's gold, level
// and gear at the top, and the texts fit their boxes.
#include <string>
#include <vector>

#include "framework/sys_convert.h"
#include "host/io/app.h"
#include "host/ui/button.h"
#include "ui/panel/game_panel.h"
#include "ui/panel/pop_full_panel.h"
#include "ui/panel/pop_un_full_panel.h"
#include "ui/panel_fixture.h"

namespace {

using My::UI::UILayer;
using My::UI::Panel::GamePanel;
using paneltest::PanelTest;

// One phone to lay out on. The name becomes the suffix of the generated test's name, so it holds
// letters and digits only and differs from case to case; pixels is the screen's real size, not
// canvas units.
struct Screen {
    const char* name;
    host::Vec2 pixels;
};

class PanelLayout : public PanelTest, public ::testing::WithParamInterface<Screen> {
protected:
    // The size is in place before the test body starts a run, so panels opened there are laid out
    // and measured for this phone.
    void SetUp() override {
        Build();
        host::UiSystem::Of(tw.world()).SetScreenSize(GetParam().pixels);
    }
    // The element's rect in screen pixels.
    host::Rect ScreenRect(const host::SceneObject& o) {
        // Layout is brought up to date first, so a caller can show a widget and measure it at once
        // without stepping a frame.
        host::UiSystem::Of(tw.world()).Refresh();
        const host::Canvas* canvas = ui().UIRoot()->GetComponent<host::Canvas>();
        const host::Rect r = host::RectTransform::Of(o)->CanvasRect();
        // Both corners go through the canvas, which turns canvas units into pixels. Y grows
        // upwards: min is the bottom left corner, max the top right.
        return {canvas->CanvasToScreen(r.min), canvas->CanvasToScreen(r.max)};
    }
    // The inverse of the canvas scale: at a scale factor of 0.5 a button 60 pixels tall measures
    // 120 units. Sizes are judged in units so that one limit serves every resolution.
    float UnitsPerPixel() { return 1.0f / ui().UIRoot()->GetComponent<host::Canvas>()->ScaleFactor(); }
    // The panel must already be open on Layer3, since the result of Find is dereferenced
    // unchecked. Hidden buttons are returned too.
    std::vector<host::Button*> Buttons(const char* panel) {
        std::vector<host::Button*> out;
        Collect(*Find(std::string("Canvas/Layer3/") + panel), out);
        return out;
    }
    // Sizes are checked in canvas units, positions in pixels. With low set, a button's top edge
    // must stay in the bottom half: at most 960 on a screen 1920 tall. A wrong button count ends
    // this helper only, and the calling test carries on.
    void ExpectButtonsLargeOnScreenAndLow(const char* panel, bool low) {
        const std::vector<host::Button*> buttons = Buttons(panel);
        ASSERT_EQ(buttons.size(), 2u) << panel;
        const host::Vec2 screen = GetParam().pixels;
        for (host::Button* b : buttons) {
            const host::Rect r = ScreenRect(b->Object());
            const host::Vec2 size = r.Size() * UnitsPerPixel();
            EXPECT_GE(size.y, 120.0f) << b->Object().Name();
            EXPECT_GE(size.x, 180.0f) << b->Object().Name();
            EXPECT_GE(r.min.x, 0.0f);
            EXPECT_GE(r.min.y, 0.0f);
            EXPECT_LE(r.max.x, screen.x);
            EXPECT_LE(r.max.y, screen.y);
            if (low) {
                EXPECT_LE(r.max.y, screen.y * 0.5f) << b->Object().Name() << " is out of thumb reach";
            }
        }
    }
    // Every text of the panel fits its box with the given texts put in.
    void ExpectTextsFit(const char* panel) {
        std::vector<host::Text*> texts;
        CollectTexts(*Find(std::string("Canvas/Layer3/") + panel), texts);
        ASSERT_FALSE(texts.empty());
        // The checks below are upper limits, so texts that measure zero would pass them all. The
        // first text in the tree must therefore measure something, which also means it cannot be
        // empty.
        ASSERT_GT(texts[0]->PreferredSize().x, 0.0f) << "no font: the texts measure nothing";
        host::UiSystem::Of(tw.world()).Refresh();
        for (host::Text* t : texts) {
            const host::Vec2 box = host::RectTransform::Of(t->Object())->Size();
            // A wrapping text breaks its lines at the box's width, so only the height it then
            // needs can overflow; an unwrapped one can overflow either way.
            if (t->Wrap()) {
                EXPECT_LE(t->PreferredHeight(box.x), box.y) << t->GetText();
            } else {
                EXPECT_LE(t->PreferredSize().x, box.x) << t->GetText();
                EXPECT_LE(t->PreferredSize().y, box.y) << t->GetText();
            }
        }
    }

private:
    // Depth first, a parent before its children and siblings in order, with no look at the active
    // flag. The HUD test relies on both: it expects the back button at index 0 and the hidden
    // notice's at index 1.
    static void Collect(host::SceneObject& o, std::vector<host::Button*>& out) {
        if (host::Button* b = o.GetComponent<host::Button>()) out.push_back(b);
        for (host::SceneObject* c : o.Children()) Collect(*c, out);
    }
    static void CollectTexts(host::SceneObject& o, std::vector<host::Text*>& out) {
        if (host::Text* t = o.GetComponent<host::Text>()) out.push_back(t);
        for (host::SceneObject* c : o.Children()) CollectTexts(*c, out);
    }
};

TEST_P(PanelLayout, TheHudShowsGoldLevelAndGearAtTheTopAndItsBackButtonIsLargeAndOnScreen) {
    StartRun();
    tw.Step();
    auto* hud = dynamic_cast<GamePanel*>(ui().GetPanel("GamePanel"));
    ASSERT_NE(hud, nullptr);
    // Pointers are compared, not names, so each field must be bound to the very widget at this
    // path.
    EXPECT_EQ(&hud->BackBtn->Object(), Find("Canvas/Layer3/GamePanel/TopBar/BackBtn"));
    EXPECT_EQ(&hud->GoldTex->Object(), Find("Canvas/Layer3/GamePanel/TopBar/GoldBox/GoldTex"));
    EXPECT_EQ(&hud->LevelTex->Object(), Find("Canvas/Layer3/GamePanel/TopBar/LevelBox/LevelTex"));
    // The bottom edge of each widget has to lie in the top fifth: at 1536 or above on a screen
    // 1920 tall.
    const float top = GetParam().pixels.y * 0.8f;
    for (host::SceneObject* o : {&hud->GoldTex->Object(), &hud->LevelTex->Object(), &hud->GearImg->Object()}) {
        EXPECT_GE(ScreenRect(*o).min.y, top) << o->Name() << " is not at the top";
    }
    EXPECT_GE(hud->GoldTex->FontSize(), 60.0f);
    EXPECT_GE(hud->LevelTex->FontSize(), 60.0f);
    // The back button and the dead-end notice's, which waits hidden.
    const std::vector<host::Button*> buttons = Buttons("GamePanel");
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0], hud->BackBtn.get());
    EXPECT_EQ(buttons[1], hud->DeadEndBtn.get());
    EXPECT_FALSE(buttons[1]->Object().ActiveInHierarchy());
    // Shown before the loop, so that the notice's button is measured as the player would meet it.
    hud->ShowRunCannotBeWon();
    EXPECT_TRUE(buttons[1]->Object().ActiveInHierarchy());
    const host::Vec2 screen = GetParam().pixels;
    for (host::Button* b : buttons) {
        const host::Rect r = ScreenRect(b->Object());
        EXPECT_GE(r.Size().y * UnitsPerPixel(), 120.0f) << b->Object().Name();
        EXPECT_GE(r.min.x, 0.0f) << b->Object().Name();
        EXPECT_LE(r.max.x, screen.x) << b->Object().Name();
        EXPECT_LE(r.max.y, screen.y) << b->Object().Name();
    }
    hud->GoldTex->SetText(fw::SysConvert::NumToStr(999999));  // "1000k", the widest amount
    hud->LevelTex->SetText("99999");
    ExpectTextsFit("GamePanel");
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_P(PanelLayout, TheWinPopupHasLargeButtonsInThumbReachAndItsTextsFit) {
    StartRun();
    tw.Step();
    Win();
    tw.Advance(0.3);  // past the popup's entrance: its box as the cut leaves it
    ExpectButtonsLargeOnScreenAndLow("PopFullPanel", true);
    // The widest texts go in after the popup's first frame, which writes the real winnings into
    // these fields and would overwrite them.
    Find("Canvas/Layer3/PopFullPanel/BgImage/GoldRow/GoldTex")->GetComponent<host::Text>()->SetText("1000k");
    Find("Canvas/Layer3/PopFullPanel/BgImage/FruitRow/BonEarTex")->GetComponent<host::Text>()->SetText("99 X 9999");
    ExpectTextsFit("PopFullPanel");
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_P(PanelLayout, TheLossPopupHasLargeButtonsInThumbReachAndItsTextsFit) {
    StartRun();
    tw.Step();
    Lose();
    tw.Advance(0.3);  // past the popup's entrance: its box as the cut leaves it
    ExpectButtonsLargeOnScreenAndLow("PopUnFullPanel", true);
    ExpectTextsFit("PopUnFullPanel");
}

// The version is set before the loss creates the popup, because the card is raised then. Raised
// buttons may pass the middle of the screen, so thumb reach is not asked of them, only size and
// staying on screen.
TEST_P(PanelLayout, TheRaisedLossCardOfTheOldVersionsStaysOnScreen) {
    host::app::SetVersion("1.0.0");
    StartRun();
    tw.Step();
    Lose();
    tw.Advance(0.3);  // past the popup's entrance: its box as the cut leaves it
    const host::Rect card = ScreenRect(*Find("Canvas/Layer3/PopUnFullPanel/BgImage"));
    EXPECT_LE(card.max.y, GetParam().pixels.y);
    ExpectButtonsLargeOnScreenAndLow("PopUnFullPanel", false);
}

// Three of the phones share the 9:16 shape and differ only in resolution, which tests the scaling;
// 1080x2400 is 9:20 and tests the anchoring on a taller shape.
INSTANTIATE_TEST_SUITE_P(Phones, PanelLayout,
                         ::testing::Values(Screen{"Reference1080x1920", {1080, 1920}},
                                           Screen{"Tall1080x2400", {1080, 2400}}, Screen{"Small720x1280", {720, 1280}},
                                           Screen{"Wide1440x2560", {1440, 2560}}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
