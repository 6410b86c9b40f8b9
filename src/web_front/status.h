// What the page's tests and benchmarks read about the running game: one
// JSON object text with fixed keys (see StatusJson), and the reading of the
// game's state that fills part of it (the saved values, the screen shown,
// the cups' fill) from the game's face (game/face.h).
#pragma once

#include <cstdint>
#include <string>

namespace game {
class GameFace;
struct GameView;
}  // namespace game

namespace web_front {

struct WebStatus {
    std::uint64_t frames = 0;       // fixed steps run
    std::uint64_t drawnFrames = 0;  // animation frames (jb_frame calls) that built a picture
    double gameTime = 0;            // seconds
    bool paused = false;
    std::int64_t gold = 0;
    std::int64_t level = 0;        // the saved level (the player record's level)
    std::int64_t shownLevel = 0;   // the level number the game shows
    std::string screen = "other";  // main, run, won, lost, settings, other
    double cupFill = 0;            // sum of the cups' fill, 0 outside a run
    std::uint64_t crushes = 0;
    int levelsWon = 0;
    bool autoplay = false;
    bool autoplayDone = false;
    std::uint64_t errors = 0;
    std::uint64_t saveWrites = 0;
    std::uint64_t syncRequests = 0;
    std::uint64_t syncFailures = 0;
    std::uint64_t syncsDone = 0;
    std::string lastSyncError;
    std::uint64_t droppedSteps = 0;
    // Progress that cannot be saved (the face's view): the file whose write
    // failed and why ("" while everything is saved), the gold only memory holds.
    std::string unsavedFile, unsavedError;
    std::int64_t unsavedGold = 0;
};

// Fills gold, level, shownLevel (0 while no data center is published),
// screen, cupFill and the unsaved state from the face's view (read into `view`, whose buffers
// are kept).
void ReadGameState(game::GameFace& face, game::GameView& view, WebStatus& status);

// {"frames":N,"gameTime":S,"paused":B,"gold":N,"level":N,"shownLevel":N,
//  "screen":"...","cupFill":F,"crushes":N,"levelsWon":N,"autoplayDone":B,
//  "errors":N,"saveWrites":N,"syncRequests":N,"syncFailures":N,
//  "lastSyncError":"...", then the extra keys drawnFrames, autoplay,
//  syncsDone, droppedSteps, unsaved (true while progress cannot be saved),
//  unsavedFile, unsavedError, unsavedGold}. Texts are JSON-escaped.
std::string StatusJson(const WebStatus& status);

// `text` as a JSON string literal, quotes included; bytes that are not valid
// UTF-8 become U+FFFD so the result always parses.
std::string JsonString(const std::string& text);

}  // namespace web_front
