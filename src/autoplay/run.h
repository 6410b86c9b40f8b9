// The autoplay driver: a world on the start scene over a data directory,
// stepped at a fixed rate as fast as it goes (nothing drawn), with either the
// autoplay player or a recorded pointer log at the controls; the level
// report and the state hash at the end. No SDL and no command line here: the
// program maps its options onto AutoplayOptions.
//
//   autoplay::AutoplayOptions o;
//   o.seed = 7;
//   o.levels = 3;
//   const autoplay::AutoplayResult r = autoplay::RunAutoplay(o);
//   std::printf("%s\nhash %s\n", r.report.Table().c_str(), autoplay::HashText(r.hash).c_str());
//
// Rule for callers: a run takes the process-wide game state (the event
// table, the data center, the UI manager, the data directory override, the
// settings store) and resets it before and after, so nothing else may be
// running a game in the process meanwhile. Faults (no start scene, an
// unreadable pointer log, a data directory in use, a replay into a data
// directory that already holds progress) give ok false and one error text;
// nothing is thrown. During a run SIGINT and SIGTERM stop it cleanly (the
// handlers are the run's own and given back at its end).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "autoplay/autoplay.h"
#include "autoplay/level_report.h"
#include "host/core/math.h"

namespace host {
class World;
}

namespace autoplay {

// Called after every step with the frames run so far (the program's
// screenshots every N frames).
using FrameHook = std::function<void(host::World& world, std::uint64_t frame)>;

struct AutoplayOptions {
    static constexpr const char* kStartScene = "Scenes/Start";

    std::uint64_t seed = 1;         // the world's random source and the player's own choices
    int levels = 0;                 // levels to win; 0: every level of the tables
    std::filesystem::path dataDir;  // empty: a fresh temporary folder, removed at the end
    std::filesystem::path assets;   // empty: the asset root as it is
    std::filesystem::path record;   // when set: the pointer log is written there at the end
    std::filesystem::path replay;   // when set: its events are fed instead of the player's
    double fps = 60;                // fixed steps per game second (a replay uses its own)
    std::uint64_t maxFrames = 0;    // 0: enough for every attempt (see run.cpp)
    // The UI's screen in pixels (UiSystem::SetScreenSize); zero: its default,
    // the 9:16 reference. The player touches what it sees there, so a replay
    // follows its record only on the same screen.
    host::Vec2 screen;
    FrameHook frameHook;
    AutoplaySettings player;  // its seed is taken from `seed`
};

struct AutoplayResult {
    bool ok = false;
    std::string error;  // when not ok
    LevelReport report;
    std::uint64_t hash = 0;  // StateHash at the end
    std::uint64_t frames = 0;
    double gameSeconds = 0;
    double wallSeconds = 0;
    std::size_t errorLines = 0;  // error lines the game logged during the run
    std::size_t eventsSent = 0;  // pointer events fed
    // SIGINT or SIGTERM arrived during the run (its number; 0: none): the run
    // stopped at the next frame and cleaned up; not ok, nothing written.
    int stopSignal = 0;
    // Runs the player left by the HUD's dead-end notice, and by its give-up
    // guard (a run still on after Autoplay::kGiveUpSeconds: a fault).
    int deadEndsLeft = 0;
    int giveUps = 0;
    // Simulated seconds per wall-clock second.
    double Speed() const { return wallSeconds > 0 ? gameSeconds / wallSeconds : 0; }
};

AutoplayResult RunAutoplay(const AutoplayOptions& options);

}  // namespace autoplay
