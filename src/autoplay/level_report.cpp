// The level report and the tracker that fills it.
#include "autoplay/level_report.h"

#include <cstdio>

namespace autoplay {

int LevelReport::Won() const {
    int n = 0;
    for (const LevelRow& r : rows) n += r.won ? 1 : 0;
    return n;
}

// Counts every row that is not a win, so a run still in progress counts here too until it is won.
int LevelReport::Lost() const { return static_cast<int>(rows.size()) - Won(); }

double LevelReport::GameSeconds() const {
    double s = 0;
    for (const LevelRow& r : rows) s += r.gameSeconds;
    return s;
}

std::int64_t LevelReport::GoldEarned() const {
    std::int64_t g = 0;
    for (const LevelRow& r : rows) g += r.goldEarned;
    return g;
}

int LevelReport::UpgradesBought() const {
    int n = 0;
    for (const LevelRow& r : rows) n += r.upgradesBought;
    return n;
}

namespace {
// Tests won first because a won row is also finished; a row that is neither is still being played.
const char* Result(const LevelRow& r) { return r.won ? "won" : r.finished ? "lost" : "unfinished"; }
}  // namespace

// The totals line keeps the columns aligned: "%3d/%-6d" fills 3 + 1 + 6 = 10 characters, the width
// of "%-10s" in the rows.
std::string LevelReport::Table() const {
    std::string out = "level  result      game s   gold earned  upgrades\n";
    char line[128];
    for (const LevelRow& r : rows) {
        std::snprintf(line, sizeof line, "%5d  %-10s %7.1f  %12lld  %8d\n", r.level, Result(r), r.gameSeconds,
                      static_cast<long long>(r.goldEarned), r.upgradesBought);
        out += line;
    }
    std::snprintf(line, sizeof line, "total  %3d/%-6d %7.1f  %12lld  %8d\n", Won(), static_cast<int>(rows.size()),
                  GameSeconds(), static_cast<long long>(GoldEarned()), UpgradesBought());
    out += line;
    return out;
}

// The last row holds "won/runs" in the result column, e.g. "total,3/5,...", so a reader must not
// parse it as a level row.
std::string LevelReport::Csv() const {
    std::string out = "level,result,game_seconds,gold_earned,upgrades_bought\n";
    char line[128];
    for (const LevelRow& r : rows) {
        std::snprintf(line, sizeof line, "%d,%s,%.3f,%lld,%d\n", r.level, Result(r), r.gameSeconds,
                      static_cast<long long>(r.goldEarned), r.upgradesBought);
        out += line;
    }
    std::snprintf(line, sizeof line, "total,%d/%d,%.3f,%lld,%d\n", Won(), static_cast<int>(rows.size()), GameSeconds(),
                  static_cast<long long>(GoldEarned()), UpgradesBought());
    out += line;
    return out;
}

void LevelTracker::AfterStep(game::GameFace& face) {
    face.ReadBrief(view_);
    const game::GameView& v = view_;
    // Returning here leaves phase_ and the last seen group and upgrade untouched, so the next
    // frame with data is compared with the last good one.
    if (v.gold < 0) return;  // no data center published
    Phase now = Phase::Other;
    switch (v.screen) {
        case game::Screen::Won: now = Phase::Won; break;
        case game::Screen::Lost: now = Phase::Lost; break;
        case game::Screen::Run: now = Phase::Run; break;
        case game::Screen::MainPage:
        // Settings counts as the main page, so opening it between two frames does not break the
        // purchase check below.
        case game::Screen::Settings: now = Phase::MainPage; break;
        case game::Screen::Other: break;
    }
    // A change of group or upgrade number between two main-page frames is a
    // purchase; the one a win makes happens as the popup is left.
    const bool changed = v.group != lastGroup_ || v.upgrade != lastUpgrade_;
    if (now == Phase::MainPage && phase_ == Phase::MainPage && changed) ++pendingUpgrades_;
    // Updated on every screen, so a change seen off the main page is absorbed here and not counted
    // as a purchase later.
    if (changed) {
        lastGroup_ = v.group;
        lastUpgrade_ = v.upgrade;
    }

    // Must come after the purchase check, since a purchase happens without a change of phase.
    if (now == phase_) return;
    if (now == Phase::Run && phase_ != Phase::Run) {
        LevelRow row;
        row.level = v.shownLevel;
        row.upgradesBought = pendingUpgrades_;
        pendingUpgrades_ = 0;
        report_.rows.push_back(row);
        startTicks_ = v.gameTicks;
    }
    if (!report_.rows.empty() && !report_.rows.back().finished) {
        LevelRow& row = report_.rows.back();
        // Going from the run straight to the main page closes the row as finished but not won.
        if (now == Phase::Won || now == Phase::Lost || (phase_ == Phase::Run && now == Phase::MainPage)) {
            row.finished = true;
            row.won = now == Phase::Won;
            // Ticks are nanoseconds: 2,500,000,000 of them give 2.5 s.
            row.gameSeconds = static_cast<double>(v.gameTicks - startTicks_) * 1e-9;
            goldAtWin_ = v.gold;
        }
    }
    // phase_ still holds the previous frame's phase, so this runs once, as the win popup is left:
    // 100 gold at the win and 150 now give 50.
    if (phase_ == Phase::Won && !report_.rows.empty()) report_.rows.back().goldEarned = v.gold - goldAtWin_;
    phase_ = now;
}

}  // namespace autoplay
