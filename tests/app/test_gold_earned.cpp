// Where a win's payment shows on the main page: the rising "+N" beside the
// gold counter stays clear of the top bar's title picture, the settings
// button, the counter's digits and the level line over its whole life, on a
// 9:16 screen and on tall phones (with a notch's inset too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "host/draw/draw_list.h"
#include "host/draw/draw_system.h"
#include "host/draw/screen_fit.h"
#include "host/draw/texture.h"
#include "host/fx/particles.h"
#include "host/ui/canvas.h"
#include "session_fixture.h"
#include "ui/panel/panel_widgets.h"
#include "ui/panel/pop_full_panel.h"
#include "ui/panel/screen_place.h"
#include "ui/ui_mgr.h"

namespace {

using session_test::FaceSession;

// Plays one win per screen shape in a real session, then checks the frames after the payment from
// the draw list rather than from widget state. TextBounds and TitleInBar turn draw commands into
// rectangles in logical pixels, with y growing downwards, the same space the panel rectangles are
// in, so they can be overlapped directly. The order matters: screen size and safe area first, then
// the run, the popup, the gold and bonus, and only then the tap on collect, after which each
// stepped frame is measured.
std::string Describe(const host::DrawRect& r) {
    std::ostringstream out;
    out << '{' << r.x << ", " << r.y << ", " << r.width << ", " << r.height << '}';
    return out.str();
}

// The box a text command's glyphs take: pen to advance, ascent to descent.
host::DrawRect TextBounds(const host::DrawList& list, const host::DrawCommand& c) {
    // The far-out start values give way to the first glyph. With no glyphs they would survive as a
    // width of -2e9, so an empty command returns an empty box instead.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (std::uint32_t i = c.first; i < c.first + c.count; ++i) {
        const host::DrawGlyph& g = list.Glyphs()[i];
        left = std::min(left, g.x);
        right = std::max(right, g.x + g.advance);
        // The absolute values make the box come out the same whether the font's ascent and descent
        // are stored with a plus or a minus sign.
        top = std::min(top, g.y - std::fabs(c.ascent));
        bottom = std::max(bottom, g.y + std::fabs(c.descent));
    }
    return c.count == 0 ? host::DrawRect{} : host::DrawRect{left, top, right - left, bottom - top};
}

// The title drawn inside the top bar's picture: the bounding box of the
// pixels (below the light top edge and above the shadow line) that differ
// from the bar's colour in the row's first column, mapped onto the bar as
// drawn.
std::optional<host::DrawRect> TitleInBar(const host::DrawList& list) {
    // Only the first sprite using this texture is measured. Empty means that no such sprite was
    // drawn or that no pixel in it stood out; the caller fails on both.
    for (const host::DrawCommand& c : list.Commands()) {
        if (c.kind != host::DrawKind::Sprite || !c.texture || c.texture->path != "Textures/TitleBar") continue;
        const host::Texture& t = *c.texture;
        const std::vector<std::uint8_t> px = host::DecodePixels(t);
        int x0 = t.width, x1 = -1, y0 = t.height, y1 = -1;
        // A twentieth of the height is skipped at either end: in a texture 100 rows high, rows 5
        // to 94 are scanned.
        for (int y = t.height / 20; y < t.height - t.height / 20; ++y) {
            const std::uint8_t* row = px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) * 4;
            for (int x = 0; x < t.width; ++x) {
                int diff = 0;
                // Each row is compared with its own first pixel, so a bar shaded from top to
                // bottom does not count as title. The largest difference of the three colour
                // channels decides, and alpha is ignored: channels off by 3, 30 and 10 give 30,
                // which is above 24 and counts.
                for (int k = 0; k < 3; ++k) diff = std::max(diff, std::abs(int(row[x * 4 + k]) - int(row[k])));
                if (diff <= 24) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
        if (x1 < 0) return std::nullopt;
        const host::DrawRect bar = c.QuadBounds();
        const float kx = bar.width / static_cast<float>(t.width), ky = bar.height / static_cast<float>(t.height);
        // The far pixel belongs to the box, hence the + 1: columns 10 to 19 are 10 texels, and on
        // a bar drawn at twice the texture's width they cover 20 logical pixels, starting 20 from
        // its left edge.
        return host::DrawRect{bar.x + static_cast<float>(x0) * kx, bar.y + static_cast<float>(y0) * ky,
                              static_cast<float>(x1 - x0 + 1) * kx, static_cast<float>(y1 - y0 + 1) * ky};
    }
    return std::nullopt;
}

// One screen shape and payment. A zero gold or bonus is never written to the game, so those cases
// keep what the level produced.
struct Case {
    const char* name;
    host::Vec2 pixels;   // the phone's screen
    float notch = 0;     // top inset, logical pixels
    std::int64_t gold;   // before the payment (0: as the first level leaves it)
    std::int32_t bonus;  // the popup's fixed bonus (0: as the level has it)
};

// FaceSession already brings in the googletest base class, so only the parameter interface is
// added; TestWithParam would bring in a second one.
class GoldEarnedTest : public FaceSession, public ::testing::WithParamInterface<Case> {};

TEST_P(GoldEarnedTest, TheRisingAmountKeepsClearOfTheTitleButtonsAndDigits) {
    const Case& c = GetParam();
    app::RunOptions o;
    o.dataDir = (tmp.path() / "data").string();
    session = std::make_unique<app::GameSession>(o);
    ASSERT_TRUE(session->Start());
    host::World& world = session->World();
    host::DrawSystem& draw = host::DrawSystem::Of(world);
    // The draw list and the UI must get the same logical size, or the glyph boxes and the panel
    // rectangles compared below would be in different coordinates.
    const host::Vec2 logical = host::FitLogicalScreen(c.pixels);
    draw.List().SetLogicalSize(logical);
    // The measuring loop reads the list straight after Step and never calls Build itself, so it
    // depends on this to see the current frame.
    draw.SetBuildEveryFrame(true);
    host::UiSystem::Of(world).SetScreenSize(logical);
    host::UiSystem::Of(world).SetSafeArea({0, 0, 0, c.notch});

    ASSERT_TRUE(StepUntil(game::Screen::MainPage));
    session->Step();
    TapAt(view.start.at);
    for (int i = 0; i < 30; ++i) session->Step();
    // Opens the win popup directly instead of playing the level to its end, so the outcome does
    // not hang on how the run goes.
    My::UI::UIMgr::Instance().OpenUI("PopFullPanel", My::UI::kNoArg, My::UI::UILayer::Layer3);
    My::UI::UIMgr::Instance().CloseUI("GamePanel", true);
    ASSERT_TRUE(StepUntil(game::Screen::Won));
    for (int i = 0; i < 30; ++i) session->Step();
    auto* popup = dynamic_cast<My::UI::Panel::PopFullPanel*>(My::UI::UIMgr::Instance().GetPanel("PopFullPanel"));
    ASSERT_NE(popup, nullptr);
    // Both values must be in place before the tap on collect, which sets off the payment being
    // measured.
    if (c.gold > 0) data::DataCenter::Instance().Gold = c.gold;
    if (c.bonus > 0) popup->fixedBonus = c.bonus;
    // Stepping the session does not refresh the view, so it is read again to get the collect
    // button's place after the 30 frames.
    session->Face().Read(view);
    TapAt(view.collect.at);

    My::UI::BaseUI* page = My::UI::UIMgr::Instance().GetPanel("MainPagePanel");
    ASSERT_NE(page, nullptr);
    host::SceneObject* counter = My::UI::Panel::FindDescendant(page->Object(), "GoldTex");
    host::SceneObject* level = My::UI::Panel::FindDescendant(page->Object(), "LevelTex");
    host::SceneObject* settings = My::UI::Panel::FindDescendant(page->Object(), "SetBtn");
    ASSERT_TRUE(counter && level && settings);
    // Measured once and used for all frames. The settings rectangle is an obstacle itself; the
    // other two only help to tell which text is which.
    const auto settingsRect = My::UI::Panel::LogicalRectOf(world, *settings);
    const auto counterRect = My::UI::Panel::LogicalRectOf(world, *counter);
    const auto levelRect = My::UI::Panel::LogicalRectOf(world, *level);
    ASSERT_TRUE(settingsRect && counterRect && levelRect);
    EXPECT_GE(counterRect->y, c.notch) << "the bar sits below the notch";

    int seen = 0;
    for (int frame = 0; frame < 120; ++frame) {
        session->Step();
        const host::DrawList& list = draw.List();
        const std::optional<host::DrawRect> title = TitleInBar(list);
        ASSERT_TRUE(title) << "the top bar and its title are drawn";
        std::vector<host::DrawRect> words, digits, levelLine;
        for (const host::DrawCommand& cmd : list.Commands()) {
            if (cmd.kind != host::DrawKind::Text || cmd.layer != host::DrawList::kOverlayLayer) continue;
            const host::DrawRect b = TextBounds(list, cmd);
            const float mx = b.x + b.width * 0.5f, my = b.y + b.height * 0.5f;
            const auto inside = [&](const host::DrawRect& r) {
                return mx >= r.x && mx <= r.Right() && my >= r.y && my <= r.Bottom();
            };
            // The draw order is tested before the position. A "+N" whose middle strayed into the
            // counter would otherwise be filed as digits and never be checked against them.
            if (cmd.order == host::ParticleSystem::kScreenOrder + 1) {
                words.push_back(b);
            } else if (inside(*counterRect)) {
                digits.push_back(b);
            } else if (inside(*levelRect)) {
                levelLine.push_back(b);
            }
        }
        // Frames without the amount have nothing to compare; they are left out of the count, which
        // the last check uses so that a "+N" that never appears cannot pass.
        if (words.empty()) continue;
        ++seen;
        ASSERT_FALSE(digits.empty()) << "frame " << frame << ": the counter is drawn";
        for (const host::DrawRect& w : words) {
            const std::string at = "frame " + std::to_string(frame) + ", \"+N\" at " + Describe(w);
            EXPECT_FALSE(w.Overlaps(*title)) << at << ", title " << Describe(*title);
            EXPECT_FALSE(w.Overlaps(*settingsRect)) << at << ", settings " << Describe(*settingsRect);
            for (const host::DrawRect& d : digits) EXPECT_FALSE(w.Overlaps(d)) << at << ", digits " << Describe(d);
            for (const host::DrawRect& d : levelLine) EXPECT_FALSE(w.Overlaps(d)) << at << ", level " << Describe(d);
            EXPECT_GE(w.x, 0.f) << at;
            EXPECT_GE(w.y, 0.f) << at;
            EXPECT_LE(w.Right(), logical.x) << at;
        }
    }
    EXPECT_GT(seen, 30) << "the \"+N\" shows for at least half a second";
}

// The first five cases vary only the screen and inset. The last one puts six digits in the counter
// and a five-digit bonus on a narrow phone, where room is tightest. The names hold letters and
// digits only, as googletest requires of test names.
INSTANTIATE_TEST_SUITE_P(Screens, GoldEarnedTest,
                         ::testing::Values(Case{"Phone9x16", {1080, 1920}, 0, 0, 0},
                                           Case{"Phone390x844", {390, 844}, 0, 0, 0},
                                           Case{"Phone390x900", {390, 900}, 0, 0, 0},
                                           Case{"Phone9x21", {1080, 2520}, 0, 0, 0},
                                           Case{"NotchedPhone390x844", {390, 844}, 130, 0, 0},
                                           Case{"RichPlayerBigWin", {390, 844}, 0, 123456, 12000}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
