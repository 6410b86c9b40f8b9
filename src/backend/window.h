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
// and the accumulator is emptied, so resuming does not catch up.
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
// Rule a caller must know: main thread only; the world must outlive the
// window. One window at a time; SDL's video subsystem, once started (by the
// first window or DisplayAvailable), stays up until the process ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/math.h"
#include "host/draw/draw_list.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace host {
class World;
}

namespace backend {

class Painter;

struct WindowOptions {
    std::string title = "Juicebelt";
    int width = 540, height = 960;  // initial size in window coordinates
    bool vsync = true;
    bool software = false;  // SDL's software renderer (tests, benchmarks)
    bool hidden = false;    // no window shown (tests); events still flow
    double stepSeconds = 1.0 / 60.0;
    double speed = 1;  // game seconds per wall second
    int maxStepsPerFrame = 8;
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
    // After every fixed step, with the number of steps run so far.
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
    void Pointer(int phase, host::Vec2 outputPixel);
    bool InArea(host::Vec2 outputPixel) const;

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
    std::function<void(std::uint64_t)> onStep_;
    std::filesystem::path shotFile_;
    bool keepPixels_ = false;
    std::vector<std::uint8_t> pixels_;
    int pixelsW_ = 0, pixelsH_ = 0;
    Stats stats_;
};

}  // namespace backend
