// The balance run: every level played by every strategy player (profiles.h)
// over a range of seeds, plus the skilled player's whole campaign with and
// without the rewarded video, written as CSV and as one offline HTML page of
// charts (report_page.h). Runs spread over worker processes, one per core by
// default; each run depends only on its level, profile and seed, and the
// rows come out in one fixed order, so any number of workers gives the same
// files as one. A range of seeds per machine and MergeBalance afterwards
// spread a large run over many machines.
//
//   autoplay::BalanceOptions o;
//   o.seedFirst = 1; o.seedLast = 100; o.out = "balance";
//   const int status = autoplay::RunBalance(o);  // 0: written
//
// Rule for callers: RunBalance forks its workers, so call it from a process
// with no other threads and no game running. Faults (a folder that cannot be
// written, a CSV that cannot be read) give one error line and a non-zero
// status; nothing is thrown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace autoplay {

// One level run of one profile from a fresh save at that level.
struct BalanceRun {
    int level = 0;
    std::string profile;
    std::uint64_t seed = 0;
    std::string result;  // "won", "lost", "dead_end" (the supply gone and no result), "none"
    double seconds = 0;  // game seconds from the start press to the result
    int crushes = 0;
    int obstacleHits = 0;
    std::int64_t gold = 0;  // what the win paid
    int piecesLeft = 0;
    double firstCrush = -1;  // game seconds from the start press to the first fruit crushed (-1: none)
};

// One level of the skilled player's campaign from level 1.
struct EconomyRow {
    std::uint64_t seed = 0;
    bool video = false;  // watches the rewarded video on every main-page visit
    int level = 0;
    std::string result;
    double seconds = 0;
    std::int64_t gold = 0;          // what the win paid
    std::int64_t goldAfter = -1;    // gold on the main page afterwards
    std::int64_t nextUpgrade = -1;  // price of the current group's next upgrade (-1: maxed)
    std::int64_t nextUnlock = -1;   // price of the unlock of the next level's group (-1: none)
    int upgradesBought = 0;         // bought on the main page before this level
};

struct BalanceData {
    std::vector<BalanceRun> runs;
    std::vector<EconomyRow> economy;
};

struct BalanceOptions {
    std::uint64_t seedFirst = 1, seedLast = 100;
    int levels = 0;                     // levels 1..levels; 0: every level of the tables
    std::vector<std::string> profiles;  // empty: every profile
    bool economy = true;                // also the campaigns with and without the video
    int workers = 0;                    // 0: one per core
    std::filesystem::path out = "balance-report";
    std::filesystem::path assets;  // empty: the asset root as it is
    bool progress = true;          // a progress line when stderr is a terminal
};

// Plays one level run (the unit a worker runs).
BalanceRun PlayBalanceRun(int level, const std::string& profile, std::uint64_t seed,
                          const std::filesystem::path& assets);
// Plays one campaign over `levels` levels (0: all).
std::vector<EconomyRow> PlayCampaign(std::uint64_t seed, bool video, int levels, const std::filesystem::path& assets);

// Everything RunBalance writes, in memory (the tests compare worker counts with it).
BalanceData CollectBalance(const BalanceOptions& options);
int RunBalance(const BalanceOptions& options);
// Reads the CSVs of the given report folders and writes one report of them all into `out`.
int MergeBalance(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& out);

std::string RunsCsv(const std::vector<BalanceRun>& runs);
std::string EconomyCsv(const std::vector<EconomyRow>& rows);
// Raise host::GameError naming the line of a malformed row.
std::vector<BalanceRun> ParseRunsCsv(const std::string& text);
std::vector<EconomyRow> ParseEconomyCsv(const std::string& text);
// The rows in the report's order (level, profile's place in Profiles(), seed; campaigns by video, seed, level).
void SortBalance(BalanceData& data);

// The design targets the content is tuned to, checked on a balance run's rows.
struct TargetCheck {
    std::string name;
    bool ok = false;
    std::string detail;  // the figures behind the verdict
};
std::vector<TargetCheck> CheckTargets(const BalanceData& data);

}  // namespace autoplay
