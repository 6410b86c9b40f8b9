// The game as the browser page drives it, without the browser: the page's
// exports (src/web/juicebelt_web.cpp) are thin calls into one WebFront. It
// runs a GameSession on the page's options, steps it from animation frames
// through a FrameClock, optionally lets the autoplay play, feeds the page's
// pointer in logical screen coordinates, builds the draw list and its wire
// copy, mixes the sound, and keeps the status the page's tests read.
//
//   web_front::WebFront front({.assets = "/assets", .dataDir = "/data"});
//   front.SetSyncRequest([] { /* ask the page to copy /data to its store */ });
//   if (front.Init("autoplay=1&speed=4") != 0) return;   // error line logged
//   front.Frame(1.0 / 60);                               // per animation frame
//   const std::vector<float>& wire = front.Wire();
//
// Saves: every finished write under the data directory (host storage's write
// observer) is counted; at the end of the call that caused it (Init, Frame,
// Back, Pause) the sync request is made once. StorageSynced reports how the
// page's copy ended: a failure is one error line and a count, the files in
// the data directory (and the game's memory) stay as they are, and the next
// write asks again.
// Rule a caller must know: one WebFront per process (it takes the session's
// process-wide settings and the storage write observer); none of its calls
// raises - faults are error lines. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/callback.h"
#include "game/face.h"
#include "host/core/log.h"
#include "host/draw/draw_list.h"
#include "host/ui/canvas.h"
#include "web_front/frame_clock.h"
#include "web_front/query.h"
#include "web_front/status.h"
#include "web_front/wire.h"

namespace app {
class GameSession;
}
namespace autoplay {
class Autoplay;
class LevelTracker;
}  // namespace autoplay

namespace web_front {

struct FrontSettings {
    std::string assets = "/assets";
    std::string dataDir = "/data";
    // Where the pictures the game makes are written for the page's painter,
    // which reads every picture by path: outside the asset root (a file there
    // would stand in for the made picture) and the data directory (synced).
    std::string madePictures = "/made";
    std::string scene;  // empty: the start scene
};

// Each log line from its least level up (by default every line) as
// "[level] text" (with " (object)" when attached), as on the desktop, handed
// whole to a writer: the page's writer passes it to the
// console in one call (console.log for info and warnings, the page's error
// hook for errors). The default writer prints to stdout and stderr; in the
// browser build those reach the console a character at a time through the
// runtime's terminal emulation, which cost more than the rest of a frame
// while a held touch logs a line every frame tick. Allocates nothing once
// its buffer has held the longest line.
class PageConsoleSink final : public host::LogSink {
public:
    // `line` is NUL-terminated, without a newline; valid during the call only.
    using Writer = void (*)(host::LogLevel level, const char* line);
    explicit PageConsoleSink(Writer writer = nullptr) : writer_(writer) {}
    void Write(const host::LogLine& line) override;
    // The page shows warnings and errors unless its address asks for more
    // (verbose=1): a held touch logs an info line every frame tick, and a
    // console line costs a browser (most of all one with its tools open)
    // more than the rest of the frame.
    void SetLeast(host::LogLevel least) { least_ = least; }

private:
    Writer writer_;
    host::LogLevel least_ = host::LogLevel::Info;
    std::string text_;
};

class WebFront {
public:
    static constexpr int kDown = 0, kMove = 1, kUp = 2;
    // Largest audio buffer one Mix call fills (frames); the page's callbacks ask for far fewer.
    static constexpr int kMaxMixFrames = 1 << 16;

    explicit WebFront(FrontSettings settings = {});
    ~WebFront();
    WebFront(const WebFront&) = delete;
    WebFront& operator=(const WebFront&) = delete;

    // The page asks its persistent store to take the data directory.
    void SetSyncRequest(std::function<void()> request) { syncRequest_ = std::move(request); }

    // Starts the game on the query's options; 0 when it runs, else non-zero
    // after an error line (a second Init is refused the same way).
    int Init(std::string_view query);
    bool Running() const { return session_ != nullptr; }

    // One animation frame; the fixed steps run. Before Init: 0, nothing built.
    int Frame(double wallSeconds);
    const std::vector<float>& Wire() const { return wire_; }
    const host::DrawList& List() const { return list_; }

    // The page's canvas size and its safe-area insets (CSS pixels, the
    // page's env(safe-area-inset-*)): the logical screen becomes
    // host::FitLogicalScreen of the size, so a phone from 9:16 to 9:21 is
    // filled; the UI's screen follows, and the insets (less any letterbox bar
    // on their side) become its safe area. Sizes that are not positive and
    // finite are ignored; so are insets that are not finite or negative.
    void Screen(float width, float height, float top = 0, float right = 0, float bottom = 0, float left = 0);

    // The page's primary pointer in logical coordinates (x right, y down).
    void Pointer(int phase, float x, float y);
    // Hidden page: pauses and shows "Paused". Shown again: without the
    // autoplay the game stays paused until the next press, which resumes
    // and goes no further (it does not reach the game).
    void Pause(bool paused);
    bool AwaitingTouch() const { return awaitTouch_; }
    void Back();

    int AudioOpen(int sampleRate);
    // Fills frames * 2 interleaved floats (silence when no sound plays).
    void AudioMix(float* out, int frames);

    // A sync that failed is also the data center's copy fault (the main
    // page's notice and the status's "unsaved"), until a sync works.
    void StorageSynced(bool ok, const char* error);

    // The saves as one export file (web_front/save_transfer.h); empty after
    // an error line when they cannot be read. Valid until the next call.
    const std::string& ExportSaves();
    // Replaces the saves with the file's after the strict readers passed all
    // of them (and asks for a sync): 0; else 1 after one error line saying
    // why, nothing written. The page reloads after a success.
    int ImportSaves(std::string_view file);

    // The status JSON (see status.h), valid until the next call.
    const std::string& Status();
    const WebStatus& StatusValues();

    const std::string& TexturePath(int id) const { return textures_.PathOf(id); }
    const std::string& FontPath(int id) const { return fonts_.PathOf(id); }

    const PageOptions& Options() const { return options_; }
    app::GameSession* Session() { return session_.get(); }

private:
    void NoteCopyFault();  // the data center's copy fault from lastSyncError
    struct ErrorCounter final : host::LogSink {
        std::uint64_t errors = 0;
        void Write(const host::LogLine& line) override { errors += line.level == host::LogLevel::Error ? 1 : 0; }
    };

    void OnWritten(const std::string& path);
    void FlushSync();
    void RunStep();
    void BuildPicture();

    FrontSettings settings_;
    PageOptions options_;
    ErrorCounter counter_;
    std::unique_ptr<app::GameSession> session_;
    std::unique_ptr<autoplay::Autoplay> player_;
    std::unique_ptr<autoplay::LevelTracker> tracker_;
    std::unique_ptr<FrameClock> clock_;
    int levelsGoal_ = 0;
    std::function<void()> syncRequest_;
    bool syncPending_ = false;
    void SetPaused(bool paused);
    bool pointerDown_ = false;
    bool awaitTouch_ = false;
    host::Vec2 lastPointer_;
    host::DrawList list_;
    host::UiSystem::Insets insets_;  // the page's safe area, logical pixels
    std::vector<float> wire_;
    AssetIds textures_, fonts_;
    WebStatus status_;
    game::GameView view_;  // the face's view the status is read from
    std::string statusText_;
    std::string exportText_;
    std::string dataDirKey_;  // the data directory as a path prefix ("/data/")
    std::uint64_t crushes_ = 0;
    std::optional<fw::CallBack<std::string>> crushListener_;
    bool audioOpen_ = false;
};

}  // namespace web_front
