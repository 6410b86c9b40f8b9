// The level report of a run: one row per level run (the shown level, won or
// lost, its game time, the gold it earned, the upgrades and unlocks bought
// on the main page before it) and the totals, as a table for a console and
// as CSV. LevelTracker fills it by watching the game's face (game/face.h)
// after every frame, so a played and a replayed run report alike.
// Rule for callers: call LevelTracker::AfterStep after every World::Step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/face.h"

namespace autoplay {

struct LevelRow {
    int level = 0;                // the shown level when the run began
    bool won = false;             // false: lost, or left by the HUD's back button
    bool finished = false;        // a result (or the back button) ended it
    double gameSeconds = 0;       // from the start press to the result
    std::int64_t goldEarned = 0;  // what the win popup paid (0 for a loss or the popup's back button)
    int upgradesBought = 0;       // purchases on the main page before the run
    // Filled by the autoplay driver (run.cpp), not by the tracker:
    bool deadEnd = false;           // the HUD said the run cannot be won any more (supply gone, no result)
    int crushes = 0;                // fruit crushed (each contact with the hammer counts)
    int obstacleHits = 0;           // obstacles the hammer struck
    int piecesLeft = 0;             // uncrushed fruit and boards on the carrier at the result
    double firstCrushSeconds = -1;  // from the start press to the first fruit crushed (-1: none)
    std::int64_t goldAfter = -1;    // the gold on the next main page (-1: not seen)
    std::int64_t nextUpgrade = -1;  // then the price of the current group's next upgrade (-1: maxed)
    std::int64_t nextUnlock = -1;   // and of the unlock of the group of the shown level (-1: none)
};

struct LevelReport {
    std::vector<LevelRow> rows;

    int Won() const;
    int Lost() const;
    double GameSeconds() const;
    std::int64_t GoldEarned() const;
    int UpgradesBought() const;

    // A fixed-width table with a header line and a totals line.
    std::string Table() const;
    // "level,result,game_seconds,gold_earned,upgrades_bought" then a row per
    // run and a last row "total,<won>/<runs>,...".
    std::string Csv() const;
};

class LevelTracker {
public:
    void AfterStep(game::GameFace& face);
    const LevelReport& Report() const { return report_; }
    // Upgrades bought since the last run began (not yet in a row).
    int PendingUpgrades() const { return pendingUpgrades_; }
    // The main page is open (as of the last frame).
    bool OnMainPage() const { return phase_ == Phase::MainPage; }
    // The face's brief view as of the last frame.
    const game::GameView& View() const { return view_; }

private:
    enum class Phase { Other, MainPage, Run, Won, Lost };
    Phase phase_ = Phase::Other;
    std::int64_t startTicks_ = 0;
    std::int64_t goldAtWin_ = 0;
    int lastGroup_ = -1, lastUpgrade_ = -1;  // the group and its upgrade number as last seen
    int pendingUpgrades_ = 0;
    LevelReport report_;
    game::GameView view_;
};

}  // namespace autoplay
