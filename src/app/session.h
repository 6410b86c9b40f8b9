// A game session: one world running one scene with a fixed step and a seeded
// random source - what the window, the headless run and (later) the autoplay
// share. No SDL and no command-line parsing here: the front ends own those.
//
//   app::RunOptions options;                 // filled from the command line
//   app::GameSession session(options);
//   if (!session.Start()) return 1;          // one error line already logged
//   while (session.Frames() < 600) session.Step();
//
// Rule a caller must know: Start() takes the process-wide settings (asset
// root, data directory lock, component catalogue), so one session runs per
// process; a refused option or unusable path makes Start() false with one
// error line naming it, and nothing runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/save_fault.h"
#include "game/face.h"
#include "host/core/log.h"
#include "host/core/math.h"
#include "host/core/scene.h"

namespace host {
class SceneObject;
class World;
}  // namespace host

namespace app {

struct RunOptions {
    static constexpr const char* kStartScene = "Scenes/Start";
    static constexpr const char* kDemoScene = "Scenes/Demo";

    std::string scene;          // empty: kStartScene when the assets have it, else kDemoScene
    std::uint64_t seed = 1;     // the world's random source
    double fps = 60;            // fixed simulation steps per game second
    double speed = 1;           // fast-forward factor of the window (game seconds per wall second)
    std::string assets;         // asset root; empty: the build's or $JUICEBELT_ASSETS
    std::string dataDir;        // persistent data; empty: the default (storage.h)
    bool mute = false;          // no sound
    std::string screenshot;     // PNG of the last frame (and of every Nth with screenshotEvery)
    int screenshotEvery = 0;    // 0: only the last frame
    int screenshotWidth = 540;  // picture width
    int screenshotHeight = 0;   // picture height; 0: 9:16 to the width
    std::int64_t frames = 600;  // headless: frames to run
    bool resetSave = false;     // move the saves aside before the start (a new game)
};

// The two save files of the data directory, by file name.
inline constexpr const char* kSaveFiles[] = {"PlayerInfo.xml", "GoodsInfo.xml"};

// Moves both save files of the data directory aside (host::MoveFileAside,
// "<file>.broken-<UTC time>") and forgets the shown level ("ShowId"), so the
// next start makes new saves from the templates. Returns the one line that
// says where they went. Raises host::GameError when a file cannot be moved.
// Call it once the data directory is taken (host::data_dir::Path()).
std::string MoveSavesAside();

// Checks what can be checked before anything starts: a finite positive step
// and speed, a data directory that is not a file. Empty when fine, else the
// one error line to print.
std::string ValidateOptions(const RunOptions& options);

// The scene a run loads: options.scene, else the start scene when the asset
// root holds it, else the demo scene.
std::string ResolveScene(const RunOptions& options);

class GameSession {
public:
    explicit GameSession(RunOptions options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Applies the options, registers the component catalogue, makes the
    // world and loads the scene. False (one error line logged) when any of
    // that fails; the session is then unusable.
    bool Start();
    bool Started() const { return world_ != nullptr; }

    const RunOptions& Options() const { return options_; }
    const std::string& Scene() const { return scene_; }
    host::World& World() { return *world_; }
    double StepSeconds() const { return 1.0 / options_.fps; }

    // One fixed step; then the frame hook, if any, with the frame number.
    void Step();
    std::uint64_t Frames() const { return frames_; }
    // Called after every step with the number of frames run so far (screenshots).
    void SetFrameHook(std::function<void(std::uint64_t frame)> hook) { frameHook_ = std::move(hook); }

    // The game's face (game/face.h): what the front ends read and the
    // commands they give. Valid once Start() succeeded.
    game::GameFace& Face() { return *face_; }

    // What the back key (Escape, a phone's back key) does: during a level
    // run it asks "Leave this level?" (the template "UI/LeaveQuestion", its
    // own canvas above the UI root, taking every touch); its "Leave" does the
    // face's Back (the HUD's back button, exactly as a tap would press it),
    // "Keep playing" (or the back key again) closes it. While it is open game
    // time stands still (the time scale is 0) and no game event is
    // broadcast, so the spawner, the hammer and the cups go on where they
    // were. Elsewhere the face's Back (the settings sub-panel's close
    // button). False when nothing took the key.
    bool Back();
    static constexpr const char* kLeaveQuestion = "UI/LeaveQuestion";
    host::SceneObject* LeaveQuestion() const { return question_.get(); }
    // The question's buttons, as a tap would press them (false: not open).
    bool AnswerLeave();
    bool AnswerStay();

    // A visible pause for the front ends: while shown, "Paused" with "Touch
    // to go on" (the template "UI/Paused") covers the screen. Only the
    // drawing changes; the front end stops stepping the world itself.
    static constexpr const char* kPausedScreen = "UI/Paused";
    void ShowPaused(bool shown);
    host::SceneObject* PausedScreen() const { return paused_.get(); }

    // Where a press key (Space, Enter, a gamepad's A button) presses: the
    // middle of the hammer's touch area in the world's pointer coordinates
    // (UI screen pixels, y up), during a level run and only while the touch
    // area is the topmost element there (no popup above it); none otherwise,
    // so a key never presses a button.
    std::optional<host::Vec2> PressSpot();

    // When the scene's data center could not refresh because a save file
    // cannot be used (unreadable, not a save, a value that does not parse),
    // the session shows the reset screen (save_error_screen.h) above
    // everything and the face carries the data center's fault; none otherwise.
    const std::optional<data::SaveFault>& SaveProblem() const;
    host::SceneObject* ResetScreen() const;
    // What the reset screen's button (and the face's ResetProgress) does:
    // moves the bad file aside (kept beside the new one), forgets the shown
    // level when it was the player save, and loads the scene anew in the same
    // world (every root goes, kept ones too), so the data center makes a new
    // save from its template. Safe inside the screen's click. False (one
    // error line) when there is no fault or the file cannot be moved.
    bool ResetProgress();

    // Error lines logged since the session was made (the run's verdict).
    std::size_t ErrorCount() const { return counter_.errors; }
    std::size_t LogLines() const { return counter_.lines; }
    std::size_t PeakObjects() const { return peakObjects_; }

private:
    bool LoadStartScene();
    void OpenQuestion();
    void CloseQuestion();
    void CheckSaves();

    // Counts lines without keeping them (a long run logs a lot).
    struct CountingSink final : host::LogSink {
        std::size_t lines = 0, errors = 0;
        void Write(const host::LogLine& line) override {
            ++lines;
            errors += line.level == host::LogLevel::Error ? 1 : 0;
        }
    };

    RunOptions options_;
    std::string scene_;
    CountingSink counter_;
    std::unique_ptr<host::World> world_;
    std::unique_ptr<game::GameFace> face_;
    std::function<void(std::uint64_t)> frameHook_;
    std::uint64_t frames_ = 0;
    std::size_t peakObjects_ = 0;
    host::ObjectRef resetScreen_;
    host::ObjectRef question_, paused_;
    float scaleBeforeQuestion_ = 1;
};

}  // namespace app
