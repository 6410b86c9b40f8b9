// The game as the browser page drives it; see web_front.h.
#include "web_front/web_front.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "app/session.h"
#include "autoplay/autoplay.h"
#include "autoplay/level_report.h"
#include "data/data_center.h"
#include "data/records.h"
#include "framework/event_center.h"
#include "host/audio/audio.h"
#include "host/core/error.h"
#include "host/core/world.h"
#include "host/draw/draw_system.h"
#include "host/draw/screen_fit.h"
#include "host/fx/fx_settings.h"
#include "host/io/app.h"
#include "host/io/storage.h"
#include "host/systems/input.h"
#include "host/ui/canvas.h"
#include "web_front/save_transfer.h"

namespace web_front {

namespace {

const char* Tag(host::LogLevel level) {
    switch (level) {
        case host::LogLevel::Info: return "info";
        case host::LogLevel::Warning: return "warning";
        case host::LogLevel::Error: return "error";
    }
    return "info";
}

// "/data" and "/data/" -> "/data/": a prefix that matches only paths inside.
std::string FolderPrefix(const std::string& dir) {
    std::string p = std::filesystem::path(dir).lexically_normal().string();
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

}  // namespace

void PageConsoleSink::Write(const host::LogLine& line) {
    if (static_cast<int>(line.level) < static_cast<int>(least_)) return;
    text_.clear();
    text_ += '[';
    text_ += Tag(line.level);
    text_ += "] ";
    text_ += line.text;
    if (!line.object.empty()) {
        text_ += " (";
        text_ += line.object;
        text_ += ')';
    }
    // A writer takes the place of stdout and stderr. It gets a pointer into text_, which the next
    // line overwrites, so it must copy what it keeps.
    if (writer_ != nullptr) {
        writer_(line.level, text_.c_str());
        return;
    }
    std::FILE* out = line.level == host::LogLevel::Error ? stderr : stdout;
    std::fprintf(out, "%s\n", text_.c_str());
    std::fflush(out);
}

// dataDirKey_ is built from settings_, as the parameter has been moved from by then; settings_
// must therefore stay declared before dataDirKey_ in the class.
WebFront::WebFront(FrontSettings settings)
    : settings_(std::move(settings)), dataDirKey_(FolderPrefix(settings_.dataDir)) {
    host::log::AddSink(&counter_);
    textures_.SetMadeFolder(settings_.madePictures);
}

WebFront::~WebFront() {
    // The observer and the crush listener both capture `this`, so they go first. The player works
    // on the session's world and is destroyed before the session; the counting sink leaves last,
    // so errors logged during the teardown still reach it.
    host::SetWriteObserver({});
    if (crushListener_) {
        try {
            fw::EventCenter::RemoveListener(fw::EventCode::PressYes, *crushListener_);
        } catch (const std::exception&) {
            // The table was cleared under us (tests reset the game state): nothing to remove.
        }
    }
    if (audioOpen_) host::Audio::CloseOutput();
    player_.reset();
    session_.reset();
    host::log::RemoveSink(&counter_);
}

// Returns 0 when the game runs, 1 when the start failed, 2 when it already runs. Bad options do
// not stop the start: each is logged and its default is used.
int WebFront::Init(std::string_view query) {
    if (session_) {
        host::log::Error("the game is already running: a second start is refused");
        return 2;
    }
    try {
        std::vector<std::string> faults;
        options_ = ParseQuery(query, faults);
        for (const std::string& f : faults) host::log::Error(f);

        host::app::SetPlatform(host::app::kPlatformWeb);
        app::RunOptions ro;
        ro.scene = settings_.scene;
        ro.seed = options_.seed;
        ro.speed = options_.speed;
        ro.assets = settings_.assets;
        ro.dataDir = settings_.dataDir;
        ro.mute = options_.mute;
        // Writes made while the scene loads (new saves from the templates) are synced too.
        host::SetWriteObserver([this](const std::filesystem::path& p) { OnWritten(p.string()); });
        // Held in a local until Start has succeeded, because the other methods take a non-null
        // session_ to mean that the game runs.
        auto session = std::make_unique<app::GameSession>(ro);
        if (!session->Start()) {
            host::SetWriteObserver({});
            return 1;
        }
        session_ = std::move(session);
        host::World& world = session_->World();
        // The page maps its pixels onto the logical screen; the UI's screen is that screen.
        host::UiSystem::Of(world).SetScreenSize(list_.LogicalSize());
        host::UiSystem::Of(world).SetSafeArea(insets_);
        // The browser's prefers-reduced-motion, passed on by the page.
        if (options_.reducedMotion) host::fx_settings::SetWorldReducedMotion(world, true);
        clock_ = std::make_unique<FrameClock>(session_->StepSeconds(), options_.speed);
        tracker_ = std::make_unique<autoplay::LevelTracker>();
        crushListener_ = fw::CallBack<std::string>::Of([this](const std::string&) { ++crushes_; });
        fw::EventCenter::AddListener(fw::EventCode::PressYes, *crushListener_);
        if (options_.autoplay) {
            autoplay::AutoplaySettings ps;
            ps.seed = options_.seed;
            player_ = std::make_unique<autoplay::Autoplay>(world, ps);
            levelsGoal_ =
                options_.levels > 0 ? options_.levels : static_cast<int>(data::ScenesInfoDic::scenesInfoDic.size());
        }
        status_.autoplay = options_.autoplay;
        BuildPicture();
        FlushSync();
        host::log::Info("the game runs in the page: scene " + session_->Scene() +
                        (options_.autoplay ? ", autoplay on" : ""));
        return 0;
    } catch (const std::exception& e) {
        host::log::Error(std::string("the game could not start: ") + e.what());
        session_.reset();
        host::SetWriteObserver({});
        return 1;
    }
}

// One fixed step: the autoplay player acts first, the session steps, then the tracker reads the
// result. The goal is tested after that, so it sees this step's outcome.
void WebFront::RunStep() {
    const bool playing = player_ && !status_.autoplayDone;
    if (playing) player_->BeforeStep();
    session_->Step();
    tracker_->AfterStep(session_->Face());
    if (playing) {
        const autoplay::LevelReport& report = tracker_->Report();
        // Winning enough levels is not sufficient: the main page must be showing and the last row
        // finished, so that play does not stop inside a level.
        const bool settled = tracker_->OnMainPage() && (report.rows.empty() || report.rows.back().finished);
        if (settled && report.Won() >= levelsGoal_) {
            status_.autoplayDone = true;
            // The player may still hold the touch area: let go, as a person would.
            player_->LetGo();
            host::log::Info("autoplay: " + std::to_string(report.Won()) + " levels won, done");
        }
    }
}

// Init and Screen call this as well as Frame, so drawnFrames also counts their pictures. list_
// must be filled before it is encoded into wire_.
void WebFront::BuildPicture() {
    host::DrawSystem::Of(session_->World()).Build(list_);
    EncodeDrawList(list_, textures_, fonts_, wire_);
    ++status_.drawnFrames;
}

// Returns the steps completed. If the third of five steps throws, the result is 2, the remaining
// steps and the picture are dropped, and the saves are still flushed.
int WebFront::Frame(double wallSeconds) {
    if (!session_) return 0;
    int ran = 0;
    try {
        const int steps = clock_->Advance(wallSeconds);
        for (; ran < steps; ++ran) RunStep();
        BuildPicture();
    } catch (const std::exception& e) {
        host::log::Error(std::string("frame: ") + e.what());
    }
    FlushSync();
    return ran;
}

// Passes a press on to the game. A down must lie on the logical screen; move and up count only
// while pointerDown_ is set, and are clamped to the screen, so a drag to x = -20 arrives as 0.
void WebFront::Pointer(int phase, float x, float y) {
    if (!session_ || (phase != kDown && phase != kMove && phase != kUp)) return;
    const host::Vec2 size = list_.LogicalSize();
    const bool finite = std::isfinite(x) && std::isfinite(y);
    if (phase == kDown) {
        // A second down without an up (a lost up event) starts the press anew.
        if (!finite || x < 0 || y < 0 || x > size.x || y > size.y) return;
        // This press only resumes the game. It does not set pointerDown_, so its own move and up
        // are not taken for a new press.
        if (awaitTouch_) {
            SetPaused(false);
            return;
        }
        pointerDown_ = true;
    } else if (!pointerDown_) {
        return;  // no press under way: a hover or the end of a refused press
    }
    // An up with a NaN position still has to release the press, so it falls back on the last
    // position.
    host::Vec2 at = lastPointer_;
    if (finite) at = {std::clamp(x, 0.f, size.x), std::clamp(y, 0.f, size.y)};
    lastPointer_ = at;
    const host::PointerPhase p = phase == kDown ? host::PointerPhase::Down
                                 : phase == kUp ? host::PointerPhase::Up
                                                : host::PointerPhase::Move;
    session_->Face().PointerFromTop(p, at);
    if (phase == kUp) pointerDown_ = false;
}

// May come before Init: size and insets are then only stored, and Init hands them to the UI.
void WebFront::Screen(float width, float height, float top, float right, float bottom, float left) {
    if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0)) return;
    const host::Vec2 logical = host::FitLogicalScreen({width, height});
    // The page draws the logical screen scaled by s and centred: a bar on a
    // side already keeps the UI off that much of the inset.
    const float s = std::min(width / logical.x, height / logical.y);
    const float barX = (width - logical.x * s) / 2, barY = (height - logical.y * s) / 2;
    auto inset = [s](float css, float bar) { return std::isfinite(css) && css > bar ? (css - bar) / s : 0.f; };
    const host::UiSystem::Insets insets{inset(left, barX), inset(bottom, barY), inset(right, barX), inset(top, barY)};
    const bool same = logical == list_.LogicalSize() && insets == insets_;
    list_.SetLogicalSize(logical);
    insets_ = insets;
    if (session_ && !same) {
        host::UiSystem& ui = host::UiSystem::Of(session_->World());
        ui.SetScreenSize(logical);
        ui.SetSafeArea(insets);
        BuildPicture();
    }
}

// Without autoplay, leaving a pause takes two stages: Pause(false) only sets awaitTouch_ while the
// clock stays paused, then the next press inside the screen calls SetPaused(false).
void WebFront::Pause(bool paused) {
    if (!session_) return;
    if (!paused && clock_->Paused() && !options_.autoplay && !awaitTouch_) {
        awaitTouch_ = true;  // "Touch to go on": the next press resumes
        return;
    }
    // A new pause cancels the wait for a touch. The clock is still paused then, so the test below
    // returns and SetPaused would not clear the flag.
    if (paused) awaitTouch_ = false;
    if (paused == clock_->Paused()) return;
    SetPaused(paused);
}

void WebFront::SetPaused(bool paused) {
    awaitTouch_ = false;
    // Set outside the try, so the clock follows the request even when the game's own pause
    // handling throws.
    clock_->SetPaused(paused);
    try {
        session_->Face().Pause(paused);
        session_->ShowPaused(paused);
    } catch (const std::exception& e) {
        host::log::Error(std::string("pause: ") + e.what());
    }
    // Flushed here because a hidden page may get no further frame to do it.
    FlushSync();
}

void WebFront::Back() {
    if (!session_) return;
    try {
        session_->Back();
    } catch (const std::exception& e) {
        host::log::Error(std::string("back key: ") + e.what());
    }
    FlushSync();
}

// An empty text means the export failed. The reference stays good, but the next export overwrites
// the text.
const std::string& WebFront::ExportSaves() {
    exportText_.clear();
    try {
        exportText_ = web_front::ExportSaves(settings_.dataDir);
    } catch (const std::exception& e) {
        host::log::Error(std::string("export of the saves: ") + e.what());
        exportText_.clear();
    }
    return exportText_;
}

int WebFront::ImportSaves(std::string_view file) {
    std::optional<std::string> refused;
    try {
        refused = web_front::ImportSaves(file, settings_.dataDir);
    } catch (const std::exception& e) {
        refused = e.what();
    }
    FlushSync();
    if (refused) {
        host::log::Error("import of saves refused, nothing changed: " + *refused);
        return 1;
    }
    host::log::Info("saves imported; the game starts again with them");
    return 0;
}

int WebFront::AudioOpen(int sampleRate) {
    if (options_.mute) return 0;  // no output: every mix is silence
    try {
        // An output already open is closed first, so the page can call this again with another
        // sample rate.
        if (host::Audio::OutputOpen()) host::Audio::CloseOutput();
        host::Audio::OpenOutput(sampleRate, 2);
        audioOpen_ = true;
        return 0;
    } catch (const std::exception& e) {
        audioOpen_ = false;
        host::log::Error(std::string("sound output: ") + e.what());
        return 1;
    }
}

// `out` must hold two floats a frame: 128 frames fill 256. A refused call leaves the buffer as it
// was, while a missing or non-stereo output fills it with silence.
void WebFront::AudioMix(float* out, int frames) {
    if (out == nullptr || frames <= 0) return;
    if (frames > kMaxMixFrames) {
        host::log::Error("sound output: " + std::to_string(frames) + " frames asked at once (at most " +
                         std::to_string(kMaxMixFrames) + ")");
        return;
    }
    // Without an open stereo output the host's mix would fill one channel only.
    if (!host::Audio::OutputOpen() || host::Audio::OutputChannels() != 2) {
        std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.f);
        return;
    }
    host::Audio::Mix(out, static_cast<std::size_t>(frames));
}

// Only marks the copy as due; FlushSync asks for it later. Both the path and dataDirKey_ are
// normalised, so "/data/./PlayerInfo.xml" is found under "/data/".
void WebFront::OnWritten(const std::string& path) {
    const std::string normal = std::filesystem::path(path).lexically_normal().string();
    if (normal.rfind(dataDirKey_, 0) != 0) return;  // not under the data directory (a replay log, a screenshot)
    ++status_.saveWrites;
    syncPending_ = true;
}

void WebFront::FlushSync() {
    if (!syncPending_) return;
    // Cleared before the callback, so a write reported while it runs stays due for the next flush.
    // A failed copy does not set the flag again: the retry waits for the next write.
    syncPending_ = false;
    ++status_.syncRequests;
    if (!syncRequest_) return;
    try {
        syncRequest_();
    } catch (const std::exception& e) {
        ++status_.syncFailures;
        status_.lastSyncError = e.what();
        host::log::Error(std::string("saving to the browser's storage failed: ") + e.what() +
                         "; the game keeps its progress and tries again at the next save");
        NoteCopyFault();
    }
}

void WebFront::StorageSynced(bool ok, const char* error) {
    // The game's notice says that progress is not kept while the browser's
    // storage refuses it, and goes once a copy has worked.
    if (ok) {
        ++status_.syncsDone;
        if (data::DataCenter* dc = data::DataCenter::InstanceOrNull()) dc->SetCopyFault(std::nullopt);
        return;
    }
    ++status_.syncFailures;
    status_.lastSyncError = error != nullptr && *error != '\0' ? error : "unknown error";
    host::log::Error("saving to the browser's storage failed: " + status_.lastSyncError +
                     "; the game keeps its progress and tries again at the next save");
    NoteCopyFault();
}

// Reads lastSyncError, so callers set it first.
void WebFront::NoteCopyFault() {
    if (data::DataCenter* dc = data::DataCenter::InstanceOrNull()) {
        dc->SetCopyFault(data::SaveFault{settings_.dataDir, data::SaveFaultKind::WriteFailed,
                                         "the browser's storage refused the saves: " + status_.lastSyncError});
    }
}

// Gathers values on request; the sync and save counters are kept in status_ as they happen. Before
// Init there is no clock or session, so paused is false and the game's values keep their defaults.
const WebStatus& WebFront::StatusValues() {
    status_.errors = counter_.errors;
    status_.crushes = crushes_;
    status_.paused = clock_ && clock_->Paused();
    status_.droppedSteps = clock_ ? clock_->DroppedSteps() : 0;
    if (session_) {
        const host::World& world = session_->World();
        status_.frames = session_->Frames();
        status_.gameTime = world.Time();
        status_.levelsWon = tracker_ ? tracker_->Report().Won() : 0;
        ReadGameState(session_->Face(), view_, status_);
    }
    return status_;
}

const std::string& WebFront::Status() {
    statusText_ = StatusJson(StatusValues());
    return statusText_;
}

}  // namespace web_front
