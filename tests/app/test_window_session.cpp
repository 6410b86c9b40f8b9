// The game's start scene in the desktop window under a private X server: a
// real SDL mouse click (pushed onto SDL's queue) on the main page's start
// button starts a level run, and the window shows the HUD. Skipped when no X
// server can be had.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "backend/window.h"
#include "backend/xvfb_display.h"
#include "gameplay/hammer_control.h"
#include "host/io/app.h"
#include "host/ui/ui_graphic.h"
#include "session_fixture.h"

namespace {

testing_display::XvfbDisplay& Display() { return testing_display::XvfbDisplay::Shared(); }

class WindowSessionTest : public session_test::StartSceneSession {
protected:
    void SetUp() override {
        if (!Display().Ready()) GTEST_SKIP() << Display().Why();
        if (Display().Private()) unsetenv("SDL_VIDEODRIVER");
        host::app::Reset();
        app::RunOptions o;
        o.mute = true;
        Start(o);
        backend::WindowOptions options;
        options.software = true;
        options.vsync = false;
        options.stepSeconds = session->StepSeconds();
        try {
            window = std::make_unique<backend::Window>(session->World(), options);
        } catch (const std::exception& e) {
            GTEST_SKIP() << e.what();
        }
        window->SetKeepPixels(true);
        // Let the X server's own events of a new window pass, and the main page open.
        for (int i = 0; i < 10; ++i) {
            SDL_Delay(10);
            window->StepFrames(1);
        }
        ASSERT_FALSE(window->Paused());
    }
    void TearDown() override {
        window.reset();
        host::app::Reset();
        StartSceneSession::TearDown();
    }
    // The middle of the active UI element at `path`, in window coordinates.
    host::Vec2 WindowMiddle(const std::string& path) {
        host::SceneObject* o = session->World().Find(path);
        EXPECT_NE(o, nullptr) << path;
        if (o == nullptr) return {};
        return window->GameToWindow(session_test::ScreenCentre(session->World(), *o).value_or(host::Vec2{}));
    }
    void PushMouse(Uint32 type, host::Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window->Handle());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void PushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.windowID = SDL_GetWindowID(window->Handle());
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Waits out the interstitial a new window's focus events may bring, then
    // clicks the main page's start button.
    void StartLevelRun() {
        for (int i = 0; i < 120 && session->World().Find("SimulatedAds/FullScreen") != nullptr; ++i) {
            window->StepFrames(1);
        }
        ASSERT_EQ(session->World().Find("SimulatedAds/FullScreen"), nullptr);
        const host::Vec2 start = WindowMiddle("MainPagePanel/StartGameBtn");
        PushMouse(SDL_MOUSEBUTTONDOWN, start);
        window->StepFrames(1);
        PushMouse(SDL_MOUSEBUTTONUP, start);
        for (int i = 0; i < 10; ++i) window->StepFrames(1);
        ASSERT_NE(session->World().Find("GamePanel"), nullptr);
    }
    // The window's pixel (output pixels, y down) as read before the last present.
    host::Color PixelAtWindow(host::Vec2 at) const {
        const int px = static_cast<int>(at.x), py = static_cast<int>(at.y);
        const std::size_t i = (static_cast<std::size_t>(py) * window->PixelsWidth() + px) * 4;
        const auto& p = window->Pixels();
        if (i + 3 >= p.size()) return {};
        return host::Color::FromBytes(p[i], p[i + 1], p[i + 2]);
    }

    std::unique_ptr<backend::Window> window;
};

TEST_F(WindowSessionTest, ClickingStartWithRealMouseEventsShowsTheHud) {
    ASSERT_NE(session->World().Find("MainPagePanel"), nullptr);
    ASSERT_EQ(session->World().Find("GamePanel"), nullptr);
    const host::Vec2 start = WindowMiddle("MainPagePanel/StartGameBtn");
    // The X server's focus events of a new window may count as a return to
    // the foreground, which shows an interstitial: wait until it is over.
    for (int i = 0; i < 120 && session->World().Find("SimulatedAds/FullScreen") != nullptr; ++i) window->StepFrames(1);
    ASSERT_EQ(session->World().Find("SimulatedAds/FullScreen"), nullptr);
    PushMouse(SDL_MOUSEBUTTONDOWN, start);
    window->StepFrames(1);
    PushMouse(SDL_MOUSEBUTTONUP, start);
    for (int i = 0; i < 10; ++i) window->StepFrames(1);
    EXPECT_EQ(session->World().Find("MainPagePanel"), nullptr);
    ASSERT_NE(session->World().Find("GamePanel"), nullptr);
    // The screen change fades; its colours are the HUD's once the fade is over.
    host::UiTransitions& fades = host::UiSystem::Of(session->World()).Transitions();
    const host::RectTransform* hud = host::RectTransform::Of(*session->World().Find("GamePanel"));
    for (int i = 0; i < 600 && (fades.Leaving() || hud->GroupAlpha() < 1); ++i) window->StepFrames(1);
    ASSERT_FALSE(fades.Leaving());
    ASSERT_EQ(hud->GroupAlpha(), 1);

    // The HUD's back button is on screen in its colour (the window's output
    // pixels equal window coordinates here: no high-DPI scaling under Xvfb).
    ASSERT_EQ(window->OutputWidth(), window->PixelsWidth());
    host::SceneObject* back = session->World().Find("GamePanel/TopBar/BackBtn");
    ASSERT_NE(back, nullptr);
    const host::Color want = back->GetComponent<host::Image>()->color;
    host::UiSystem::Of(session->World()).Refresh();
    const host::Canvas* canvas = back->GetComponentInParent<host::Canvas>();
    const host::Rect r = host::RectTransform::Of(*back)->CanvasRect();
    // Near the button's bottom-left corner, clear of its label.
    const host::Vec2 corner = window->GameToWindow(canvas->CanvasToScreen(r.min + host::Vec2{12, 12}));
    const host::Color got = PixelAtWindow(corner);
    EXPECT_NEAR(got.r, want.r, 0.03f);
    EXPECT_NEAR(got.g, want.g, 0.03f);
    EXPECT_NEAR(got.b, want.b, 0.03f);
}

// Space presses the hammer's touch area during a level run, through the
// window's pointer path: held, the hammer's long press starts; released, it
// ends. On the main page the key presses nothing.
TEST_F(WindowSessionTest, SpaceHoldsTheTouchAreaDuringALevelRunAndNothingOnTheMainPage) {
    window->SetPressSpotHandler([this] { return session->PressSpot(); });
    ASSERT_NE(session->World().Find("MainPagePanel"), nullptr);
    EXPECT_FALSE(session->PressSpot().has_value());
    const std::uint64_t before = window->GetStats().pointerEvents;
    PushKey(SDL_KEYDOWN, SDLK_SPACE);
    window->StepFrames(1);
    PushKey(SDL_KEYUP, SDLK_SPACE);
    window->StepFrames(1);
    EXPECT_EQ(window->GetStats().pointerEvents, before);
    ASSERT_NE(session->World().Find("MainPagePanel"), nullptr);

    StartLevelRun();
    ASSERT_TRUE(session->PressSpot().has_value());
    gameplay::HammerControl::isLongPress = false;
    PushKey(SDL_KEYDOWN, SDLK_SPACE);
    for (int i = 0; i < 30; ++i) window->StepFrames(1);  // half a second: past the press threshold
    EXPECT_TRUE(window->KeyPressing());
    EXPECT_TRUE(gameplay::HammerControl::isLongPress);
    PushKey(SDL_KEYUP, SDLK_SPACE);
    window->StepFrames(2);
    EXPECT_FALSE(gameplay::HammerControl::isLongPress);
    EXPECT_NE(session->World().Find("GamePanel"), nullptr) << "the key pressed no HUD button";
}

}  // namespace
