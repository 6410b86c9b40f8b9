// The window front end under a private X server: real SDL events pushed onto
// SDL's queue (never SDL's polled state) reach the world as the primary
// pointer, the frame's pixels are read before present, focus loss pauses the
// app, Escape calls the program's hook. Skipped when no X server can be had.
#include "backend/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backend/xvfb_display.h"
#include "host/draw/camera.h"
#include "host/io/app.h"
#include "host/testing/test_world.h"
#include "host/ui/button.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_graphic.h"

using host::Vec2;
using host::testing::TestWorld;

namespace {

testing_display::XvfbDisplay& Display() { return testing_display::XvfbDisplay::Shared(); }

// Records the app pause notifications it gets.
class PauseProbe : public host::Component {
public:
    std::vector<bool> seen;

protected:
    void OnAppPause(bool paused) override { seen.push_back(paused); }
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Display().Ready()) GTEST_SKIP() << Display().Why();
        if (Display().Private()) unsetenv("SDL_VIDEODRIVER");
        host::app::Reset();
        // A camera with a blue background, a canvas with a red button in its lower left quarter.
        auto* cam = tw->CreateObject("Main Camera")->AddComponent<host::Camera>();
        cam->backgroundColor = host::Vec3{0, 0, 1};
        host::SceneObject* canvas = tw->CreateObject("Canvas");
        canvas->AddComponent<host::RectTransform>();
        canvas->AddComponent<host::Canvas>();
        host::SceneObject* btn = tw->CreateObject("Button", canvas);
        auto* rt = btn->AddComponent<host::RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({400, 400});
        rt->SetAnchoredPosition({100, 100});
        btn->AddComponent<host::Image>()->color = host::Color{1, 0, 0, 1};
        button = btn->AddComponent<host::Button>();
        button->onClick.Add([this] { ++clicks; });
        probe = canvas->AddComponent<PauseProbe>();

        backend::WindowOptions options;
        options.software = true;
        options.vsync = false;
        try {
            window = std::make_unique<backend::Window>(tw.world(), options);
        } catch (const std::exception& e) {
            GTEST_SKIP() << e.what();
        }
        // The X server's own events of a new window (shown, exposed, focus) come
        // in over the first moments; let them pass before the test's own.
        for (int i = 0; i < 10; ++i) {
            SDL_Delay(10);
            window->StepFrames(0);
        }
        ASSERT_FALSE(window->Paused());
        probe->seen.clear();
    }
    void TearDown() override {
        window.reset();
        host::app::Reset();
    }

    // The button's middle, in window coordinates.
    Vec2 ButtonMiddle() const {
        const float k = window->GameArea().width / 1080.f;  // game pixels per canvas unit
        return window->GameToWindow({300 * k, 300 * k});
    }
    void PushMouse(Uint32 type, Vec2 at, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window->Handle());
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void PushFinger(Uint32 type, SDL_FingerID finger, Vec2 windowAt) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window->Handle(), &w, &h);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = windowAt.x / static_cast<float>(w);
        e.tfinger.y = windowAt.y / static_cast<float>(h);
        e.tfinger.windowID = SDL_GetWindowID(window->Handle());
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void PushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(window->Handle());
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void PushKey(SDL_Keycode key, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.windowID = SDL_GetWindowID(window->Handle());
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    TestWorld tw;
    std::unique_ptr<backend::Window> window;
    host::Button* button = nullptr;
    PauseProbe* probe = nullptr;
    int clicks = 0;
};

// A software window must not pull in the system's GL driver: under Xvfb that
// is Mesa's rasteriser, whose worker threads (two per core) outlive the window
// and broke the leak checker's stop of the process at exit on busy machines.
TEST_F(WindowTest, ASoftwareWindowLoadsNoGlDriver) {
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps) << "no /proc/self/maps";
    for (std::string line; std::getline(maps, line);) {
        for (const char* gl : {"_dri.so", "libgallium", "libGLX_mesa", "libEGL_mesa", "swrast"}) {
            EXPECT_EQ(line.find(gl), std::string::npos) << line;
        }
    }
}

TEST_F(WindowTest, APushedMouseClickOnTheButtonClicksIt) {
    PushMouse(SDL_MOUSEBUTTONDOWN, ButtonMiddle());
    window->StepFrames(1);
    EXPECT_TRUE(button->IsPressed());
    PushMouse(SDL_MOUSEBUTTONUP, ButtonMiddle());
    window->StepFrames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, APressBesideTheButtonDoesNotClickIt) {
    const Vec2 beside = window->GameToWindow({window->GameArea().width * 0.8f, window->GameArea().height * 0.8f});
    PushMouse(SDL_MOUSEBUTTONDOWN, beside);
    PushMouse(SDL_MOUSEBUTTONUP, beside);
    window->StepFrames(2);
    EXPECT_EQ(clicks, 0);
}

TEST_F(WindowTest, MouseEventsMadeUpFromTouchesAreIgnored) {
    PushMouse(SDL_MOUSEBUTTONDOWN, ButtonMiddle(), SDL_TOUCH_MOUSEID);
    PushMouse(SDL_MOUSEBUTTONUP, ButtonMiddle(), SDL_TOUCH_MOUSEID);
    window->StepFrames(2);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(window->GetStats().pointerEvents, 0u);
}

TEST_F(WindowTest, TheFirstFingerIsThePrimaryPointerAndASecondOneIsIgnored) {
    const Vec2 far = window->GameToWindow({window->GameArea().width * 0.8f, window->GameArea().height * 0.8f});
    PushFinger(SDL_FINGERDOWN, 7, ButtonMiddle());
    PushFinger(SDL_FINGERDOWN, 8, far);
    PushFinger(SDL_FINGERUP, 8, far);
    PushFinger(SDL_FINGERUP, 7, ButtonMiddle());
    window->StepFrames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window->GetStats().pointerEvents, 2u);
}

TEST_F(WindowTest, TheGameAreaIsLetterboxedInAWideWindowAndPressesInTheBarsAreIgnored) {
    SDL_SetWindowSize(window->Handle(), 1000, 960);
    for (int i = 0; i < 50 && window->OutputWidth() != 1000; ++i) {
        SDL_Delay(10);
        window->StepFrames(0);
    }
    ASSERT_EQ(window->OutputWidth(), 1000);
    const host::DrawRect area = window->GameArea();
    EXPECT_FLOAT_EQ(area.height, 960.f);
    EXPECT_FLOAT_EQ(area.x, (1000.f - 540.f) / 2);
    PushMouse(SDL_MOUSEBUTTONDOWN, {10, 900});  // the left bar
    PushMouse(SDL_MOUSEBUTTONUP, {10, 900});
    PushMouse(SDL_MOUSEBUTTONDOWN, ButtonMiddle());
    PushMouse(SDL_MOUSEBUTTONUP, ButtonMiddle());
    window->StepFrames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window->GetStats().pointerEvents, 2u);
}

TEST_F(WindowTest, ATallWindowIsFilledByALogicalScreenOfItsShape) {
    SDL_SetWindowSize(window->Handle(), 390, 844);
    for (int i = 0; i < 50 && window->OutputHeight() != 844; ++i) {
        SDL_Delay(10);
        window->StepFrames(0);
    }
    ASSERT_EQ(window->OutputHeight(), 844);
    // 9:19.5: no bars; the logical screen is 1080 x 2337 and the UI's screen the whole window.
    const host::DrawRect area = window->GameArea();
    EXPECT_NEAR(area.y, 0, 0.5f);
    EXPECT_NEAR(area.height, 844, 0.5f);
    EXPECT_FLOAT_EQ(area.width, 390);
    EXPECT_EQ(window->List().LogicalSize(), (host::Vec2{1080, 2337}));
    // The button is still where the layout puts it: a click on it clicks it.
    PushMouse(SDL_MOUSEBUTTONDOWN, ButtonMiddle());
    PushMouse(SDL_MOUSEBUTTONUP, ButtonMiddle());
    window->StepFrames(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, TheFramesPixelsAreReadBeforePresent) {
    window->SetKeepPixels(true);
    window->StepFrames(1);
    const int w = window->PixelsWidth(), h = window->PixelsHeight();
    ASSERT_EQ(window->Pixels().size(), static_cast<std::size_t>(w * h * 4));
    auto at = [&](Vec2 windowPoint) {
        const std::size_t i =
            (static_cast<std::size_t>(windowPoint.y) * w + static_cast<std::size_t>(windowPoint.x)) * 4;
        return std::vector<int>{window->Pixels()[i], window->Pixels()[i + 1], window->Pixels()[i + 2]};
    };
    EXPECT_EQ(at(ButtonMiddle()), (std::vector<int>{255, 0, 0})) << "the button";
    EXPECT_EQ(at({static_cast<float>(w) / 2, 10}), (std::vector<int>{0, 0, 255})) << "the camera's background";
}

TEST_F(WindowTest, APressedButtonShowsItsPressedTintOnScreen) {
    window->SetKeepPixels(true);
    PushMouse(SDL_MOUSEBUTTONDOWN, ButtonMiddle());
    window->StepFrames(1);
    const Vec2 p = ButtonMiddle();
    const std::size_t i = (static_cast<std::size_t>(p.y) * window->PixelsWidth() + static_cast<std::size_t>(p.x)) * 4;
    EXPECT_EQ(window->Pixels()[i], 200);  // red times the default pressed colour (200, 200, 200)
    EXPECT_EQ(window->Pixels()[i + 1], 0);
}

TEST_F(WindowTest, FocusLossPausesTheAppAndStopsTheStepsUntilFocusReturns) {
    const double before = tw->Time();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    window->StepFrames(3);
    EXPECT_TRUE(window->Paused());
    EXPECT_TRUE(host::app::AudioPaused());
    EXPECT_EQ(tw->Time(), before);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    window->StepFrames(1);
    EXPECT_FALSE(window->Paused());
    EXPECT_FALSE(host::app::AudioPaused());
    EXPECT_GT(tw->Time(), before);
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
}

TEST_F(WindowTest, MinimisedAndFocusLostTogetherResumeOnlyWhenBothAreOver) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    window->StepFrames(0);
    EXPECT_TRUE(window->Paused());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    window->StepFrames(0);
    EXPECT_FALSE(window->Paused());
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
}

TEST_F(WindowTest, EscapeCallsTheProgramsHookOncePerPress) {
    int escapes = 0;
    window->SetEscapeHandler([&] { ++escapes; });
    PushKey(SDLK_ESCAPE);
    PushKey(SDLK_ESCAPE, 1);  // held: a key repeat
    PushKey(SDLK_SPACE);
    window->StepFrames(0);
    EXPECT_EQ(escapes, 1);
}

TEST_F(WindowTest, AFrameRunsTheStepsWallTimeTimesTheSpeedAsksForUpToItsCap) {
    window->SetSpeed(10);
    const std::uint64_t before = window->Steps();
    SDL_Delay(120);  // 1.2 s or more of game time at 10x: more than the cap of 2 x speed steps
    window->RunFrame();
    EXPECT_EQ(window->Steps() - before, 20u);
    EXPECT_GT(window->GetStats().droppedSteps, 0u);
}

// A program that closes the window after N steps gets N steps, even when a
// slow frame has many steps to catch up on (`--frames N` in a window).
TEST_F(WindowTest, NoStepRunsAfterTheWindowIsClosedInTheSameFrame) {
    const std::uint64_t last = window->Steps() + 3;
    window->SetStepHandler([&](std::uint64_t step) {
        if (step >= last) window->Close();
    });
    window->StepFrames(10);
    EXPECT_EQ(window->Steps(), last);
    window->StepFrames(5);
    EXPECT_EQ(window->Steps(), last);
}

TEST_F(WindowTest, AQuitEventClosesTheWindow) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    window->StepFrames(0);
    EXPECT_TRUE(window->Closed());
}

}  // namespace
