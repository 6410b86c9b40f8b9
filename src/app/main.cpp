// The juicebelt program: the game in a window when a display exists, else
// headless (fixed steps as fast as the machine goes, screenshots drawn
// offscreen). Both run one GameSession (session.h).
// Rule: every refused option or unusable path ends the run with one error
// line naming it and exit status 1 (2: the run itself logged errors).
#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/session.h"
#include "backend/offscreen.h"
#include "backend/sdl_audio.h"
#include "backend/window.h"
#include "host/draw_system.h"
#include "host/error.h"
#include "host/log.h"
#include "host/world.h"

namespace {

// CLI::Range lets NaN through (every comparison with it is false); infinities are refused here too.
const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
        double v = 0;
        if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v)) return "not a finite number: " + text;
        return {};
    },
    "FINITE");

// "shot.png" -> "shot_000120.png".
std::filesystem::path Numbered(const std::string& screenshot, std::uint64_t frame) {
    const std::filesystem::path p(screenshot);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%06llu", static_cast<unsigned long long>(frame));
    return p.parent_path() / (p.stem().string() + suffix + p.extension().string());
}

bool MakeShotFolder(const std::string& screenshot) {
    try {
        const std::filesystem::path folder = std::filesystem::path(screenshot).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder);
        return true;
    } catch (const std::exception& e) {
        host::log::Error(e.what());
        return false;
    }
}

int Verdict(const app::GameSession& s) { return s.ErrorCount() == 0 ? 0 : 2; }

void PrintSummary(app::GameSession& s, double wall) {
    host::World& w = s.World();
    std::printf("scene %s: %llu frames, %.2f s of game time, %.3f s wall\n", s.Scene().c_str(),
                static_cast<unsigned long long>(s.Frames()), w.Time(), wall);
    std::printf("objects: %zu now, %zu at most; routines running: %zu; timers: %zu\n", w.ObjectCount(), s.PeakObjects(),
                w.RunningRoutineCount(), w.ActiveTimerCount());
    std::printf("log: %zu lines, %zu errors\n", s.LogLines(), s.ErrorCount());
}

int RunHeadless(app::GameSession& s) {
    const app::RunOptions& o = s.Options();
    std::unique_ptr<backend::OffscreenRenderer> shot;
    host::DrawList list;
    int written = 0;
    if (!o.screenshot.empty()) {
        if (!MakeShotFolder(o.screenshot)) return 1;
        const host::Vec2 logical = list.LogicalSize();
        const int height = static_cast<int>(static_cast<float>(o.screenshotWidth) * logical.y / logical.x + 0.5f);
        try {
            shot = std::make_unique<backend::OffscreenRenderer>(o.screenshotWidth, height);
        } catch (const std::exception& e) {
            host::log::Error(e.what());
            return 1;
        }
    }
    auto writeShot = [&](const std::filesystem::path& file) {
        host::DrawSystem::Of(s.World()).Build(list);
        shot->Draw(list);
        if (shot->SavePng(file)) ++written;
    };
    if (shot && o.screenshotEvery > 0) {
        s.SetFrameHook([&](std::uint64_t frame) {
            if (frame % static_cast<std::uint64_t>(o.screenshotEvery) == 0) writeShot(Numbered(o.screenshot, frame));
        });
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < o.frames; ++i) s.Step();
    if (shot) writeShot(o.screenshot);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    PrintSummary(s, wall);
    if (shot) std::printf("screenshots: %d written (%d x %d)\n", written, shot->Width(), shot->Height());
    return Verdict(s);
}

int RunWindow(app::GameSession& s, std::unique_ptr<backend::Window> window, bool framesGiven) {
    const app::RunOptions& o = s.Options();
    if (!o.screenshot.empty() && !MakeShotFolder(o.screenshot)) return 1;
    window->SetEscapeHandler([&s] { s.Back(); });
    backend::Window* win = window.get();
    window->SetStepHandler([&, win](std::uint64_t step) {
        if (o.screenshotEvery > 0 && !o.screenshot.empty() &&
            step % static_cast<std::uint64_t>(o.screenshotEvery) == 0) {
            win->RequestScreenshot(Numbered(o.screenshot, step));
        }
        if (framesGiven && static_cast<std::int64_t>(step) >= o.frames) win->Close();
    });
    const auto t0 = std::chrono::steady_clock::now();
    // The window steps the session's world; the session counts nothing here.
    while (!window->Closed()) window->RunFrame();
    if (!o.screenshot.empty()) {
        window->RequestScreenshot(o.screenshot);
        window->StepFrames(0);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("window: %llu steps, %llu frames drawn, %.2f s of game time, %.3f s wall\n",
                static_cast<unsigned long long>(window->Steps()),
                static_cast<unsigned long long>(window->GetStats().frames), s.World().Time(), wall);
    std::printf("log: %zu lines, %zu errors\n", s.LogLines(), s.ErrorCount());
    return Verdict(s);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Juicebelt: hold the screen to drive the hammer, fill the cups, win the level"};
    app::RunOptions o;
    bool headless = false;
    cli.add_flag("--headless", headless, "no window: run fixed steps as fast as possible");
    cli.add_option("--scene", o.scene, "template of the scene to run (default: Scenes/Start, else Scenes/Demo)");
    auto* framesOpt =
        cli.add_option("--frames", o.frames, "frames to run (headless: default 600; window: until closed)")
            ->check(CLI::Range(std::int64_t{0}, std::int64_t{100000000}));
    cli.add_option("--fps", o.fps, "fixed simulation steps per second")->check(kFinite)->check(CLI::Range(1.0, 1000.0));
    cli.add_option("--speed", o.speed, "fast-forward factor of the window (game seconds per wall second)")
        ->check(kFinite)
        ->check(CLI::Range(0.01, 1000.0));
    cli.add_option("--seed", o.seed, "random seed");
    cli.add_option("--assets", o.assets, "asset root (default: the build's assets/ or $JUICEBELT_ASSETS)");
    cli.add_option("--data-dir", o.dataDir,
                   "persistent data directory (default: $JUICEBELT_DATA_DIR or XDG data home)");
    cli.add_flag("--mute", o.mute, "no sound");
    cli.add_flag("--reset-save", o.resetSave,
                 "start a new game: move the saves aside (kept as <file>.broken-<time>), one line says where");
    auto* shotOpt = cli.add_option("--screenshot", o.screenshot, "write the last frame as a PNG to this file");
    cli.add_option("--screenshot-every", o.screenshotEvery,
                   "also write every Nth frame, to the --screenshot name with _<frame> before the extension")
        ->check(CLI::Range(1, 100000000))
        ->needs(shotOpt);
    cli.add_option("--screenshot-width", o.screenshotWidth, "headless screenshot width in pixels (height: 9:16)")
        ->check(CLI::Range(9, 4320))
        ->needs(shotOpt);
    // Options of the autoplay player and the replay, which come later.
    std::string reserved;
    bool reservedFlag = false;
    for (const char* name : {"--levels", "--record", "--replay", "--report"}) {
        cli.add_option(name, reserved, "(not available yet)")->group("Later");
    }
    auto* autoplay = cli.add_flag("--autoplay", reservedFlag, "(not available yet)")->group("Later");
    CLI11_PARSE(cli, argc, argv);
    for (const char* name : {"--levels", "--record", "--replay", "--report"}) {
        if (cli.count(name) > 0) {
            std::fprintf(stderr, "%s is not available yet\n", name);
            return 1;
        }
    }
    for (CLI::Option* opt : {autoplay}) {
        if (opt->count() > 0) {
            std::fprintf(stderr, "%s is not available yet\n", opt->get_name().c_str());
            return 1;
        }
    }
    const bool framesGiven = framesOpt->count() > 0;

    host::ConsoleSink console;
    host::log::AddSink(&console);
    app::GameSession session(o);
    if (!session.Start()) return 1;

    if (!headless) {
        if (!backend::DisplayAvailable()) {
            std::printf("no display: running headless\n");
        } else {
            backend::WindowOptions wo;
            wo.stepSeconds = session.StepSeconds();
            wo.speed = o.speed;
            try {
                auto window = std::make_unique<backend::Window>(session.World(), wo);
                // Sound only in a window, and not with --mute (the settings
                // store's sound switch is left as the player set it).
                backend::SdlAudio sound;
                if (!o.mute) sound.Open();
                return RunWindow(session, std::move(window), framesGiven);
            } catch (const std::exception& e) {
                std::printf("the window did not open (%s): running headless\n", e.what());
            }
        }
    }
    return RunHeadless(session);
}
