// The window front end under a private X server: real SDL events pushed onto
// SDL's queue (never SDL's polled state) reach the world as the primary
// pointer, the frame's pixels are read before present, focus loss pauses the
// app, Escape calls the program's hook. Skipped when no X server can be had.
#include "backend/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/xvfb_display.h"
#include "host/draw/camera.h"
#include "host/io/app.h"
#include "host/io/prefs.h"
#include "host/testing/test_world.h"
#include "host/ui/button.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_graphic.h"

using host::Vec2;
using host::testing::TestWorld;

namespace {

// One X server is shared by the tests, so it is not started anew for each window.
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
        // A skip in SetUp leaves the test body out, but TearDown still runs, with window null.
        if (!Display().Ready()) GTEST_SKIP() << Display().Why();
        // On a private display a driver named in the environment, such as "dummy", would keep SDL
        // away from the X server.
        if (Display().Private()) unsetenv("SDL_VIDEODRIVER");
        // The app's pause state is global, so it is cleared before the window is made and again in
        // TearDown.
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
        // With anchors and pivot at the lower left, the button covers 100 to 500 canvas units both
        // ways, so its middle is (300, 300).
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
            // A window that cannot be created skips the test instead of failing it.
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
        // A focus loss left over from start-up would keep the app paused and no steps would run,
        // so the test stops here; notifications already recorded are then cleared to let tests
        // compare the whole list.
        ASSERT_FALSE(window->Paused());
        probe->seen.clear();
    }
    void TearDown() override {
        // The window was built on the world, so it goes first, while the world still exists.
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
    void PushKey(SDL_Keycode key, Uint8 repeat = 0, Uint32 type = SDL_KEYDOWN, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.windowID = SDL_GetWindowID(window->Handle());
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // Declared before window, so it is destroyed after it.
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
    // Press and release get a frame each, so the pressed state can be seen in between.
    window->StepFrames(1);
    EXPECT_TRUE(button->IsPressed());
    PushMouse(SDL_MOUSEBUTTONUP, ButtonMiddle());
    window->StepFrames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, APressBesideTheButtonDoesNotClickIt) {
    // 0.8 of the width is 864 canvas units, well past the button's right edge at 500.
    const Vec2 beside = window->GameToWindow({window->GameArea().width * 0.8f, window->GameArea().height * 0.8f});
    PushMouse(SDL_MOUSEBUTTONDOWN, beside);
    PushMouse(SDL_MOUSEBUTTONUP, beside);
    window->StepFrames(2);
    EXPECT_EQ(clicks, 0);
}

// SDL can send a mouse event along with a touch; counting both would handle one tap twice.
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
    // Lifting the second finger must not end the press of the first, which is still down on the
    // button.
    PushFinger(SDL_FINGERUP, 8, far);
    PushFinger(SDL_FINGERUP, 7, ButtonMiddle());
    window->StepFrames(2);
    EXPECT_EQ(clicks, 1);
    // The down and the up of finger 7; finger 8 adds nothing.
    EXPECT_EQ(window->GetStats().pointerEvents, 2u);
}

TEST_F(WindowTest, TheGameAreaIsLetterboxedInAWideWindowAndPressesInTheBarsAreIgnored) {
    // The X server resizes the window in its own time, so the loop handles events for up to about
    // half a second until the new width arrives.
    SDL_SetWindowSize(window->Handle(), 1000, 960);
    for (int i = 0; i < 50 && window->OutputWidth() != 1000; ++i) {
        SDL_Delay(10);
        window->StepFrames(0);
    }
    ASSERT_EQ(window->OutputWidth(), 1000);
    const host::DrawRect area = window->GameArea();
    EXPECT_FLOAT_EQ(area.height, 960.f);
    // At 960 high, 9:16 gives a width of 540, which leaves bars of 230 on both sides; x 10 is
    // inside the left one.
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
    // Must be set before the frame runs, as the pixels are copied while it is drawn; after present
    // SDL does not guarantee the contents of the back buffer.
    window->SetKeepPixels(true);
    window->StepFrames(1);
    const int w = window->PixelsWidth(), h = window->PixelsHeight();
    ASSERT_EQ(window->Pixels().size(), static_cast<std::size_t>(w * h * 4));
    auto at = [&](Vec2 windowPoint) {
        // Rows run from the top, four bytes a pixel. Window points serve as pixel positions here,
        // which needs an output of the same size as the window.
        const std::size_t i =
            (static_cast<std::size_t>(windowPoint.y) * w + static_cast<std::size_t>(windowPoint.x)) * 4;
        return std::vector<int>{window->Pixels()[i], window->Pixels()[i + 1], window->Pixels()[i + 2]};
    };
    EXPECT_EQ(at(ButtonMiddle()), (std::vector<int>{255, 0, 0})) << "the button";
    EXPECT_EQ(at({static_cast<float>(w) / 2, 10}), (std::vector<int>{0, 0, 255})) << "the camera's background";
}

TEST_F(WindowTest, APressedButtonShowsItsPressedTintOnScreen) {
    window->SetKeepPixels(true);
    // No release follows, so the button is still held when the frame is drawn.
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
    // Exact equality holds because three frames were asked for and no step ran.
    EXPECT_EQ(tw->Time(), before);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    window->StepFrames(1);
    EXPECT_FALSE(window->Paused());
    EXPECT_FALSE(host::app::AudioPaused());
    EXPECT_GT(tw->Time(), before);
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
}

TEST_F(WindowTest, WithTouchToResumeTheFocusComingBackWaitsForAPressThatGoesNoFurther) {
    window.reset();
    backend::WindowOptions options;
    options.software = true;
    options.vsync = false;
    options.touchToResume = true;
    window = std::make_unique<backend::Window>(tw.world(), options);
    for (int i = 0; i < 10; ++i) {
        SDL_Delay(10);
        window->StepFrames(0);
    }
    ASSERT_FALSE(window->Paused());
    std::vector<bool> shown;
    window->StepFrames(1);  // the game has run: a pause now waits for a touch
    window->SetPauseHandler([&](bool paused) { shown.push_back(paused); });
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    window->StepFrames(1);
    const double before = tw->Time();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    window->StepFrames(3);
    EXPECT_TRUE(window->Paused()) << "the focus is back, but the game waits for a touch";
    EXPECT_TRUE(window->AwaitingTouch());
    EXPECT_EQ(tw->Time(), before);
    PushMouse(SDL_MOUSEBUTTONDOWN, ButtonMiddle());
    PushMouse(SDL_MOUSEBUTTONUP, ButtonMiddle());
    window->StepFrames(2);
    EXPECT_FALSE(window->Paused());
    EXPECT_FALSE(window->AwaitingTouch());
    EXPECT_GT(tw->Time(), before);
    EXPECT_EQ(clicks, 0) << "the press that resumed reached nothing";
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    PushMouse(SDL_MOUSEBUTTONDOWN, ButtonMiddle());
    PushMouse(SDL_MOUSEBUTTONUP, ButtonMiddle());
    window->StepFrames(2);
    EXPECT_EQ(clicks, 1) << "the next press plays";
}

TEST_F(WindowTest, MinimisedAndFocusLostTogetherResumeOnlyWhenBothAreOver) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // Restoring ends the minimised state but not the focus loss, so the app stays paused until
    // focus returns.
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    window->StepFrames(0);
    EXPECT_TRUE(window->Paused());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    window->StepFrames(0);
    EXPECT_FALSE(window->Paused());
    // Two overlapping reasons to pause give one pause and one resume, not a pair for each.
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

// A press key presses the button's middle, as the press spot handler says.
class PressKeyTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        window->SetPressSpotHandler([this]() -> std::optional<Vec2> {
            ++asked;
            if (!spotShown) return std::nullopt;
            const float k = window->GameArea().width / 1080.f;
            return Vec2{300 * k, 300 * k};
        });
    }
    void Up(SDL_Keycode key) { PushKey(key, 0, SDL_KEYUP); }
    int asked = 0;
    bool spotShown = true;
};

struct KeyCase {
    const char* name;
    SDL_Keycode key;
};

class PressKeyHoldTest : public PressKeyTest, public ::testing::WithParamInterface<KeyCase> {};

// Key down holds the pointer down (the button shows pressed) through its
// repeats; key up lets go, which clicks once.
TEST_P(PressKeyHoldTest, KeyDownHoldsThePressAndKeyUpReleasesIt) {
    const SDL_Keycode key = GetParam().key;
    PushKey(key);
    window->StepFrames(1);
    EXPECT_TRUE(window->KeyPressing());
    EXPECT_TRUE(button->IsPressed());
    PushKey(key, 1);
    PushKey(key, 1);
    window->StepFrames(3);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(clicks, 0);
    Up(key);
    window->StepFrames(1);
    EXPECT_FALSE(window->KeyPressing());
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window->GetStats().pointerEvents, 2u);
    EXPECT_EQ(asked, 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, PressKeyHoldTest,
                         ::testing::Values(KeyCase{"Space", SDLK_SPACE}, KeyCase{"Enter", SDLK_RETURN},
                                           KeyCase{"KeypadEnter", SDLK_KP_ENTER}),
                         [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

TEST_F(PressKeyTest, ThePressLastsWhileAnyPressKeyIsHeld) {
    PushKey(SDLK_SPACE);
    PushKey(SDLK_RETURN);
    Up(SDLK_SPACE);
    window->StepFrames(1);
    EXPECT_TRUE(button->IsPressed());
    Up(SDLK_RETURN);
    window->StepFrames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window->GetStats().pointerEvents, 2u);
}

TEST_F(PressKeyTest, AKeyPressesNothingWhenThereIsNoSpotAndItsReleaseLetsNothingGo) {
    spotShown = false;
    PushKey(SDLK_SPACE);
    window->StepFrames(1);
    spotShown = true;
    Up(SDLK_SPACE);
    window->StepFrames(1);
    EXPECT_FALSE(window->KeyPressing());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(window->GetStats().pointerEvents, 0u);
}

TEST_F(PressKeyTest, AKeyDoesNotPressWhileTheMouseIsDownNorTheMouseWhileAKeyIs) {
    PushMouse(SDL_MOUSEBUTTONDOWN, ButtonMiddle());
    PushKey(SDLK_SPACE);
    Up(SDLK_SPACE);
    PushMouse(SDL_MOUSEBUTTONUP, ButtonMiddle());
    PushKey(SDLK_RETURN);
    PushMouse(SDL_MOUSEBUTTONDOWN, ButtonMiddle());
    PushMouse(SDL_MOUSEBUTTONUP, ButtonMiddle());
    Up(SDLK_RETURN);
    window->StepFrames(2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(window->GetStats().pointerEvents, 4u);
}

// F11 and Alt+Enter switch desktop fullscreen on and off; Alt+Enter never
// presses, and its Enter's release lets nothing go.
TEST_F(PressKeyTest, F11AndAltEnterToggleFullscreenAndAltEnterNeverPresses) {
    ASSERT_FALSE(window->Fullscreen());
    PushKey(SDLK_F11);
    window->StepFrames(0);
    EXPECT_TRUE(window->Fullscreen());
    EXPECT_NE(SDL_GetWindowFlags(window->Handle()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    PushKey(SDLK_RETURN, 0, SDL_KEYDOWN, KMOD_LALT);
    window->StepFrames(0);
    EXPECT_FALSE(window->Fullscreen());
    PushKey(SDLK_RETURN, 1, SDL_KEYDOWN, KMOD_LALT);  // its repeat neither toggles nor presses
    Up(SDLK_RETURN);
    window->StepFrames(1);
    EXPECT_FALSE(window->Fullscreen());
    PushKey(SDLK_KP_ENTER, 0, SDL_KEYDOWN, KMOD_RALT);
    window->StepFrames(0);
    EXPECT_TRUE(window->Fullscreen());
    EXPECT_EQ(window->GetStats().pointerEvents, 0u);
    EXPECT_EQ(asked, 0);
}

// The place kept is the windowed one, also while fullscreen.
TEST_F(PressKeyTest, TheWindowedPlaceOutlastsFullscreen) {
    const backend::WindowPlace before = window->WindowedPlace();
    EXPECT_EQ(before.width, 540);
    EXPECT_EQ(before.height, 960);
    window->ToggleFullscreen();
    for (int i = 0; i < 20; ++i) {
        SDL_Delay(5);
        window->StepFrames(0);
    }
    EXPECT_EQ(window->WindowedPlace(), before);
}

// A game controller through SDL's virtual joystick: plugged in after the
// window opened, its A button presses like a key; pulled out while held, the
// press lets go; other buttons do nothing.
TEST_F(PressKeyTest, AHotPluggedGamepadsAButtonPressesAndUnpluggingLetsGo) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // Xvfb may give no window the focus
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    window->StepFrames(0);
    ASSERT_EQ(window->ControllerCount(), 1);
    SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joy, nullptr);
    auto setButton = [&](SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joy, b, down ? 1 : 0);
        SDL_JoystickUpdate();
        window->StepFrames(1);
    };
    setButton(SDL_CONTROLLER_BUTTON_B, true);
    setButton(SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_EQ(window->GetStats().pointerEvents, 0u);
    setButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(window->KeyPressing());
    EXPECT_TRUE(button->IsPressed());
    setButton(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(clicks, 1);
    setButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(window->KeyPressing());
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    window->StepFrames(1);
    EXPECT_EQ(window->ControllerCount(), 0);
    EXPECT_FALSE(window->KeyPressing());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(window->GetStats().pointerEvents, 4u);
}

// The kept place is fitted onto a display: moved in, shrunk to fit, the
// display it overlaps most, the first when it overlaps none.
struct FitCase {
    const char* name;
    backend::WindowPlace place, want;
};

class FitToDisplaysTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToDisplaysTest, ThePlaceEndsWhollyOnOneDisplay) {
    const std::vector<backend::WindowPlace> displays{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    EXPECT_EQ(backend::FitToDisplays(GetParam().place, displays), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Places, FitToDisplaysTest,
                         ::testing::Values(FitCase{"Inside", {100, 50, 540, 960}, {100, 50, 540, 960}},
                                           FitCase{"OffTheLeftAndTop", {-300, -20, 540, 960}, {0, 0, 540, 960}},
                                           FitCase{"TallerThanTheDisplay", {100, 100, 540, 2000}, {100, 0, 540, 1080}},
                                           FitCase{"MostlyOnTheSecond", {1800, 10, 540, 960}, {1920, 10, 540, 960}},
                                           FitCase{"OffEveryDisplay", {5000, 3000, 540, 960}, {1380, 120, 540, 960}},
                                           FitCase{
                                               "OnTheSecondsBottomEdge", {2000, 900, 540, 960}, {2000, 64, 540, 960}}),
                         [](const ::testing::TestParamInfo<FitCase>& i) { return std::string(i.param.name); });

// The place goes into the settings store and comes back at the next start;
// a window opened with it stands there.
TEST_F(WindowTest, TheKeptPlaceRoundTripsThroughTheSettingsAndTheNextWindowOpensThere) {
    host::prefs::Reload();
    EXPECT_FALSE(backend::LoadWindowPlace().has_value());
    const backend::WindowPlace kept{30, 40, 600, 700};
    backend::SaveWindowPlace(kept);
    host::prefs::Reload();  // as a new run reads the file
    ASSERT_EQ(backend::LoadWindowPlace(), std::optional<backend::WindowPlace>(kept));
    EXPECT_EQ(host::prefs::GetInt("WindowWidth"), 600);

    window.reset();
    backend::WindowOptions options;
    options.software = true;
    options.vsync = false;
    options.place = backend::LoadWindowPlace();
    window = std::make_unique<backend::Window>(tw.world(), options);
    for (int i = 0; i < 10; ++i) {
        SDL_Delay(10);
        window->StepFrames(0);
    }
    EXPECT_EQ(window->WindowedPlace(), kept);
}

TEST(FitToDisplays, NoKnownDisplayLeavesThePlaceAsItIs) {
    EXPECT_EQ(backend::FitToDisplays({-5, -5, 10, 10}, {}), (backend::WindowPlace{-5, -5, 10, 10}));
}

TEST_F(WindowTest, AFrameRunsTheStepsWallTimeTimesTheSpeedAsksForUpToItsCap) {
    window->SetSpeed(10);
    const std::uint64_t before = window->Steps();
    SDL_Delay(120);  // 1.2 s or more of game time at 10x: more than the cap of 2 x speed steps
    // Unlike StepFrames, RunFrame takes its number of steps from the wall time passed, hence the
    // real delay above.
    window->RunFrame();
    // At speed 10 the cap is 2 x 10 = 20 steps; the steps beyond it are counted as dropped.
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
    // Asking for zero frames still handles the queued events, which is enough to see the quit.
    window->StepFrames(0);
    EXPECT_TRUE(window->Closed());
}

}  // namespace
