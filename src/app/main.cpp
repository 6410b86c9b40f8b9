// The juicebelt program: the game in a window when a display exists, else
// headless (fixed steps as fast as the machine goes, screenshots drawn
// offscreen). Both run one GameSession (session.h).
// Rule: every refused option or unusable path ends the run with one error
// line naming it and exit status 1 (2: the run itself logged errors; 3: the
// autoplay won fewer levels than asked).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/cli_checks.h"
#include "app/crash_report.h"
#include "app/session.h"
#include "autoplay/autoplay.h"
#include "autoplay/balance.h"
#include "autoplay/replay.h"
#include "autoplay/run.h"
#include "backend/offscreen.h"
#include "backend/sdl_audio.h"
#include "backend/window.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/draw/draw_system.h"
#include "host/draw/screen_fit.h"
#include "host/io/app.h"
#include "host/io/log_file.h"
#include "host/io/storage.h"
#include "host/ui/canvas.h"

namespace {

using app::kFinite;

// "shot.png" -> "shot_000120.png".
std::filesystem::path Numbered(const std::string& screenshot, std::uint64_t frame) {
    const std::filesystem::path p(screenshot);
    char suffix[32];
    // Six digits is a minimum, so names sort in frame order up to 999999; a longer number is not
    // cut (1234567 gives "_1234567"). Even the largest 64-bit value has 20 digits, which fits the
    // buffer.
    std::snprintf(suffix, sizeof suffix, "_%06llu", static_cast<unsigned long long>(frame));
    return p.parent_path() / (p.stem().string() + suffix + p.extension().string());
}

// Called before the first frame, so an unusable folder ends the run early instead of after all the
// work. A folder that already exists is no error.
bool MakeShotFolder(const std::string& screenshot) {
    try {
        const std::filesystem::path folder = std::filesystem::path(screenshot).parent_path();
        // A bare file name such as "shot.png" has an empty parent path, which cannot be created
        // and needs no folder.
        if (!folder.empty()) std::filesystem::create_directories(folder);
        return true;
    } catch (const std::exception& e) {
        host::log::Error(e.what());
        return false;
    }
}

// Turns the session's error count into the exit status, so a run that finished but logged errors
// can be told from one refused with 1.
int Verdict(const app::GameSession& s) { return s.ErrorCount() == 0 ? 0 : 2; }

void PrintSummary(app::GameSession& s, double wall) {
    host::World& w = s.World();
    std::printf("scene %s: %llu frames, %.2f s of game time, %.3f s wall\n", s.Scene().c_str(),
                static_cast<unsigned long long>(s.Frames()), w.Time(), wall);
    std::printf("objects: %zu now, %zu at most; routines running: %zu; timers: %zu\n", w.ObjectCount(), s.PeakObjects(),
                w.Sched().RunningRoutineCount(), w.Sched().ActiveTimerCount());
    std::printf("log: %zu lines, %zu errors\n", s.LogLines(), s.ErrorCount());
    // What the main page's notice says, for a run nobody watches.
    game::GameView view;
    s.Face().ReadBrief(view);
    if (view.unsaved != nullptr) {
        std::printf("progress cannot be saved: %s\n", view.unsaved->message.c_str());
        if (view.unsavedGold > 0) {
            std::printf("gold earned and not saved: %lld\n", static_cast<long long>(view.unsavedGold));
        }
    }
}

// The offscreen picture of --screenshot: as wide as asked and as tall as
// asked (default: the 9:16 screen's height for that width); `list` gets the
// logical screen of that shape (screen_fit.h), so a tall picture shows a tall
// phone's screen filled, not banded. None (the cause logged) when its folder
// or renderer cannot be made.
std::unique_ptr<backend::OffscreenRenderer> MakeShotRenderer(const app::RunOptions& o, host::DrawList& list) {
    if (!MakeShotFolder(o.screenshot)) return nullptr;
    const int width = o.screenshotWidth;
    const int height =
        o.screenshotHeight > 0 ? o.screenshotHeight : static_cast<int>(static_cast<float>(width) * 16.f / 9.f + 0.5f);
    list.SetLogicalSize(host::FitLogicalScreen({static_cast<float>(width), static_cast<float>(height)}));
    try {
        return std::make_unique<backend::OffscreenRenderer>(width, height);
    } catch (const std::exception& e) {
        host::log::Error(e.what());
        return nullptr;
    }
}

int RunHeadless(app::GameSession& s) {
    const app::RunOptions& o = s.Options();
    std::unique_ptr<backend::OffscreenRenderer> shot;
    host::DrawList list;
    int written = 0;
    if (!o.screenshot.empty()) {
        shot = MakeShotRenderer(o, list);
        if (!shot) return 1;
        // The UI's screen is the logical one: canvas units map to it uniformly.
        host::UiSystem::Of(s.World()).SetScreenSize(list.LogicalSize());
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

// Set while a window runs with the autoplay at the controls.
autoplay::Autoplay* autoplayInWindow = nullptr;

// The autoplay (or a replay) headless: as fast as it can, drawing only for
// the screenshots asked for; prints the level summary, the speed and the
// state hash, and writes the summary as CSV with --report.
int RunAutoplayHeadless(const app::RunOptions& o, int levels, const std::string& record, const std::string& replay,
                        const std::string& report) {
    autoplay::AutoplayOptions ao;
    ao.seed = o.seed;
    ao.levels = levels;
    ao.dataDir = o.dataDir;
    ao.assets = o.assets;
    ao.record = record;
    ao.replay = replay;
    ao.fps = o.fps;
    ao.player.seed = o.seed;
    std::unique_ptr<backend::OffscreenRenderer> shot;
    host::DrawList list;
    int written = 0;
    if (!o.screenshot.empty()) {
        shot = MakeShotRenderer(o, list);
        if (!shot) return 1;
        ao.screen = list.LogicalSize();
        // Every Nth frame (default: every 10 s of game time), the last one
        // under the name itself.
        const std::uint64_t every = o.screenshotEvery > 0 ? static_cast<std::uint64_t>(o.screenshotEvery)
                                                          : static_cast<std::uint64_t>(o.fps * 10);
        ao.frameHook = [&, every](host::World& world, std::uint64_t frame) {
            if (frame % every != 0) return;
            host::DrawSystem::Of(world).Build(list);
            shot->Draw(list);
            const std::filesystem::path numbered = Numbered(o.screenshot, frame);
            std::error_code ec;
            if (shot->SavePng(numbered)) {
                ++written;
                // The latest picture under the name itself: a copy of the file
                // just written, not a second encoding of the same pixels.
                const auto over = std::filesystem::copy_options::overwrite_existing;
                if (std::filesystem::copy_file(numbered, o.screenshot, over, ec)) return;
            }
            shot->SavePng(o.screenshot);
        };
    }
    const autoplay::AutoplayResult r = autoplay::RunAutoplay(ao);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return r.stopSignal != 0 ? 128 + r.stopSignal : 1;  // the shell's status for a run a signal ended
    }
    std::printf("%s", r.report.Table().c_str());
    std::printf("%llu frames, %.1f s of game time in %.2f s wall (%.0fx), %zu pointer events, %zu error lines\n",
                static_cast<unsigned long long>(r.frames), r.gameSeconds, r.wallSeconds, r.Speed(), r.eventsSent,
                r.errorLines);
    if (shot) std::printf("screenshots: %d written (%d x %d)\n", written, shot->Width(), shot->Height());
    if (!report.empty()) {
        try {
            host::WriteOutputFile(report, r.report.Csv());  // every step checked: a full disk fails here
        } catch (const std::exception& e) {
            std::fprintf(stderr, "--report: %s\n", e.what());
            return 1;
        }
    }
    std::printf("state hash %016llx\n", static_cast<unsigned long long>(r.hash));
    if (!r.AllWon()) {
        std::fprintf(stderr, "autoplay: won %d of the %d levels asked\n", r.report.Won(), r.levelsAsked);
        return 3;
    }
    return r.errorLines == 0 ? 0 : 2;
}

int RunWindow(app::GameSession& s, std::unique_ptr<backend::Window> window, bool framesGiven) {
    const app::RunOptions& o = s.Options();
    if (!o.screenshot.empty() && !MakeShotFolder(o.screenshot)) return 1;
    game::GameFace& face = s.Face();
    // The back key asks "Leave this level?" during a run (the session's Back).
    window->SetEscapeHandler([&s] { s.Back(); });
    window->SetPointerHandler([&face](host::PointerPhase phase, host::Vec2 at) { face.PointerFromTop(phase, at); });
    window->SetPauseHandler([&face, &s](bool paused) {
        face.Pause(paused);
        s.ShowPaused(paused);
    });
    window->SetPressSpotHandler([&s] { return s.PressSpot(); });
    backend::Window* win = window.get();
    window->SetStepHandler([&, win](std::uint64_t step) {
        if (autoplayInWindow != nullptr) autoplayInWindow->BeforeStep();
        if (o.screenshotEvery > 0 && !o.screenshot.empty() &&
            step % static_cast<std::uint64_t>(o.screenshotEvery) == 0) {
            win->RequestScreenshot(Numbered(o.screenshot, step));
        }
        if (framesGiven && static_cast<std::int64_t>(step) >= o.frames) win->Close();
    });
    const auto t0 = std::chrono::steady_clock::now();
    // The window steps the session's world; the session counts nothing here.
    // Each drawn frame's time (events, steps, drawing, present) is kept for
    // the summary: how many took longer than a 60 Hz screen's 16.7 ms, and
    // how many missed a whole refresh (33.3 ms).
    std::vector<float> frameMs;
    frameMs.reserve(1 << 16);
    while (!window->Closed()) {
        const std::uint64_t drawn = window->GetStats().frames;
        const auto f0 = std::chrono::steady_clock::now();
        window->RunFrame();
        if (window->GetStats().frames == drawn) continue;  // nothing drawn (minimised)
        frameMs.push_back(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - f0).count());
    }
    if (!o.screenshot.empty()) {
        window->RequestScreenshot(o.screenshot);
        window->StepFrames(0);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The window's size and place for the next start (not the fullscreen one).
    try {
        backend::SaveWindowPlace(window->WindowedPlace());
    } catch (const std::exception& e) {
        host::log::Warning(std::string("the window's place is not kept: ") + e.what());
    }
    std::printf("window: %llu steps, %llu frames drawn, %.2f s of game time, %.3f s wall\n",
                static_cast<unsigned long long>(window->Steps()),
                static_cast<unsigned long long>(window->GetStats().frames), s.World().Time(), wall);
    if (!frameMs.empty()) {
        const auto over = [&](float ms) {
            return static_cast<long long>(
                std::count_if(frameMs.begin(), frameMs.end(), [ms](float f) { return f > ms; }));
        };
        const long long late = over(1000.f / 60.f), missed = over(2000.f / 60.f);
        std::sort(frameMs.begin(), frameMs.end());
        const auto at = [&](double q) { return frameMs[static_cast<std::size_t>(q * double(frameMs.size() - 1))]; };
        std::printf(
            "window frames: %zu drawn, %lld over 16.7 ms, %lld over 33.3 ms; p50 %.2f ms, p99 %.2f ms, max "
            "%.2f ms; %llu steps dropped\n",
            frameMs.size(), late, missed, at(0.5), at(0.99), frameMs.back(),
            static_cast<unsigned long long>(window->GetStats().droppedSteps));
    }
    std::printf("log: %zu lines, %zu errors\n", s.LogLines(), s.ErrorCount());
    return Verdict(s);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Juicebelt: hold the screen to drive the hammer, fill the cups, win the level"};
    cli.set_version_flag("--version", "juicebelt " + host::app::Version());
    bool verbose = false;
    cli.add_flag("--verbose", verbose,
                 "show info lines on the console too (the log file in the data directory has them all)");
    app::RunOptions o;
    bool headless = false;
    cli.add_flag("--headless", headless, "no window: run fixed steps as fast as possible");
    cli.add_option("--scene", o.scene, "template of the scene to run (default: Scenes/Start, else Scenes/Demo)");
    auto* framesOpt =
        cli.add_option("--frames", o.frames, "frames to run (headless: default 600; window: until closed)")
            ->check(CLI::Range(std::int64_t{0}, static_cast<std::int64_t>(autoplay::kMaxReplayFrames)));
    cli.add_option("--fps", o.fps, "fixed simulation steps per second")->check(kFinite)->check(CLI::Range(1.0, 1000.0));
    cli.add_option("--speed", o.speed, "fast-forward factor of the window (game seconds per wall second)")
        ->check(kFinite)
        ->check(CLI::Range(0.01, 1000.0));
    cli.add_option("--seed", o.seed, "random seed (0 to 2^64 - 1)")->check(app::kSeed);
    cli.add_option("--assets", o.assets,
                   "asset root (default: $JUICEBELT_ASSETS, else the installed share/juicebelt/assets beside the "
                   "program, else the build's assets/)");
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
    cli.add_option("--screenshot-width", o.screenshotWidth, "headless screenshot width in pixels (default 540)")
        ->check(CLI::Range(9, 4320))
        ->needs(shotOpt);
    cli.add_option("--screenshot-height", o.screenshotHeight,
                   "headless screenshot height in pixels (default: 9:16 to the width); a portrait picture up to "
                   "9:21 shows a taller phone's screen filled, a replay needs the height its record had")
        ->check(CLI::Range(16, 8640))
        ->needs(shotOpt);
    // The autoplay player and the replay.
    bool autoplay = false;
    std::string levelsText, record, replay, report;
    cli.add_flag("--autoplay", autoplay, "the game plays itself (headless: as fast as it can, drawing off)");
    cli.add_option("--levels", levelsText, "with --autoplay: levels to win, a number or \"all\" (default all)");
    cli.add_option("--record", record, "with --autoplay: write the pointer input with frame numbers to FILE");
    cli.add_option("--replay", replay, "replay FILE's pointer input (its seed and frame rate), headless");
    cli.add_option("--report", report, "with --autoplay or --replay: write the level summary as CSV to FILE");
    // The balance run and the merge of its reports.
    bool balance = false;
    std::string seedsText, profilesText, outDir = "balance-report";
    std::vector<std::string> merge;
    int workers = 0;
    cli.add_flag("--balance", balance,
                 "play every level with every player profile over a range of seeds and write a report folder "
                 "(runs.csv, economy.csv, index.html)");
    cli.add_option("--seeds", seedsText, "with --balance: the seeds, A-B or a count N for 1-N (default 1-100)");
    cli.add_option("--profiles", profilesText,
                   "with --balance: comma list of profiles (default: skilled,novice,hold always,tap only)");
    cli.add_option("--jobs", workers, "with --balance: worker processes (default: one per core)")
        ->check(CLI::Range(1, 1024));
    bool noEconomy = false;
    cli.add_flag("--no-economy", noEconomy, "with --balance: leave out the skilled player's campaigns");
    cli.add_option("--out", outDir, "with --balance or --merge: the report folder (default balance-report)");
    cli.add_option("--merge", merge, "write one report from the CSVs of these report folders (into --out)");
    CLI11_PARSE(cli, argc, argv);
    int levels = 0;
    if (!levelsText.empty() && levelsText != "all") {
        char* end = nullptr;
        const long n = std::strtol(levelsText.c_str(), &end, 10);
        if (end == levelsText.c_str() || *end != '\0' || n < 1 || n > 100000) {
            std::fprintf(stderr, "--levels: \"%s\" is neither a number of levels (1 or more) nor \"all\"\n",
                         levelsText.c_str());
            return 1;
        }
        levels = static_cast<int>(n);
    }
    if (balance || !merge.empty()) {
        if (balance && !merge.empty()) {
            std::fprintf(stderr, "--balance and --merge cannot be used together\n");
            return 1;
        }
        if (!merge.empty()) {
            std::vector<std::filesystem::path> inputs(merge.begin(), merge.end());
            return autoplay::MergeBalance(inputs, outDir);
        }
        autoplay::BalanceOptions bo;
        bo.levels = levels;
        bo.workers = workers;
        bo.out = outDir;
        bo.economy = !noEconomy;
        bo.assets = o.assets;
        if (!seedsText.empty()) {
            unsigned long long a = 0, b = 0;
            char tail = 0;
            if (std::sscanf(seedsText.c_str(), "%llu-%llu%c", &a, &b, &tail) == 2 && a <= b) {
                bo.seedFirst = a;
                bo.seedLast = b;
            } else if (std::sscanf(seedsText.c_str(), "%llu%c", &a, &tail) == 1 && a >= 1 &&
                       seedsText.find('-') == std::string::npos) {
                bo.seedFirst = 1;
                bo.seedLast = a;
            } else {
                std::fprintf(stderr, "--seeds: \"%s\" is neither A-B (A <= B) nor a count\n", seedsText.c_str());
                return 1;
            }
        }
        for (std::size_t at = 0; !profilesText.empty() && at <= profilesText.size();) {
            const std::size_t comma = std::min(profilesText.find(',', at), profilesText.size());
            bo.profiles.push_back(profilesText.substr(at, comma - at));
            at = comma + 1;
        }
        return autoplay::RunBalance(bo);
    }
    for (const auto& [name, given] : {std::pair<const char*, bool>{"--levels", !levelsText.empty()},
                                      {"--record", !record.empty()},
                                      {"--report", !report.empty()}}) {
        if (given && !autoplay && replay.empty()) {
            std::fprintf(stderr, "%s needs --autoplay\n", name);
            return 1;
        }
    }
    if (!replay.empty() && !record.empty()) {
        std::fprintf(stderr, "--record and --replay cannot be used together\n");
        return 1;
    }
    for (const auto& [name, file] :
         {std::pair<const char*, const std::string&>{"--record", record}, {"--replay", replay}}) {
        if (!report.empty() && !file.empty() && app::SameFile(report, file)) {
            std::fprintf(stderr, "--report names the %s file \"%s\": the report would overwrite it\n", name,
                         file.c_str());
            return 1;
        }
    }
    const bool framesGiven = framesOpt->count() > 0;

    // The console shows warnings and errors (info too with --verbose); the
    // log file in the data directory keeps every line, from when the run
    // takes its data directory.
    host::ConsoleSink console(host::ConsoleSink::ForPlayer(verbose));
    host::log::AddSink(&console);
    host::FileLogSink logFile;
    host::log::AddSink(&logFile);
    host::data_dir::SetTakenObserver([&logFile](const std::filesystem::path& dir) { logFile.Open(dir); });
    struct ObserverOff {
        ~ObserverOff() { host::data_dir::SetTakenObserver(nullptr); }
    } observerOff;
    const bool windowWanted = !headless && replay.empty() && backend::DisplayAvailable();
    if ((autoplay || !replay.empty()) && !windowWanted) {
        if (o.resetSave) {
            std::fprintf(stderr,
                         "--reset-save does not go with a headless --autoplay or --replay (they play in a fresh "
                         "data directory unless --data-dir names one)\n");
            return 1;
        }
        if (const std::string bad = app::ValidateOptions(o); !bad.empty()) {
            std::fprintf(stderr, "%s\n", bad.c_str());
            return 1;
        }
        return RunAutoplayHeadless(o, levels, record, replay, report);
    }
    app::GameSession session(o);
    if (!session.Start()) return 1;
    // The data directory is ours now: last run's crash into the log, this
    // run's crash report there.
    app::crash::ReportPreviousCrash(host::data_dir::Path());
    app::crash::Install(host::data_dir::Path());
    app::crash::CrashIfAsked();

    if (!headless) {
        if (!backend::DisplayAvailable()) {
            std::printf("no display: running headless\n");
        } else {
            backend::WindowOptions wo;
            wo.stepSeconds = session.StepSeconds();
            wo.speed = o.speed;
            // A person plays: after a pause the game waits for their touch. The
            // autoplay, and a run of a given number of frames, go on at once.
            wo.touchToResume = !autoplay && !framesGiven;
            wo.place = backend::LoadWindowPlace();
            try {
                auto window = std::make_unique<backend::Window>(session.World(), wo);
                // The autoplay in a window: it answers each step's screen before the next step.
                std::unique_ptr<autoplay::Autoplay> player;
                if (autoplay) {
                    autoplay::AutoplaySettings ps;
                    ps.seed = o.seed;
                    player = std::make_unique<autoplay::Autoplay>(session.World(), ps);
                    player->BeforeStep();
                }
                autoplayInWindow = player.get();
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
