// The level report and the tracker that fills it.
#include "autoplay/level_report.h"

#include <cstdio>

#include "data/data_center.h"
#include "host/core/world.h"

namespace autoplay {

int LevelReport::Won() const {
    int n = 0;
    for (const LevelRow& r : rows) n += r.won ? 1 : 0;
    return n;
}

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
const char* Result(const LevelRow& r) { return r.won ? "won" : r.finished ? "lost" : "unfinished"; }
}  // namespace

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

void LevelTracker::AfterStep(const host::World& world) {
    const data::DataCenter* dc = data::DataCenter::InstanceOrNull();
    if (dc == nullptr) return;
    Phase now = Phase::Other;
    screens_.Run(world);  // its names: the win popup, the loss popup, the HUD, the main page
    if (screens_.Found(0) != nullptr) {
        now = Phase::Won;
    } else if (screens_.Found(1) != nullptr) {
        now = Phase::Lost;
    } else if (screens_.Found(2) != nullptr) {
        now = Phase::Run;
    } else if (screens_.Found(3) != nullptr) {
        now = Phase::MainPage;
    }
    // A change of group or upgrade number between two main-page frames is a
    // purchase; the one a win makes happens as the popup is left.
    const bool changed = dc->ObjGrpID != lastGroup_ || dc->ObjGrpUpgNum != lastUpgrade_;
    if (now == Phase::MainPage && phase_ == Phase::MainPage && changed) ++pendingUpgrades_;
    if (changed) {
        lastGroup_ = dc->ObjGrpID;
        lastUpgrade_ = dc->ObjGrpUpgNum;
    }

    if (now == phase_) return;
    if (now == Phase::Run && phase_ != Phase::Run) {
        LevelRow row;
        row.level = dc->ShowId;
        row.upgradesBought = pendingUpgrades_;
        pendingUpgrades_ = 0;
        report_.rows.push_back(row);
        startTicks_ = world.GameTicks();
    }
    if (!report_.rows.empty() && !report_.rows.back().finished) {
        LevelRow& row = report_.rows.back();
        if (now == Phase::Won || now == Phase::Lost || (phase_ == Phase::Run && now == Phase::MainPage)) {
            row.finished = true;
            row.won = now == Phase::Won;
            row.gameSeconds = static_cast<double>(world.GameTicks() - startTicks_) * 1e-9;
            goldAtWin_ = dc->Gold;
        }
    }
    if (phase_ == Phase::Won && !report_.rows.empty()) report_.rows.back().goldEarned = dc->Gold - goldAtWin_;
    phase_ = now;
}

}  // namespace autoplay
