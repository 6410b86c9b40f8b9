// The desktop window: SDL window and renderer, event handling, fixed steps,
// drawing through the painter.
#include "backend/window.h"

#include <SDL.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backend/painter.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/draw/draw_system.h"
#include "host/draw/screen_fit.h"
#include "host/io/app.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/systems/input.h"
#include "host/ui/canvas.h"

namespace backend {

namespace {

// A variable that is set but empty counts as not set, so `DISPLAY=` reads the same as no DISPLAY
// at all.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

constexpr host::PointerPhase kDown = host::PointerPhase::Down, kMove = host::PointerPhase::Move,
                             kUp = host::PointerPhase::Up;
// One bit for each key that can stand for a press, kept together in keysHeld_. Neither may be 0,
// because PressSource reads a zero key bit as "the source is a gamepad".
constexpr std::uint32_t kSpaceBit = 1, kEnterBit = 2;

// The order is x, y, width, height: LoadWindowPlace and SaveWindowPlace both go by index, so a
// reordering here must be made in both.
constexpr const char* kPlaceKeys[] = {"WindowX", "WindowY", "WindowWidth", "WindowHeight"};

// SDL's game controller subsystem, started once for the process like the
// video: it announces the controllers already plugged in as added events.
bool EnsureControllers() {
    // The static runs the start once, so a failure gives a single warning and is not tried again;
    // later calls return the first result.
    static const bool up = [] {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) return true;
        host::log::Warning(std::string("window: no gamepad support: ") + SDL_GetError());
        return false;
    }();
    return up;
}

// Area shared by two rectangles, 0 when they are apart or only touch. Both sides are tested before
// multiplying, because two negative sides (apart in x and in y) would give a positive product.
bool Overlap(const WindowPlace& a, const WindowPlace& b, long long* area) {
    const long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    *area = w > 0 && h > 0 ? w * h : 0;
    return *area > 0;
}

// Starts SDL's video subsystem once and keeps it for the process: stopping
// it unloads the display libraries SDL opened (what they still hold would
// read as leaks), and a window per process needs no restart.
bool EnsureVideo(std::string* why) {
    static const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    // Taken straight after the one start attempt, while SDL_GetError still speaks of it. Later
    // callers get this kept text, not whatever SDL error came last.
    static const std::string fault = up ? std::string() : std::string(SDL_GetError());
    if (why != nullptr) *why = fault;
    return up;
}

}  // namespace

// Moves and shrinks a place until it lies on the display it overlaps most. With displays 1920x1080
// at (0, 0) and 1280x1024 at (1920, 0), a place of 800x600 at (1900, 100) shares 20x600 with the
// first and 780x600 with the second, so the second wins and x becomes 1920. With no displays the
// place comes back unchanged.
WindowPlace FitToDisplays(WindowPlace p, const std::vector<WindowPlace>& displays) {
    if (displays.empty()) return p;
    // Index 0 stands when nothing overlaps: a place from a display that is gone lands on the first
    // one. On equal areas the earlier display wins.
    std::size_t best = 0;
    long long bestArea = 0;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        long long area = 0;
        if (Overlap(p, displays[i], &area) && area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    const WindowPlace& d = displays[best];
    // The size goes first: only once it fits the display is the upper bound for x and y below not
    // smaller than the lower one, which std::clamp requires.
    p.width = std::clamp(p.width, 1, std::max(1, d.width));
    p.height = std::clamp(p.height, 1, std::max(1, d.height));
    p.x = std::clamp(p.x, d.x, d.x + d.width - p.width);
    p.y = std::clamp(p.y, d.y, d.y + d.height - p.height);
    return p;
}

// All four keys must be there, so a half-written place is ignored. A size of zero or less is
// refused too, but x and y may be negative, as on a display left of the main one.
std::optional<WindowPlace> LoadWindowPlace() {
    for (const char* key : kPlaceKeys) {
        if (!host::prefs::HasKey(key)) return std::nullopt;
    }
    WindowPlace p{host::prefs::GetInt(kPlaceKeys[0]), host::prefs::GetInt(kPlaceKeys[1]),
                  host::prefs::GetInt(kPlaceKeys[2]), host::prefs::GetInt(kPlaceKeys[3])};
    if (p.width <= 0 || p.height <= 0) return std::nullopt;
    return p;
}

void SaveWindowPlace(const WindowPlace& p) {
    const int values[] = {p.x, p.y, p.width, p.height};
    for (std::size_t i = 0; i < 4; ++i) {
        // Only missing or changed values are written, so saving an unmoved window leaves the prefs
        // alone. The HasKey test makes sure a missing key gets written even if GetInt happens to
        // answer with the same value.
        if (!host::prefs::HasKey(kPlaceKeys[i]) || host::prefs::GetInt(kPlaceKeys[i]) != values[i]) {
            host::prefs::SetInt(kPlaceKeys[i], values[i]);
        }
    }
}

// Tells whether a window could be shown. The environment is looked at first, so without a display
// SDL is not started; a true answer leaves the video subsystem running for the Window that
// follows.
bool DisplayAvailable() {
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) return false;
    // SDL's drivers without a screen open "windows" nobody sees or closes.
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        const std::string d = driver;
        if (d == "dummy" || d == "offscreen") return false;
    }
    return EnsureVideo(nullptr);
}

Window::Window(host::World& world, WindowOptions options) : world_(world), options_(std::move(options)) {
    // Written as !(x > 0) so that NaN is caught as well. RunFrame divides by stepSeconds and
    // multiplies by speed, so both must be finite and positive from here on.
    if (!(options_.stepSeconds > 0) || !std::isfinite(options_.stepSeconds)) options_.stepSeconds = 1.0 / 60.0;
    if (!(options_.speed > 0) || !std::isfinite(options_.speed)) options_.speed = 1;
    options_.maxStepsPerFrame = std::max(1, options_.maxStepsPerFrame);
    // A tap on a touch screen must not also arrive as a mouse click, and
    // mouse clicks must not arrive as touches: keep the two streams apart.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL reads this hint when a texture is created, so it has to be set before the painter makes
    // any.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (std::string why; !EnsureVideo(&why)) throw host::GameError("window: SDL video did not start: " + why);
    // SDL shows a software renderer's picture through a texture of a GL
    // renderer by default: that loads the system's GL driver (under Xvfb
    // Mesa's software rasteriser, which starts two threads per core and keeps
    // them until the display closes) only to copy finished pixels. On X11 a
    // software window hands its pixels to the X server directly instead
    // (other window systems may have no such path: they keep SDL's default).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (options_.software && driver != nullptr && std::string_view(driver) == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        // Hints last for the whole process: without the reset, an earlier software window's choice
        // would carry over to this one.
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Centred with the asked size, unless a kept place replaces it below.
    WindowPlace place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                      std::max(1, options_.width), std::max(1, options_.height)};
    if (options_.place) {
        // The kept place, on a display that is still there to show it.
        std::vector<WindowPlace> displays;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect r;
            // Displays whose bounds cannot be read are left out. If that leaves none,
            // FitToDisplays returns the kept place as it is.
            if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) displays.push_back({r.x, r.y, r.w, r.h});
        }
        place = FitToDisplays(*options_.place, displays);
        // The same floor as the window's minimum size set below, applied after the fit, so on a
        // very small display the floor wins over fitting.
        place.width = std::max(place.width, 90);
        place.height = std::max(place.height, 160);
    }
    window_ = SDL_CreateWindow(options_.title.c_str(), place.x, place.y, place.width, place.height, flags);
    if (window_ == nullptr) {
        throw host::GameError(std::string("window: ") + SDL_GetError());
    }
    SDL_SetWindowMinimumSize(window_, 90, 160);
    SetIcon();
    const Uint32 vsync = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (!options_.software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    // Reached both when software drawing was asked for and when no accelerated renderer could be
    // made.
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        const std::string why = SDL_GetError();
        // The destructor does not run when a constructor throws, so the window has to be destroyed
        // by hand here.
        SDL_DestroyWindow(window_);
        throw host::GameError("window renderer: " + why);
    }
    painter_ = std::make_unique<Painter>(renderer_);
    // Needs the renderer, whose output size it reads; pointer positions and the UI's screen size
    // are valid only after this.
    UpdateGeometry();
    windowed_ = WindowedPlace();
    // Controllers plugged in before this window: a later window in the same
    // process gets no added events for them.
    if (EnsureControllers()) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
    }
    // Taken last, so the time spent opening the window is not counted as game time.
    lastCounter_ = SDL_GetPerformanceCounter();
}

// Takes a device index, which shifts as devices come and go; the instance id stays with one
// plugged-in pad. Comparing ids keeps a pad from being opened twice when both the constructor's
// loop and an added event report it.
void Window::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* pad : pads_) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;  // already open
    }
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
        pads_.push_back(pad);
    } else {
        host::log::Warning(std::string("window: a gamepad cannot be opened: ") + SDL_GetError());
    }
}

// Takes an instance id, since a removed device no longer has an index. An unknown id closes
// nothing.
void Window::CloseController(std::int32_t instance) {
    for (auto it = pads_.begin(); it != pads_.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != instance) continue;
        SDL_GameControllerClose(*it);
        pads_.erase(it);
        break;
    }
    // A pad pulled out while its button was held lets go.
    if (std::find(padsHeld_.begin(), padsHeld_.end(), instance) != padsHeld_.end()) PressSource(false, 0, instance);
}

// Joins the keys and the gamepads into one button: the pointer goes down with the first source
// held and up when the last lets go. Space down presses, Enter down adds its bit (keysHeld_ 1,
// then 3) and sends nothing, Space up leaves 2, and Enter up reaches 0 and releases. A nonzero
// keyBit names a key; with 0, pad is the gamepad's instance id.
void Window::PressSource(bool down, std::uint32_t keyBit, std::int32_t pad) {
    const bool wasHeld = keysHeld_ != 0 || !padsHeld_.empty();
    if (keyBit != 0) {
        if (down == ((keysHeld_ & keyBit) != 0)) return;  // no change (a key up without its down)
        keysHeld_ = down ? keysHeld_ | keyBit : keysHeld_ & ~keyBit;
    } else {
        const auto it = std::find(padsHeld_.begin(), padsHeld_.end(), pad);
        if (down == (it != padsHeld_.end())) return;
        if (down) {
            padsHeld_.push_back(pad);
        } else {
            padsHeld_.erase(it);
        }
    }
    const bool held = keysHeld_ != 0 || !padsHeld_.empty();
    // A press already under way by mouse or finger is not disturbed. The source is still recorded
    // as held, but since keyPressing_ stays false, its release sends nothing either.
    if (down && !wasHeld && !keyPressing_ && !mouseDown_ && !fingerDown_ && onPressSpot_) {
        if (const std::optional<host::Vec2> spot = onPressSpot_()) {
            // The spot is in game coordinates, from the area's bottom left with y up; Pointer
            // takes output pixels with y down.
            const host::Vec2 out{area_.x + spot->x, area_.Bottom() - spot->y};
            if (InArea(out)) {
                Pointer(kDown, out);
                keyPressing_ = true;
                // Kept so that the release lands where the press did, even if onPressSpot_ would
                // name another spot by then.
                keyPressAt_ = out;
            }
        }
    } else if (!held && keyPressing_) {
        Pointer(kUp, keyPressAt_);
        keyPressing_ = false;
    }
}

bool Window::Fullscreen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::ToggleFullscreen() {
    const bool full = Fullscreen();
    // Read before the switch: once fullscreen, the window's position and size are no longer the
    // windowed ones.
    if (!full) windowed_ = WindowedPlace();
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        host::log::Warning(std::string("window: fullscreen cannot be switched: ") + SDL_GetError());
    }
    UpdateGeometry();
}

// The live position and size while the window is an ordinary one; in fullscreen or minimised, the
// last place kept in windowed_. The result can therefore be saved at any moment.
WindowPlace Window::WindowedPlace() const {
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED)) != 0) return windowed_;
    WindowPlace p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    return p;
}

// The program's icon from the asset tree, for the title bar and the task
// switcher; a window without it is still a window.
void Window::SetIcon() {
    const auto file = host::Resources::Resolve("Icons/App-64", ".png");
    if (!file) return;
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds, which the 32-bit surface with its row length of
    // w * 4 relies on; n only receives the file's own channel count.
    unsigned char* px = stbi_load(file->string().c_str(), &w, &h, &n, 4);
    if (px == nullptr) {
        host::log::Warning("window: the icon " + file->string() + " cannot be read");
        return;
    }
    // The surface borrows px instead of copying it, so the pixels may be freed only after the
    // surface. SDL keeps its own copy of the icon.
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(px, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    stbi_image_free(px);
}

Window::~Window() {
    // Undoes a pause that this window caused, so the audio and the world do not stay paused after
    // it. This calls into world_ or onPause_, so both must still be alive here.
    if (paused_) SetPaused(false);
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    painter_.reset();  // its textures belong to the renderer
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    // Drop what is still queued for this window: a later window must not get it.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Finds the picture's place in the output: the logical screen at the largest scale that fits,
// centred, with bars on the other sides. If the logical size were 360x640 in an output of
// 1000x800, the scale would be min(2.78, 1.25) = 1.25 and area_ 450x800 at (275, 0). It must run
// after each size change, since drawing and pointer conversion both use its results.
void Window::UpdateGeometry() {
    SDL_GetWindowSize(window_, &winW_, &winH_);
    // On a high-DPI display the output has more pixels than the window has units, so both sizes
    // are kept. If the output size cannot be read, the two are taken as equal.
    if (SDL_GetRendererOutputSize(renderer_, &outW_, &outH_) != 0) {
        outW_ = winW_;
        outH_ = winH_;
    }
    // A portrait window from 9:16 to 9:21 is filled by a logical screen of its shape.
    list_.SetLogicalSize(host::FitLogicalScreen({static_cast<float>(outW_), static_cast<float>(outH_)}));
    const host::Vec2 logical = list_.LogicalSize();
    const float scale = std::min(static_cast<float>(outW_) / logical.x, static_cast<float>(outH_) / logical.y);
    area_ = {(static_cast<float>(outW_) - logical.x * scale) * 0.5f,
             (static_cast<float>(outH_) - logical.y * scale) * 0.5f, logical.x * scale, logical.y * scale};
    if (!area_.Empty()) host::UiSystem::Of(world_).SetScreenSize({area_.width, area_.height});
}

// Window units to game coordinates: scaled to output pixels, then measured from the area's bottom
// left with y up. With equal sizes and area_ 400x800 at (100, 0), window point (150, 200) becomes
// (50, 600).
host::Vec2 Window::WindowToGame(host::Vec2 w) const {
    const float sx = winW_ > 0 ? static_cast<float>(outW_) / static_cast<float>(winW_) : 1.f;
    const float sy = winH_ > 0 ? static_cast<float>(outH_) / static_cast<float>(winH_) : 1.f;
    return {w.x * sx - area_.x, area_.Bottom() - w.y * sy};
}

// The exact reverse of WindowToGame: with the same area, (50, 600) gives (150, 200) again. A
// change to one needs the same change in the other.
host::Vec2 Window::GameToWindow(host::Vec2 g) const {
    const float sx = winW_ > 0 ? static_cast<float>(outW_) / static_cast<float>(winW_) : 1.f;
    const float sy = winH_ > 0 ? static_cast<float>(outH_) / static_cast<float>(winH_) : 1.f;
    return {(g.x + area_.x) / sx, (area_.Bottom() - g.y) / sy};
}

bool Window::InArea(host::Vec2 p) const {
    return p.x >= area_.x && p.x <= area_.Right() && p.y >= area_.y && p.y <= area_.Bottom();
}

// Expects output pixels with y down. A press on the bars is dropped, but moves and releases are
// clamped to the edge, so a drag that leaves the picture still ends with its release. onPointer_,
// when set, takes the event in place of the world's queue.
void Window::Pointer(host::PointerPhase phase, host::Vec2 out) {
    if (phase == kDown && !InArea(out)) return;
    out.x = std::clamp(out.x, area_.x, area_.Right());
    out.y = std::clamp(out.y, area_.y, area_.Bottom());
    const host::Vec2 fromTop{out.x - area_.x, out.y - area_.y};
    if (onPointer_) {
        onPointer_(phase, fromTop);
    } else {
        world_.PointerInput().Queue(host::PointerFromTop(phase, fromTop, area_.height));
    }
    ++stats_.pointerEvents;
}

void Window::HandleEvent(const SDL_Event& e) {
    const float sx = winW_ > 0 ? static_cast<float>(outW_) / static_cast<float>(winW_) : 1.f;
    const float sy = winH_ > 0 ? static_cast<float>(outH_) / static_cast<float>(winH_) : 1.f;
    switch (e.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_MOVED:
                    UpdateGeometry();
                    // Only an ordinary window updates the kept place, so a move or resize event
                    // that comes with fullscreen or minimising does not overwrite it.
                    if (!Fullscreen() && !minimised_) windowed_ = WindowedPlace();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimised_ = true;
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    minimised_ = false;
                    // Being hidden and losing focus are tracked apart, and each return passes the
                    // other's flag. A window minimised and then restored without focus stays
                    // paused until the focus comes back.
                    Resume(focusLost_);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focusLost_ = true;
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focusLost_ = false;
                    Resume(minimised_);
                    break;
                case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: {
            if (e.key.repeat != 0) break;  // a held key's repeats
            const SDL_Keycode key = e.key.keysym.sym;
            const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
                if (onEscape_) onEscape_();
            } else if (key == SDLK_F11 || (enter && (e.key.keysym.mod & KMOD_ALT) != 0)) {
                // Tested before the plain Enter case, so Alt+Enter switches fullscreen without
                // also pressing.
                ToggleFullscreen();
            } else if (key == SDLK_SPACE || enter) {
                PressSource(true, key == SDLK_SPACE ? kSpaceBit : kEnterBit, 0);
            }
            break;
        }
        case SDL_KEYUP: {
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_SPACE) PressSource(false, kSpaceBit, 0);
            // After Alt+Enter this release has no recorded press, and PressSource ignores it.
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER) PressSource(false, kEnterBit, 0);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); break;     // a device index
        case SDL_CONTROLLERDEVICEREMOVED: CloseController(e.cdevice.which); break;  // an instance id
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (e.cbutton.button != SDL_CONTROLLER_BUTTON_A) break;
            const bool open = std::any_of(pads_.begin(), pads_.end(), [&](SDL_GameController* pad) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cbutton.which;
            });
            // Only pads still in pads_ count: a late press from one already removed would leave an
            // id in padsHeld_ and keep the button held.
            if (open) PressSource(e.type == SDL_CONTROLLERBUTTONDOWN, 0, e.cbutton.which);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // The mouse events SDL makes from touches carry SDL_TOUCH_MOUSEID; the finger events
            // already report those touches. Mouse, finger and keys shut each other out, so one
            // press runs at a time.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerDown_) break;
            if (mouseDown_ || keyPressing_) break;
            {
                const host::Vec2 at{static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy};
                // The area is tested first, so a click on the bars does not use up the wait for a
                // resuming press. The press that resumes is swallowed whole: mouseDown_ stays
                // false, so its moves and release are ignored too.
                if (!InArea(at) || TakeResumingPress()) break;
                Pointer(kDown, at);
                mouseDown_ = true;
            }
            break;
        case SDL_MOUSEMOTION:
            // Without a press there is nothing to report: the game gets drags, not hovering.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            Pointer(kMove, {static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            Pointer(kUp, {static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy});
            mouseDown_ = false;
            break;
        case SDL_FINGERDOWN:
            if (fingerDown_ || mouseDown_ || keyPressing_) break;
            {
                // Touch positions are normalised over the window.
                const host::Vec2 at{e.tfinger.x * static_cast<float>(outW_), e.tfinger.y * static_cast<float>(outH_)};
                if (!InArea(at) || TakeResumingPress()) break;
                Pointer(kDown, at);
                fingerDown_ = true;
                // This one finger is followed until it lifts; others that touch meanwhile are
                // ignored by their ids.
                finger_ = e.tfinger.fingerId;
            }
            break;
        case SDL_FINGERMOTION:
            if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
            Pointer(kMove, {e.tfinger.x * static_cast<float>(outW_), e.tfinger.y * static_cast<float>(outH_)});
            break;
        case SDL_FINGERUP:
            if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
            Pointer(kUp, {e.tfinger.x * static_cast<float>(outW_), e.tfinger.y * static_cast<float>(outH_)});
            fingerDown_ = false;
            break;
        default: break;
    }
}

void Window::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) HandleEvent(e);
}

void Window::SetPaused(bool paused) {
    // Before the early return, so a call to resume ends the wait for a press even when nothing is
    // paused.
    if (!paused) awaitTouch_ = false;
    if (paused == paused_) return;
    paused_ = paused;
    // The unfinished part of a step is dropped, so a pause starts and ends without leftover time.
    accumulator_ = 0;
    // onPause_, when set, replaces both default calls, so whoever sets it must pause the audio and
    // tell the world itself.
    if (onPause_) {
        onPause_(paused);
    } else {
        host::app::SetAudioPaused(paused);
        world_.NotifyAppPause(paused);
    }
}

void Window::Resume(bool stillHidden) {
    if (stillHidden) {
        SetPaused(true);
    } else if (options_.touchToResume && paused_ && steps_ > 0) {
        // (Before the first step a new window's focus may come and go while
        // the window manager places it: nothing to wait for yet.)
        awaitTouch_ = true;  // the next press resumes
    } else {
        SetPaused(false);
    }
}

// True when this press was spent on resuming and must not reach the game.
bool Window::TakeResumingPress() {
    if (!awaitTouch_) return false;
    SetPaused(false);
    return true;
}

void Window::RunSteps(int steps) {
    // Paused and closed are looked at before each step, so a change made during one ends the batch
    // early.
    for (int i = 0; i < steps && !paused_ && !closed_; ++i) {
        world_.Step(options_.stepSeconds);
        ++steps_;
        if (onStep_) onStep_(steps_);
    }
}

void Window::Draw() {
    // A screenshot asked for while nothing is drawn stays pending until the next frame that is.
    if (minimised_ || area_.Empty()) return;
    host::DrawSystem::Of(world_).Build(list_);
    painter_->Draw(list_);
    const bool shot = !shotFile_.empty();
    if (shot || keepPixels_) {
        pixelsW_ = outW_;
        pixelsH_ = outH_;
        pixels_.resize(static_cast<std::size_t>(outW_) * static_cast<std::size_t>(outH_) * 4);
        // Read before the present, after which the back buffer's contents are no longer defined.
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels_.data(), outW_ * 4) != 0) {
            host::log::Error(std::string("window: reading the frame's pixels failed: ") + SDL_GetError());
            // Empty pixels mark the failed read, which the screenshot code below tests before
            // writing.
            pixels_.clear();
        } else {
            for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;  // an opaque picture
        }
        if (shot) {
            if (pixels_.empty() ||
                stbi_write_png(shotFile_.string().c_str(), outW_, outH_, 4, pixels_.data(), outW_ * 4) == 0) {
                host::log::Error("screenshot \"" + shotFile_.string() + "\" could not be written");
            }
            // One request gives one attempt: a failed write is logged, not repeated on each frame.
            shotFile_.clear();
        }
    }
    SDL_RenderPresent(renderer_);
    ++stats_.frames;
}

// One frame in real time: events first, so a pause or close counts at once, then as many fixed
// steps as the elapsed time holds, then the drawing. With steps of 1/60 s at speed 1, a frame of
// 0.04 s holds 2.4 steps: 2 run and 0.4 of a step waits in accumulator_.
void Window::RunFrame() {
    PumpEvents();
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double wall = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    // Moved on even while paused, so the time spent paused is never made up afterwards.
    lastCounter_ = now;
    if (!paused_) {
        // A long stall counts as a quarter second at most, scaled by the speed afterwards.
        accumulator_ += std::min(wall, 0.25) * options_.speed;
        int steps = static_cast<int>(accumulator_ / options_.stepSeconds);
        accumulator_ -= steps * options_.stepSeconds;
        // Fast-forward needs room for more steps per frame than real time does.
        const int cap = std::max(options_.maxStepsPerFrame, static_cast<int>(std::ceil(options_.speed * 2)));
        // Steps over the cap are lost, not postponed, since the accumulator has already given them
        // up. At speed 1 with maxStepsPerFrame 5, a stall worth 15 steps runs 5 and counts 10 as
        // dropped; at speed 10 the cap would be 20.
        if (steps > cap) {
            stats_.droppedSteps += static_cast<std::uint64_t>(steps - cap);
            steps = cap;
        }
        RunSteps(steps);
    }
    if (minimised_) {
        SDL_Delay(20);  // nothing to show: do not spin
        return;
    }
    Draw();
    // With no vsync to wait for, a short sleep keeps the loop from taking a whole core.
    if (!options_.vsync) SDL_Delay(1);
}

// Runs a given number of steps whatever the clock says, though a pause or close still stops them.
// The counter is reset at the end so that a RunFrame afterwards does not count this time as well.
void Window::StepFrames(int steps) {
    PumpEvents();
    RunSteps(steps);
    Draw();
    lastCounter_ = SDL_GetPerformanceCounter();
}

void Window::Run() {
    // Time between the constructor and this call is left out of the first frame.
    lastCounter_ = SDL_GetPerformanceCounter();
    while (!closed_) RunFrame();
}

}  // namespace backend
