// The autoplay driver.
#include "autoplay/run.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <system_error>

#include "autoplay/replay.h"
#include "data/records.h"
#include "game/component_catalogue.h"
#include "game/game_state.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/app.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/ui/canvas.h"

namespace autoplay {

namespace {

// Longest a level attempt may take (the longest level runs about 170 s; the
// player gives up on a run after Autoplay::kGiveUpSeconds), plus the main page.
constexpr double kSecondsPerAttempt = Autoplay::kGiveUpSeconds + 60;
constexpr int kAttemptsPerLevel = 3;

struct ErrorCounter final : host::LogSink {
    std::size_t errors = 0;
    void Write(const host::LogLine& line) override { errors += line.level == host::LogLevel::Error ? 1 : 0; }
};

// A fresh folder for a run without a data directory, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "juicebelt-autoplay-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) throw host::GameError("cannot create a temporary data directory");
        path_ = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// SIGINT and SIGTERM during a run: the handler only notes the signal; the
// run's loop sees it, stops and unwinds as after its last frame, so the
// scratch folder is removed and the data directory's lock let go.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void NoteStopSignal(int sig) { stopSignal = sig; }

class StopSignals {
public:
    StopSignals() {
        stopSignal = 0;
        struct sigaction sa {};
        sa.sa_handler = NoteStopSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &oldInt_);
        sigaction(SIGTERM, &sa, &oldTerm_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// True when the folder holds anything but the lock a game leaves there.
bool HoldsProgress(const std::filesystem::path& dir) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() != "juicebelt.lock") return true;
    }
    return false;
}

// The process-wide state of one run: reset on the way in and out, the data
// directory pointed at the run's folder and given back afterwards.
class RunScope {
public:
    explicit RunScope(const std::filesystem::path& dataDir) {
        game::ResetGameState();
        host::data_dir::SetOverride(dataDir);
        host::prefs::Reload();
    }
    ~RunScope() {
        game::ResetGameState();
        host::data_dir::SetOverride(std::nullopt);
        host::prefs::Reload();
        host::Resources::ClearCache();
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
};

void Run(const AutoplayOptions& options, AutoplayResult& result) {
    std::unique_ptr<ScratchDir> scratch;
    std::filesystem::path dataDir = options.dataDir;
    if (dataDir.empty()) {
        scratch = std::make_unique<ScratchDir>();
        dataDir = scratch->path();
    }
    std::error_code ec;
    if (std::filesystem::exists(dataDir, ec) && !std::filesystem::is_directory(dataDir, ec)) {
        throw host::GameError("data directory \"" + dataDir.string() + "\" is not a folder");
    }
    PointerLog replay;
    const bool replaying = !options.replay.empty();
    if (replaying) replay = ReadPointerLog(options.replay);
    // A replay gives its hash only from a fresh start: saves already in the
    // folder would play another game.
    if (replaying && !scratch && HoldsProgress(dataDir)) {
        throw host::GameError("data directory \"" + dataDir.string() +
                              "\" already holds progress; a replay starts from a fresh one (leave out the data "
                              "directory or name an empty folder)");
    }
    const double fps = replaying ? replay.fps : options.fps;
    if (!(fps >= 1 && fps <= 1000)) throw host::GameError("the frame rate must be from 1 to 1000");
    const std::uint64_t seed = replaying ? replay.seed : options.seed;

    if (!options.assets.empty()) host::Resources::SetRoot(options.assets);
    RunScope scope(dataDir);
    host::data_dir::Path();  // takes the directory's lock; raises while another game holds it
    game::RegisterGameComponents();
    ErrorCounter counter;
    host::log::AddSink(&counter);
    struct SinkGuard {
        ErrorCounter* c;
        ~SinkGuard() { host::log::RemoveSink(c); }
    } sinkGuard{&counter};

    auto tpl = host::Resources::LoadTemplate(AutoplayOptions::kStartScene);
    if (!tpl) {
        throw host::GameError(std::string("no scene template \"") + AutoplayOptions::kStartScene + "\" under " +
                              host::Resources::Root().string());
    }
    auto world = std::make_unique<host::World>();
    world->Rng().Seed(seed);
    if (options.screen.x > 0 && options.screen.y > 0) host::UiSystem::Of(*world).SetScreenSize(options.screen);
    world->LoadScene(*tpl);

    int levels = options.levels;
    if (levels <= 0) levels = static_cast<int>(data::ScenesInfoDic::scenesInfoDic.size());
    std::uint64_t maxFrames = options.maxFrames;
    if (maxFrames == 0) {
        maxFrames = static_cast<std::uint64_t>(fps * kSecondsPerAttempt) *
                    static_cast<std::uint64_t>(levels * kAttemptsPerLevel + 1);
    }

    AutoplaySettings settings = options.player;
    settings.seed = seed;
    Autoplay player(*world, settings);
    PointerLog recorded;
    recorded.seed = seed;
    recorded.version = host::app::Version();
    recorded.fps = fps;
    host::World& w = *world;
    // The events are kept only for a record file: a long run without one
    // must not grow with its input.
    const bool recording = !options.record.empty();
    std::size_t sent = 0;
    player.SetSink([&w, &recorded, &sent, recording](const host::PointerEvent& e) {
        if (recording) recorded.events.push_back({w.FrameCount(), e});
        ++sent;
        w.QueuePointer(e);
    });
    Replayer replayer(replay);
    LevelTracker tracker;

    const double dt = 1.0 / fps;
    const auto t0 = std::chrono::steady_clock::now();
    StopSignals signals;
    while (stopSignal == 0) {
        if (replaying) {
            if (w.FrameCount() >= replay.frames) break;
            replayer.BeforeStep(w);
        } else {
            const LevelReport& report = tracker.Report();
            const bool settled = tracker.OnMainPage() && (report.rows.empty() || report.rows.back().finished);
            if (settled &&
                (report.Won() >= levels || static_cast<int>(report.rows.size()) >= levels * kAttemptsPerLevel)) {
                break;
            }
            if (w.FrameCount() >= maxFrames) break;
            player.BeforeStep();
        }
        w.Step(dt);
        tracker.AfterStep(w);
        if (options.frameHook) options.frameHook(w, w.FrameCount());
    }
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    result.frames = w.FrameCount();
    result.gameSeconds = w.Time();
    result.hash = StateHash(w);
    result.report = tracker.Report();
    result.eventsSent = replaying ? replayer.Fed() : sent;
    result.deadEndsLeft = player.DeadEndsLeft();
    result.giveUps = player.GiveUps();
    recorded.frames = w.FrameCount();
    world.reset();
    result.errorLines = counter.errors;
    if (stopSignal != 0) {
        result.stopSignal = stopSignal;
        throw host::GameError("stopped by signal " + std::to_string(stopSignal) + " after " +
                              std::to_string(result.frames) + " frames; nothing written");
    }
    if (recording) WritePointerLog(options.record, recorded);
    result.ok = true;
}

}  // namespace

AutoplayResult RunAutoplay(const AutoplayOptions& options) {
    AutoplayResult result;
    try {
        Run(options, result);
    } catch (const std::exception& e) {
        result.ok = false;
        result.error = e.what();
    }
    return result;
}

}  // namespace autoplay
