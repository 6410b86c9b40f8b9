// The autoplay driver.
#include "autoplay/run.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <system_error>

#include "autoplay/replay.h"
#include "data/data_center.h"
#include "data/records.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "framework/value_forms.h"
#include "game/component_catalogue.h"
#include "game/face.h"
#include "game/game_state.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/scene.h"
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
// Limits the rows of a played run and scales its default frame budget: with 10 levels wanted, it
// ends on the main page after 30 rows even if fewer than 10 were won.
constexpr int kAttemptsPerLevel = 3;

struct ErrorCounter final : host::LogSink {
    std::size_t errors = 0;
    void Write(const host::LogLine& line) override { errors += line.level == host::LogLevel::Error ? 1 : 0; }
};

// What the driver counts during a level run, from the game's own
// announcements: every contact of a piece with the hammer (a fruit crushed,
// an obstacle struck).
// NOTE: made after the run's state reset and gone before the next one, so
// its listeners are always in the event table it removes them from.
class RunCounters {
public:
    RunCounters() {
        fw::EventCenter::AddListener(fw::EventCode::PressYes,
                                     fw::CallBack<std::string>::Bind<&RunCounters::OnPress>(this));
    }
    ~RunCounters() {
        fw::EventCenter::RemoveListener(fw::EventCode::PressYes,
                                        fw::CallBack<std::string>::Bind<&RunCounters::OnPress>(this));
    }
    RunCounters(const RunCounters&) = delete;
    RunCounters& operator=(const RunCounters&) = delete;

    int crushes = 0, obstacleHits = 0;
    std::int64_t lastCrushTicks = 0;
    const host::World* world = nullptr;

private:
    void OnPress(std::string name) {
        // A piece that pours nothing and still meets the hammer is an obstacle (boards never announce).
        for (const auto& [id, info] : data::ObjectInfoDic::objectInfoInfoDic) {
            if (info.ObjectName != name) continue;
            if (fw::ParseInt(info.ObjectOutPut) > 0) {
                ++crushes;
                lastCrushTicks = world != nullptr ? world->GameTicks() : 0;
            } else {
                ++obstacleHits;
            }
            return;
        }
    }
};

// The object group and upgrade number that winning levels 1 .. level-1 at
// the first try gives: a win of level L moves a player whose group is L + 9
// to group L + 19 at upgrade number 1, unless L is the last level.
int GroupAtLevel(int level) {
    const int last = static_cast<int>(data::ScenesInfoDic::scenesInfoDic.size());
    int group = 10;
    for (int l = 1; l < level; ++l) {
        if (group == l + 9 && l < last) group = l + 19;
    }
    return group;
}

// A fresh save at `level`: the template's player record with the level and
// its group written in, no gold, upgrade number 1; the shown level follows.
void WriteStartSave(int level, int levelsInTables) {
    if (level < 1 || level > levelsInTables) {
        throw host::GameError("the start level must be from 1 to " + std::to_string(levelsInTables));
    }
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PlayerInfo>\n  <Player ID=\"1\">\n"
        "    <PlayerLevel>" +
        std::to_string(level) +
        "</PlayerLevel>\n"
        "    <PlayerGold>0</PlayerGold>\n    <PlayerMachineID>1</PlayerMachineID>\n"
        "    <PlayerObjectGroupID>" +
        std::to_string(GroupAtLevel(level)) +
        "</PlayerObjectGroupID>\n    <PlayerUpgradeNum>1</PlayerUpgradeNum>\n"
        "  </Player>\n</PlayerInfo>\n";
    host::WriteFileAtomic(host::data_dir::Path() / "PlayerInfo.xml", text);
    host::prefs::SetInt("ShowId", level);
}

// The prices a player on the main page looks at: the current group's next
// upgrade (-1 once maxed) and the unlock of the group of the shown level (-1: none).
void ReadPrices(const data::DataCenter& dc, LevelRow& row) {
    row.goldAfter = dc.Gold;
    try {
        row.nextUpgrade = fw::ParseInt(dc.ObjGrpUpgNum) < dc.MaxUpgrade ? dc.UpgradeExpend : -1;
    } catch (const host::GameError&) {
        row.nextUpgrade = -1;
    }
    const std::string group = std::to_string(dc.ShowId + 9);
    const auto& accounts = data::AccountInfoDic::accountInfoDic;
    row.nextUnlock = -1;
    if (group != dc.ObjGrpID && accounts.Contains(group)) {
        try {
            row.nextUnlock = fw::ParseInt(accounts.At(group).UnClockExpend);
        } catch (const host::GameError&) {
            row.nextUnlock = -1;
        }
    }
}

// A fresh folder for a run without a data directory, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp writes the chosen name over the X's, so it needs a writable string, and path_ is
        // set only after the call.
        std::string tmpl = (std::filesystem::temp_directory_path() / "juicebelt-autoplay-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) throw host::GameError("cannot create a temporary data directory");
        path_ = tmpl;
    }
    ~ScratchDir() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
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
        // Comes after the override, so the preferences are reloaded with the run's folder in
        // force.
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
    if (options.startLevel > 0) WriteStartSave(options.startLevel, LevelsInTables({}));
    RunCounters counters;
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
    counters.world = world.get();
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
    game::GameFace face(w);
    // The events are kept only for a record file: a long run without one
    // must not grow with its input.
    const bool recording = !options.record.empty();
    std::size_t sent = 0;
    player.SetSink([&face, &recorded, &sent, recording](const host::PointerEvent& e) {
        if (recording) recorded.events.push_back({face.Frame(), e});
        ++sent;
        face.Pointer(e);
    });
    Replayer replayer(replay);
    LevelTracker tracker;
    // The driver's own columns of the report's rows, kept beside the tracker's.
    std::vector<LevelRow> extra;
    int crushesAtStart = 0, hitsAtStart = 0;
    std::int64_t rowStartTicks = 0;
    bool deadEnd = false;
    const int maxRuns = options.maxRuns > 0 ? options.maxRuns : levels * kAttemptsPerLevel;

    const double dt = 1.0 / fps;
    const auto t0 = std::chrono::steady_clock::now();
    StopSignals signals;
    while (stopSignal == 0) {
        if (replaying) {
            if (w.FrameCount() >= replay.frames) break;
            replayer.BeforeStep(face);
        } else {
            const LevelReport& report = tracker.Report();
            const bool settled = tracker.OnMainPage() && (report.rows.empty() || report.rows.back().finished);
            if (settled && (report.Won() >= levels || static_cast<int>(report.rows.size()) >= maxRuns)) break;
            if (deadEnd && options.stopAtDeadEnd) break;
            if (w.FrameCount() >= maxFrames) break;
            player.BeforeStep();
        }
        w.Step(dt);
        tracker.AfterStep(face);
        const std::vector<LevelRow>& rows = tracker.Report().rows;
        if (rows.size() > extra.size()) {
            // A level run began: its counts start here.
            extra.resize(rows.size());
            crushesAtStart = counters.crushes;
            hitsAtStart = counters.obstacleHits;
            rowStartTicks = w.GameTicks();
        }
        if (!extra.empty()) {
            LevelRow& x = extra.back();
            const bool running = !rows.back().finished && !x.deadEnd;
            if (running) {
                if (x.crushes == 0 && counters.crushes > crushesAtStart) {
                    x.firstCrushSeconds = static_cast<double>(counters.lastCrushTicks - rowStartTicks) * 1e-9;
                }
                x.crushes = counters.crushes - crushesAtStart;
                x.obstacleHits = counters.obstacleHits - hitsAtStart;
                // Uncrushed fruit and boards on the carrier (what a win pays for).
                x.piecesLeft = tracker.View().piecesLeft;
                // The HUD's notice that the run cannot be won any more (the supply is gone, no result can come).
                if (tracker.View().cannotBeWon) {
                    x.deadEnd = true;
                    x.gameSeconds = static_cast<double>(w.GameTicks() - rowStartTicks) * 1e-9;
                    deadEnd = true;
                }
            } else if (x.goldAfter < 0 && tracker.OnMainPage()) {
                if (const data::DataCenter* dc = data::DataCenter::InstanceOrNull()) ReadPrices(*dc, x);
            }
        }
        if (options.frameHook) options.frameHook(w, w.FrameCount());
    }
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    result.frames = w.FrameCount();
    result.gameSeconds = w.Time();
    result.hash = StateHash(w);
    result.report = tracker.Report();
    result.levelsAsked = replaying ? 0 : levels;
    for (std::size_t i = 0; i < extra.size() && i < result.report.rows.size(); ++i) {
        LevelRow& row = result.report.rows[i];
        const LevelRow& x = extra[i];
        row.deadEnd = x.deadEnd;
        if (x.deadEnd) {
            row.finished = true;  // the time to the notice, not to the player's way out
            row.gameSeconds = x.gameSeconds;
        }
        row.crushes = x.crushes;
        row.obstacleHits = x.obstacleHits;
        row.piecesLeft = x.piecesLeft;
        row.firstCrushSeconds = x.firstCrushSeconds;
        row.goldAfter = x.goldAfter;
        row.nextUpgrade = x.nextUpgrade;
        row.nextUnlock = x.nextUnlock;
    }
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

int LevelsInTables(const std::filesystem::path& assets) {
    const std::filesystem::path root = assets.empty() ? host::Resources::Root() : assets;
    const std::optional<std::string> table = host::ReadFile(root / "SceneInfo.json", host::read_limit::kTextAsset);
    int count = 0;
    for (std::size_t at = table ? table->find("\"ScenesID\"") : std::string::npos; at != std::string::npos;
         at = table->find("\"ScenesID\"", at + 1)) {
        ++count;
    }
    return count;
}

AutoplayResult RunAutoplay(const AutoplayOptions& options) {
    AutoplayResult result;
    try {
        Run(options, result);
    } catch (const std::exception& e) {
        // Run fills the result by reference, so figures stored before the exception are still
        // returned beside the error text.
        result.ok = false;
        result.error = e.what();
    }
    return result;
}

}  // namespace autoplay
