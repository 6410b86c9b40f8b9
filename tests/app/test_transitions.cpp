// Screen changes in the real game fade (host/ui/ui_transition.h): once a fade
// is over the game stands exactly where the hard cut (reduced motion) leaves
// it, in its objects and in its picture; the face reports the new screen
// from the first frame of the change; a tap during a fade never reaches the
// panel that is leaving, so nothing is done twice. After a win's payment the
// main page's gold counts up while the real gold is the new one at once.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "framework/event_center.h"
#include "game/face.h"
#include "host/core/world.h"
#include "host/draw/draw_system.h"
#include "host/fx/fx_settings.h"
#include "host/testing/alloc_counter.h"
#include "host/ui/canvas.h"
#include "platform/platform_types.h"
#include "session_fixture.h"
#include "ui/panel/main_page_panel.h"
#include "ui/panel/pop_full_panel.h"
#include "ui/ui_mgr.h"

namespace {

using session_test::FaceSession;

int gameEnters = 0;
void CountGameEnter(const std::string&) { ++gameEnters; }

// Every object's name, active flag, world position, scale and group alpha.
void DescribeObjects(const host::SceneObject& o, std::ostringstream& out) {
    const host::Vec3 p = o.Position(), s = o.LocalScale();
    const host::RectTransform* rt = host::RectTransform::Of(o);
    out << o.Name() << ' ' << o.ActiveSelf() << ' ' << p.x << ',' << p.y << ',' << p.z << ' ' << s.x << ',' << s.y
        << ' ' << (rt != nullptr ? rt->GroupAlpha() : 1) << '\n';
    for (const host::SceneObject* c : o.Children()) DescribeObjects(*c, out);
}

// What the frame drew: every command's kind, key, colour and box.
std::string DescribePicture(const host::DrawList& list) {
    std::ostringstream out;
    for (const host::DrawCommand& c : list.Commands()) {
        const host::DrawRect b = c.QuadBounds();
        out << static_cast<int>(c.kind) << ' ' << c.layer << ' ' << c.order << ' ' << c.color.r << ',' << c.color.g
            << ',' << c.color.b << ',' << c.color.a << ' ' << b.x << ',' << b.y << ',' << b.width << ',' << b.height
            << ' ' << c.count << '\n';
    }
    return out.str();
}

class TransitionTest : public FaceSession {
protected:
    void StartWith(bool instant, const std::string& dataDir) {
        app::RunOptions o;
        o.dataDir = (tmp.path() / dataDir).string();
        session = std::make_unique<app::GameSession>(o);
        ASSERT_TRUE(session->Start());
        // The fades alone: reduced motion also thins the particles, which would differ.
        Fades().SetReducedMotion(instant);
        host::DrawSystem::Of(session->World()).SetBuildEveryFrame(true);
    }
    host::UiTransitions& Fades() { return host::UiSystem::Of(session->World()).Transitions(); }
    std::string State() {
        std::ostringstream out;
        for (const host::SceneObject* root : session->World().Roots()) DescribeObjects(*root, out);
        return out.str() + "--- picture\n" + DescribePicture(host::DrawSystem::Of(session->World()).List());
    }
    // The win popup as a won run opens it (the last cup's judgement).
    void Win() {
        My::UI::UIMgr::Instance().OpenUI("PopFullPanel", My::UI::kNoArg, My::UI::UILayer::Layer3);
        My::UI::UIMgr::Instance().CloseUI("GamePanel", true);
    }
};

TEST_F(TransitionTest, OnceAFadeIsOverTheGameAndItsPictureAreWhereTheCutLeavesThem) {
    struct Seen {
        std::string midStart, afterStart, afterWin, afterBack;
        bool fadingMidStart = false;
    };
    auto run = [&](bool reduced, const std::string& dir) {
        Seen seen;
        StartWith(reduced, dir);
        EXPECT_TRUE(StepUntil(game::Screen::MainPage));
        session->Step();
        TapAt(view.start.at);
        session->Step();
        seen.fadingMidStart = Fades().Leaving();
        seen.midStart = State();
        for (int i = 0; i < 30; ++i) session->Step();  // past the 0.22 s fade
        seen.afterStart = State();
        Win();
        for (int i = 0; i < 30; ++i) session->Step();
        seen.afterWin = State();
        session->Face().Read(view);
        EXPECT_EQ(view.screen, game::Screen::Won);
        TapAt(view.collect.at);
        for (int i = 0; i < 30; ++i) session->Step();
        seen.afterBack = State();
        EXPECT_FALSE(Fades().Leaving());
        session.reset();
        return seen;
    };
    const Seen cut = run(true, "cut");
    const Seen faded = run(false, "faded");
    EXPECT_FALSE(cut.fadingMidStart);
    EXPECT_TRUE(faded.fadingMidStart);
    EXPECT_NE(cut.midStart, faded.midStart) << "mid-fade the picture differs";
    EXPECT_EQ(cut.afterStart, faded.afterStart);
    EXPECT_EQ(cut.afterWin, faded.afterWin);
    EXPECT_EQ(cut.afterBack, faded.afterBack);
}

TEST_F(TransitionTest, TheFaceReportsTheNewScreenFromTheChangeOnAndTheLeavingPanelHasNoSpot) {
    StartWith(false, "data");
    host::fx_settings::SetWorldReducedMotion(session->World(), true);
    EXPECT_TRUE(Fades().ReducedMotion()) << "the motion setting reaches the fades";
    host::fx_settings::SetWorldReducedMotion(session->World(), false);
    ASSERT_TRUE(StepUntil(game::Screen::MainPage));
    session->Step();
    TapAt(view.start.at);
    session->Face().Read(view);
    ASSERT_TRUE(Fades().Leaving()) << "still fading";
    EXPECT_EQ(view.screen, game::Screen::Run);
    EXPECT_FALSE(view.start.ok);
    EXPECT_TRUE(view.back.ok) << "the entering HUD takes input as it fades in";
}

// Taps during the fades: a second tap on the start button's spot, and a
// second tap on the win popup's collect button, land on what has come in,
// never on the panel that left: one level start, one payment, one level on.
TEST_F(TransitionTest, ATapDuringAFadeNeverReachesTheLeavingPanel) {
    StartWith(false, "data");
    ASSERT_TRUE(StepUntil(game::Screen::MainPage));
    session->Step();
    gameEnters = 0;
    const auto listener = fw::CallBack<std::string>::Bind<&CountGameEnter>();
    fw::EventCenter::AddListener(fw::EventCode::GameEnter, listener);
    const host::Vec2 start = view.start.at;
    TapAt(start);
    ASSERT_TRUE(Fades().Leaving());
    TapAt(start);
    EXPECT_TRUE(Fades().Leaving()) << "the second tap came during the fade";
    for (int i = 0; i < 30; ++i) session->Step();
    fw::EventCenter::RemoveListener(fw::EventCode::GameEnter, listener);
    EXPECT_EQ(gameEnters, 1);

    Win();
    ASSERT_TRUE(StepUntil(game::Screen::Won));
    for (int i = 0; i < 30; ++i) session->Step();
    session->Face().Read(view);
    const auto* popup =
        dynamic_cast<const My::UI::Panel::PopFullPanel*>(My::UI::UIMgr::Instance().GetPanel("PopFullPanel"));
    ASSERT_NE(popup, nullptr);
    const data::DataCenter& dc = data::DataCenter::Instance();
    const std::int64_t gold = dc.Gold + popup->Winnings();
    const std::int32_t shown = dc.ShowId + 1;
    const host::Vec2 collect = view.collect.at;
    TapAt(collect);
    ASSERT_TRUE(Fades().Leaving());
    session->Face().Read(view);
    EXPECT_EQ(view.screen, game::Screen::MainPage);
    EXPECT_EQ(view.gold, gold) << "the real gold changes at once";
    TapAt(collect);
    EXPECT_TRUE(Fades().Leaving()) << "the second tap came during the fade";
    for (int i = 0; i < 60; ++i) session->Step();
    EXPECT_EQ(dc.Gold, gold);
    EXPECT_EQ(dc.ShowId, shown);
}

// The win's payment: the real gold is the new amount from the tap on, the
// counter shows the old amount, runs between the two, and ends on the real
// gold (moved on by a reward that lands during the count); its warm frames
// allocate nothing.
TEST_F(TransitionTest, AfterAWinTheGoldCounterCountsUpToTheRealGoldWithoutAllocating) {
    StartWith(false, "data");
    ASSERT_TRUE(StepUntil(game::Screen::MainPage));
    session->Step();
    TapAt(view.start.at);
    for (int i = 0; i < 30; ++i) session->Step();
    Win();
    ASSERT_TRUE(StepUntil(game::Screen::Won));
    for (int i = 0; i < 30; ++i) session->Step();
    session->Face().Read(view);
    const std::int64_t before = view.gold;
    const auto* popup =
        dynamic_cast<const My::UI::Panel::PopFullPanel*>(My::UI::UIMgr::Instance().GetPanel("PopFullPanel"));
    ASSERT_NE(popup, nullptr);
    const std::int64_t after = before + popup->Winnings();
    ASSERT_GT(after - before, 100) << "a payment large enough to see counted";

    session->Face().Pointer({host::PointerPhase::Down, view.collect.at, 0});
    session->Step();
    session->Face().Pointer({host::PointerPhase::Up, view.collect.at, 0});
    session->Step();
    session->Face().Read(view);
    ASSERT_EQ(view.screen, game::Screen::MainPage);
    EXPECT_EQ(view.gold, after) << "the real gold at once";
    EXPECT_EQ(data::DataCenter::Instance().Gold, after);
    EXPECT_LT(view.shownGold, after);
    EXPECT_GE(view.shownGold, before);

    auto* page = dynamic_cast<My::UI::Panel::MainPagePanel*>(My::UI::UIMgr::Instance().GetPanel("MainPagePanel"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->CountingGold());
    for (int i = 0; i < 10; ++i) session->Step();
    session->Face().ReadBrief(view);  // the brief read's own buffers
    std::int64_t last = -1;
    bool between = false;
    {
        host::testing::AllocationCounter count;
        for (int i = 0; i < 20; ++i) {
            session->Step();
            session->Face().ReadBrief(view);
        }
        EXPECT_EQ(count.Allocations(), 0u) << "warm frames of the count-up";
    }
    session->Face().Read(view);
    between = view.shownGold > before && view.shownGold < after;
    last = view.shownGold;
    EXPECT_TRUE(between) << last;

    // A reward during the count: the count ends on the gold as it is then.
    My::UI::Panel::MainPagePanel::OnVideoResult(0, platform::CallBackStatus::CALL_SUCCESS);
    EXPECT_TRUE(page->CountingGold());
    for (int i = 0; i < 60 && page->CountingGold(); ++i) session->Step();
    EXPECT_FALSE(page->CountingGold());
    session->Face().Read(view);
    EXPECT_EQ(view.shownGold, after + My::UI::Panel::MainPagePanel::kVideoReward);
    EXPECT_EQ(view.shownGold, view.gold);
}

}  // namespace
