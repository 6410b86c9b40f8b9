// The desktop window: a resizable SDL window showing one world's draw list,
// portrait (a window from 9:16 to 9:21 is filled by a logical screen of its
// shape, screen_fit.h; other shapes are letterboxed), high-DPI aware, vsync; a fixed simulation step with
// drawing decoupled from it; the mouse and touch as the world's primary
// pointer; focus loss and minimise as the app pause notifications.
//
//   backend::Window window(world, {});       // throws host::GameError when no window opens
//   window.SetEscapeHandler([&] { ... });    // what Escape (or a phone's back key) does
//   window.Run();                            // until the window is closed
//
// Time: every drawn frame adds the wall time since the last one, times the
// speed factor, to an accumulator, and runs as many fixed steps as fit (at
// most maxStepsPerFrame; the rest is dropped so a slow machine slows the game
// instead of spiralling). While paused (focus lost, minimised) no step runs
// and the accumulator is emptied, so resuming does not catch up. With
// touchToResume the pause outlasts the focus: the next press resumes.
//
// Pointer: SDL events only (never SDL's polled mouse state, which pushed
// events do not update). The left mouse button and the first finger down are
// the primary pointer; other fingers and buttons are ignored, and so are the
// mouse events SDL makes up from touches (which == SDL_TOUCH_MOUSEID), or a
// tap would count twice. Positions become pixels of the game area - the
// letterboxed logical screen inside the renderer's output - x right, y up
// from its bottom-left corner, which is also the UI system's screen size
// (UiSystem::SetScreenSize), as canvas.h expects. A press outside the game
// area is ignored; moves and the release of a press are clamped into it.
//
// Keys and gamepad: Space and Enter (and a game controller's A button, hot
// plugged through SDL's game controller API) press where the press spot
// handler says - the hammer's touch area during a level run - through the
// same pointer path as the mouse: key down is pointer down, key up pointer
// up, key repeats ignored; the press lasts while any of them is held and
// never while the mouse or a finger is down. F11 and Alt+Enter toggle
// desktop fullscreen; Alt+Enter never presses.
//
// Place: WindowOptions::place (the size and position kept from the last run,
// LoadWindowPlace) is fitted onto a display that shows it; WindowedPlace()
// is what to keep (SaveWindowPlace), the windowed geometry even when the
// window is fullscreen at the end.
//
// Rule a caller must know: main thread only; the world must outlive the
// window. One window at a time; SDL's video subsystem, once started (by the
// first window or DisplayAvailable), stays up until the process ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/math.h"
#include "host/draw/draw_list.h"
#include "host/systems/input.h"

struct SDL_Window;
struct SDL_Renderer;
struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;
union SDL_Event;

namespace host {
class World;
}

namespace backend {

class Painter;

// A window's position and size in window coordinates (of the desktop).
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowPlace&) const = default;
};

// `place` moved and shrunk as little as possible so it lies wholly on one of
// `displays` (their usable bounds): the one it overlaps most, else the
// first. Unchanged when no display is known. Pure.
WindowPlace FitToDisplays(WindowPlace place, const std::vector<WindowPlace>& displays);

// The window's place kept in the settings store (host::prefs: WindowX,
// WindowY, WindowWidth, WindowHeight); none unless all four are there and
// the size is positive. Saving writes only the values that changed and
// raises host::GameError when the settings file cannot be written.
std::optional<WindowPlace> LoadWindowPlace();
void SaveWindowPlace(const WindowPlace& place);

struct WindowOptions {
    std::string title = "Juicebelt";
    int width = 540, height = 960;     // initial size in window coordinates
    std::optional<WindowPlace> place;  // instead: this place, fitted onto a display
    bool vsync = true;
    bool software = false;  // SDL's software renderer (tests, benchmarks)
    bool hidden = false;    // no window shown (tests); events still flow
    double stepSeconds = 1.0 / 60.0;
    double speed = 1;  // game seconds per wall second
    int maxStepsPerFrame = 8;
    // When the focus comes back (or the window is restored), stay paused
    // until the next press in the game area, which resumes and goes no
    // further (it does not reach the game). Off: resume at once.
    bool touchToResume = false;
};

// True when a display is there to open a window on: DISPLAY or
// WAYLAND_DISPLAY is set, SDL_VIDEODRIVER does not name a driver without a
// screen (dummy, offscreen) and SDL's video subsystem starts (it stays up).
bool DisplayAvailable();

class Window {
public:
    Window(host::World& world, WindowOptions options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Frames until the window is closed (or Close()).
    void Run();
    // One drawn frame: events, the steps real time asks for, drawing, present.
    void RunFrame();
    // Events, exactly `steps` fixed steps (none while paused), drawing and
    // present; for tests and scripted runs that must not depend on the clock.
    void StepFrames(int steps);
    // Handles the pending SDL events (part of every frame).
    void PumpEvents();
    // One SDL event as the frame would handle it.
    void HandleEvent(const SDL_Event& e);

    bool Closed() const { return closed_; }
    void Close() { closed_ = true; }
    bool Paused() const { return paused_; }

    void SetEscapeHandler(std::function<void()> handler) { onEscape_ = std::move(handler); }
    // Paused with the focus back, waiting for the press that resumes.
    bool AwaitingTouch() const { return awaitTouch_; }
    // Where Space, Enter and the gamepad's A button press, asked at each
    // press: a point in the world's pointer coordinates (the UI screen's
    // pixels, y up), none when a press key should do nothing now.
    void SetPressSpotHandler(std::function<std::optional<host::Vec2>()> handler) { onPressSpot_ = std::move(handler); }
    // True while a key or gamepad press holds the pointer down.
    bool KeyPressing() const { return keyPressing_; }
    // Game controllers open now (hot plug adds and removes them).
    int ControllerCount() const { return static_cast<int>(pads_.size()); }

    bool Fullscreen() const;
    void ToggleFullscreen();
    // The window's place now, or the last one before it went fullscreen.
    WindowPlace WindowedPlace() const;
    // After every fixed step, with the number of steps run so far.
    // Where the pointer goes, as pixels of the game area from its top-left
    // corner (the game's face: GameFace::PointerFromTop); without one, into
    // the world's pointer queue directly.
    void SetPointerHandler(std::function<void(host::PointerPhase, host::Vec2 fromTop)> handler) {
        onPointer_ = std::move(handler);
    }
    // What pausing and resuming tells the game (the game's face: GameFace::Pause,
    // and the session's "Paused" screen); without one, the sound is paused and
    // the world told directly.
    void SetPauseHandler(std::function<void(bool paused)> handler) { onPause_ = std::move(handler); }
    void SetStepHandler(std::function<void(std::uint64_t step)> handler) { onStep_ = std::move(handler); }
    void SetSpeed(double speed) { options_.speed = speed; }
    std::uint64_t Steps() const { return steps_; }

    // Asks for the next drawn frame to be saved as a PNG (read before present).
    void RequestScreenshot(std::filesystem::path file) { shotFile_ = std::move(file); }
    // Keeps a copy of every drawn frame's pixels (RGBA rows, top first), read
    // with SDL_RenderReadPixels before present.
    void SetKeepPixels(bool on) { keepPixels_ = on; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    int PixelsWidth() const { return pixelsW_; }
    int PixelsHeight() const { return pixelsH_; }

    // The renderer's output in pixels and the game area inside it.
    int OutputWidth() const { return outW_; }
    int OutputHeight() const { return outH_; }
    host::DrawRect GameArea() const { return area_; }  // output pixels, y down from the top-left
    // A point in window coordinates as game-area pixels (y up), and back.
    host::Vec2 WindowToGame(host::Vec2 window) const;
    host::Vec2 GameToWindow(host::Vec2 game) const;

    SDL_Window* Handle() const { return window_; }
    SDL_Renderer* Renderer() const { return renderer_; }
    const host::DrawList& List() const { return list_; }

    struct Stats {
        std::uint64_t frames = 0;         // drawn frames
        std::uint64_t droppedSteps = 0;   // steps the per-frame cap dropped
        std::uint64_t pointerEvents = 0;  // queued to the world
    };
    const Stats& GetStats() const { return stats_; }

private:
    void UpdateGeometry();
    void SetIcon();
    void Draw();
    void RunSteps(int steps);
    void SetPaused(bool paused);
    // Focus back or restored: paused while `stillHidden`, else resumed (or,
    // with touchToResume, waiting for the press that resumes).
    void Resume(bool stillHidden);
    bool TakeResumingPress();  // true: the press resumed the game and goes no further
    void Pointer(host::PointerPhase phase, host::Vec2 outputPixel);
    bool InArea(host::Vec2 outputPixel) const;
    // A press source (a key bit, or a controller's instance id) went down or up.
    void PressSource(bool down, std::uint32_t keyBit, std::int32_t pad);
    void OpenController(int deviceIndex);
    void CloseController(std::int32_t instance);

    host::World& world_;
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
    host::DrawList list_;
    int winW_ = 0, winH_ = 0, outW_ = 0, outH_ = 0;
    host::DrawRect area_;
    bool closed_ = false, paused_ = false, minimised_ = false, focusLost_ = false;
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    std::int64_t finger_ = 0;
    std::uint64_t lastCounter_ = 0;
    double accumulator_ = 0;
    std::uint64_t steps_ = 0;
    std::function<void()> onEscape_;
    std::function<void(host::PointerPhase, host::Vec2)> onPointer_;
    std::function<void(bool)> onPause_;
    bool awaitTouch_ = false;
    std::function<std::optional<host::Vec2>()> onPressSpot_;
    std::uint32_t keysHeld_ = 0;          // kSpaceBit, kEnterBit
    std::vector<std::int32_t> padsHeld_;  // instance ids whose A button is down
    bool keyPressing_ = false;
    host::Vec2 keyPressAt_;  // output pixel of the key press
    std::vector<SDL_GameController*> pads_;
    WindowPlace windowed_;  // the last place while not fullscreen
    std::function<void(std::uint64_t)> onStep_;
    std::filesystem::path shotFile_;
    bool keepPixels_ = false;
    std::vector<std::uint8_t> pixels_;
    int pixelsW_ = 0, pixelsH_ = 0;
    Stats stats_;
};

}  // namespace backend
