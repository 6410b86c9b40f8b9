// The balance report's figures and its one HTML page: per level and
// profile the win rate, the median time to a result and the median gold a
// win paid; the skilled player's campaign gold against the prices of the next
// upgrade and unlock, with and without the rewarded video; dead ends per
// profile; the design targets with their verdicts. Charts are inline SVG
// (svg_chart.h): the page needs no script and no network.
#pragma once

#include <string>
#include <vector>

#include "autoplay/balance.h"

namespace autoplay {

// One level and profile of a balance run.
struct BalanceCell {
    int runs = 0, wins = 0, deadEnds = 0;
    int winsUnder60 = 0;       // wins in under 60 s of game time
    double medianSeconds = 0;  // to a result, every run (NaN: no runs)
    double medianWinGold = 0;  // what a win paid (NaN: no wins)
    double WinRate() const { return runs > 0 ? static_cast<double>(wins) / runs : 0; }
};
BalanceCell Summarize(const BalanceData& data, int level, const std::string& profile);
int HighestLevel(const BalanceData& data);
// The median of the values (NaN for none).
double Median(std::vector<double> values);

std::string ReportPage(const BalanceData& data, const std::vector<TargetCheck>& targets);
// The summary as a text table (the program prints it at the end).
std::string SummaryTable(const BalanceData& data);

}  // namespace autoplay
