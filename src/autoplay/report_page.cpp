// The balance report's figures, targets and page.
#include "autoplay/report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "autoplay/profiles.h"
#include "autoplay/svg_chart.h"

namespace autoplay {

namespace {

// Stands for "no figure" throughout: Median returns it for an empty list, Fmt prints it as a dash,
// and the target checks test for it before they calculate.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const char* const kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b"};

// Lists the players that have runs, in the order of the profile table and not of the data. A run
// whose profile name isn't in that table gets no column or chart line.
std::vector<std::string> ProfilesIn(const BalanceData& data) {
    std::vector<std::string> names;
    for (const Profile& p : Profiles()) {
        for (const BalanceRun& r : data.runs) {
            if (r.profile == p.name) {
                names.emplace_back(p.name);
                break;
            }
        }
    }
    return names;
}

// The format must take exactly one double. A missing figure becomes a bare dash without its unit,
// and text beyond 63 bytes is cut off.
std::string Fmt(const char* format, double v) {
    if (!std::isfinite(v)) return "–";
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// Per level, the median over the campaigns of one kind of a column.
std::vector<double> CampaignMedian(const BalanceData& data, bool video, int levels,
                                   double (*column)(const EconomyRow&)) {
    // Holds one entry for each level, with level 1 at index 0. A level without usable rows still
    // adds NaN, which keeps the list in step with the level labels of the charts.
    std::vector<double> out;
    for (int level = 1; level <= levels; ++level) {
        std::vector<double> v;
        for (const EconomyRow& e : data.economy) {
            if (e.video != video || e.level != level || e.result != "won") continue;
            const double x = column(e);
            // A negative value counts as "none" and stays out of the median, so it can't pull the
            // figure down.
            if (x >= 0) v.push_back(x);
        }
        out.push_back(Median(v));
    }
    return out;
}

}  // namespace

// Takes a copy because it sorts. Three values 3, 1, 2 give 2, and four values 1, 2, 3, 4 give 2.5.
// The values must not contain NaN, which would break the ordering std::sort depends on.
double Median(std::vector<double> values) {
    if (values.empty()) return kNaN;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Gathers one level and player by going through all runs on each call. The time median covers wins
// and losses alike, while the gold median covers wins alone, so a cell without wins has a time but
// NaN for gold.
BalanceCell Summarize(const BalanceData& data, int level, const std::string& profile) {
    BalanceCell c;
    std::vector<double> seconds, gold;
    for (const BalanceRun& r : data.runs) {
        if (r.level != level || r.profile != profile) continue;
        ++c.runs;
        seconds.push_back(r.seconds);
        if (r.result == "won") {
            ++c.wins;
            if (r.seconds < 60) ++c.winsUnder60;
            gold.push_back(static_cast<double>(r.gold));
        }
        if (r.result == "dead_end") ++c.deadEnds;
    }
    c.medianSeconds = Median(seconds);
    c.medianWinGold = Median(gold);
    return c;
}

// Looks at both the runs and the campaigns, so either may reach further. Without data it gives 0,
// and the loops that count from level 1 then do nothing.
int HighestLevel(const BalanceData& data) {
    int top = 0;
    for (const BalanceRun& r : data.runs) top = std::max(top, r.level);
    for (const EconomyRow& e : data.economy) top = std::max(top, e.level);
    return top;
}

// Judges the data against fixed design targets and returns one row for each, with the figures
// behind the verdict. A player without runs gets no row at all, so a balance run of a few players
// isn't marked as missing the others' targets.
std::vector<TargetCheck> CheckTargets(const BalanceData& data) {
    std::vector<TargetCheck> out;
    const int levels = HighestLevel(data);
    // Takes a share from 0 to 1, so 0.95 prints as "95 %".
    auto pct = [](double x) { return Fmt("%.0f %%", 100 * x); };
    auto has = [&](const char* profile) {
        for (const BalanceRun& r : data.runs) {
            if (r.profile == profile) return true;
        }
        return false;
    };
    if (has("novice")) {
        for (int level = 1; level <= std::min(2, levels); ++level) {
            const BalanceCell c = Summarize(data, level, "novice");
            const double need = level == 1 ? 0.95 : 0.80;
            // Wins that took 60 seconds or more count against the novice just like losses. With
            // 200 runs, 190 quick wins give 0.95 and meet level 1, while 189 miss it.
            const double share = c.runs > 0 ? static_cast<double>(c.winsUnder60) / c.runs : 0;
            out.push_back({"novice wins level " + std::to_string(level) + " in under 60 s in >= " + pct(need),
                           share >= need, pct(share) + " of " + std::to_string(c.runs)});
        }
    }
    if (has("hold always")) {
        // Limited to the levels in the data, so a short balance run isn't judged on levels it
        // never played.
        for (int level = 1; level <= std::min(3, levels); ++level) {
            const BalanceCell c = Summarize(data, level, "hold always");
            out.push_back(
                {"hold always wins level " + std::to_string(level), c.WinRate() >= 0.95, pct(c.WinRate()) + " won"});
        }
        // From level 5 on, one verdict over the levels: every level must hold it.
        std::string missed;
        int checked = 0, held = 0;
        double worstShare = 0;
        for (int level = 5; level <= levels; ++level) {
            const BalanceCell h = Summarize(data, level, "hold always");
            const BalanceCell s = Summarize(data, level, "skilled");
            // Earnings over all runs: a loss earns nothing.
            const double hGold = h.runs > 0 ? h.WinRate() * (std::isfinite(h.medianWinGold) ? h.medianWinGold : 0) : 0;
            // A median without wins is NaN, and 0 times NaN is still NaN, so it is replaced by 0
            // first. Without skilled runs this is 0, and the win rate alone then decides below.
            const double sGold = s.runs > 0 ? s.WinRate() * (std::isfinite(s.medianWinGold) ? s.medianWinGold : 0) : 0;
            ++checked;
            // Either condition is enough. If the skilled player wins all runs at 800 gold and this
            // one wins 60 % at 600, it earns 360, which is under 400, so the level holds in spite
            // of the win rate.
            if (h.WinRate() <= 0.5 || (sGold > 0 && hGold <= sGold / 2)) {
                ++held;
            } else {
                missed += (missed.empty() ? "" : ", ") + std::to_string(level);
            }
            // Takes in levels that held as well. A level held by its win rate alone can therefore
            // show a share above 50 % next to a met verdict.
            if (sGold > 0) worstShare = std::max(worstShare, hGold / sGold);
        }
        // With fewer than five levels nothing was checked, so no row is added.
        if (checked > 0) {
            out.push_back({"hold always from level 5 on: wins <= 50 % or earns <= half of the skilled player",
                           held == checked,
                           std::to_string(held) + " of " + std::to_string(checked) + " levels" +
                               (missed.empty() ? "" : " (missed: " + missed + ")") + "; earns up to " +
                               Fmt("%.0f %%", 100 * worstShare) + " of the skilled player"});
        }
    }
    if (has("tap only")) {
        // Counts over all levels together, and a single win anywhere misses the target.
        int wins = 0, runs = 0;
        for (const BalanceRun& r : data.runs) {
            if (r.profile != "tap only") continue;
            ++runs;
            wins += r.result == "won" ? 1 : 0;
        }
        out.push_back({"tap only never wins", wins == 0, std::to_string(wins) + " wins in " + std::to_string(runs)});
    }
    if (has("skilled")) {
        double lowest = 1;
        int at = 0;
        for (int level = 1; level <= levels; ++level) {
            const double w = Summarize(data, level, "skilled").WinRate();
            // The strict comparison keeps the first of several equally low levels. If no level
            // falls below 1, the level stays 0 and the row says that every run was won.
            if (w < lowest) {
                lowest = w;
                at = level;
            }
        }
        out.push_back({"skilled wins every level in >= 99 %", lowest >= 0.99,
                       at > 0 ? "lowest " + pct(lowest) + " at level " + std::to_string(at) : "every run won"});
        double lo = 1e9, hi = 0;
        int loAt = 0, hiAt = 0;
        for (int level = 1; level < levels; ++level) {
            const double a = Summarize(data, level, "skilled").medianSeconds;
            const double b = Summarize(data, level + 1, "skilled").medianSeconds;
            // Leaves out pairs with a missing median. The negated test also catches NaN and a zero
            // time, which would otherwise be the divisor.
            if (!(a > 0) || !std::isfinite(b)) continue;
            // Medians of 20, 24 and 18 seconds give 1.20 and 0.75. The second is below 0.8, so the
            // target is missed and the row names the step 2->3.
            const double r = b / a;
            if (r < lo) {
                lo = r;
                loAt = level;
            }
            if (r > hi) {
                hi = r;
                hiAt = level;
            }
        }
        out.push_back({"skilled median time of level n+1 is 0.8-1.5x that of level n", lo >= 0.8 && hi <= 1.5,
                       "from " + Fmt("%.2f", lo) + " (" + std::to_string(loAt) + "->" + std::to_string(loAt + 1) +
                           ") to " + Fmt("%.2f", hi) + " (" + std::to_string(hiAt) + "->" + std::to_string(hiAt + 1) +
                           ")"});
    }
    if (has("skilled")) {
        // The first fruit crushed after the start press: when the belt first has something for the hammer.
        double worst = 0;
        int at = 0;
        for (int level = 1; level <= levels; ++level) {
            std::vector<double> firsts;
            for (const BalanceRun& r : data.runs) {
                // A negative time is left out of the median, as it isn't a moment after the start.
                if (r.level == level && r.profile == "skilled" && r.firstCrush >= 0) firsts.push_back(r.firstCrush);
            }
            const double m = Median(firsts);
            // A level without any such time has a NaN median and is passed over. The verdict rests
            // on the slowest level, not on an average over the levels.
            if (std::isfinite(m) && m > worst) {
                worst = m;
                at = level;
            }
        }
        out.push_back({"the first pieces reach the hammer within a second of START", worst <= 1.0,
                       "median first crush up to " + Fmt("%.2f s", worst) + " (level " + std::to_string(at) + ")"});
    }
    // The campaigns without the video: a purchase at least every three levels, never three before one level.
    std::map<std::uint64_t, std::vector<const EconomyRow*>> campaigns;
    for (const EconomyRow& e : data.economy) {
        // Groups the rows by seed, one campaign each, and keeps their order from the data, which
        // has to be level order for the gaps below to mean anything. The pointers refer into
        // data.economy, which doesn't change here.
        if (!e.video) campaigns[e.seed].push_back(&e);
    }
    if (!campaigns.empty()) {
        int good = 0, longestGap = 0, mostAtOnce = 0;
        for (const auto& [seed, rows] : campaigns) {
            int gap = 0, worstGap = 0, atOnce = 0;
            for (std::size_t i = 1; i < rows.size(); ++i) {  // before level 1 nothing can be bought
                // Counts the levels in a row without a purchase. After the first row, purchases of
                // 1, 0, 0, 1 give gaps 0, 1, 2, 0, so the longest is 2 and the campaign passes; a
                // third 0 in a row would fail it.
                gap = rows[i]->upgradesBought > 0 ? 0 : gap + 1;
                worstGap = std::max(worstGap, gap);
                atOnce = std::max(atOnce, rows[i]->upgradesBought);
            }
            longestGap = std::max(longestGap, worstGap);
            mostAtOnce = std::max(mostAtOnce, atOnce);
            if (worstGap < 3 && atOnce <= 2) ++good;
        }
        // One campaign in ten may break the rule. The longest wait and the largest purchase in the
        // row come from all campaigns, so they can exceed the limits although the target is met.
        const double share = static_cast<double>(good) / static_cast<double>(campaigns.size());
        out.push_back({"skilled campaign buys an upgrade or unlock every 1-3 levels, at most 2 at once", share >= 0.9,
                       pct(share) + " of " + std::to_string(campaigns.size()) + " campaigns; longest wait " +
                           std::to_string(longestGap) + " levels, most at once " + std::to_string(mostAtOnce)});
    }
    return out;
}

// Plain text with one line a level and one column group a player, using the same Summarize figures
// as the page.
std::string SummaryTable(const BalanceData& data) {
    const int levels = HighestLevel(data);
    const std::vector<std::string> profiles = ProfilesIn(data);
    std::string out = "level";
    for (const std::string& p : profiles) out += " | " + p + ": won, median s, gold";
    out += "\n";
    char cell[96];
    for (int level = 1; level <= levels; ++level) {
        std::snprintf(cell, sizeof cell, "%5d", level);
        out += cell;
        for (const std::string& p : profiles) {
            const BalanceCell c = Summarize(data, level, p);
            // The texts from Fmt are temporaries that live until the end of this statement, so
            // their pointers are valid during the call but must not be kept.
            std::snprintf(cell, sizeof cell, " | %3.0f %% %6s %7s", 100 * c.WinRate(),
                          Fmt("%.1f", c.medianSeconds).c_str(), Fmt("%.0f", c.medianWinGold).c_str());
            out += cell;
        }
        out += "\n";
    }
    out += "dead ends:";
    for (const std::string& p : profiles) {
        int n = 0;
        for (int level = 1; level <= levels; ++level) n += Summarize(data, level, p).deadEnds;
        out += " " + p + " " + std::to_string(n) + ";";
    }
    out += "\n";
    return out;
}

// Builds the page as one string from top to bottom. The verdicts are passed in and not worked out
// again, so they have to come from the same data for the tables and charts to agree with them.
std::string ReportPage(const BalanceData& data, const std::vector<TargetCheck>& targets) {
    const int levels = HighestLevel(data);
    const std::vector<std::string> profiles = ProfilesIn(data);
    std::vector<std::string> xLabels;
    for (int level = 1; level <= levels; ++level) xLabels.push_back(std::to_string(level));
    std::uint64_t lo = 0, hi = 0;
    for (std::size_t i = 0; i < data.runs.size(); ++i) {
        // The first run sets the lower bound, because starting from 0 would always win the
        // minimum. Without runs both bounds stay 0.
        lo = i == 0 ? data.runs[i].seed : std::min(lo, data.runs[i].seed);
        hi = std::max(hi, data.runs[i].seed);
    }

    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Balance report</title>\n"
        "<style>body{font-family:sans-serif;margin:24px;color:#222;max-width:1000px}"
        "table{border-collapse:collapse;font-size:12px;margin:8px 0 20px}"
        "td,th{border:1px solid #ccc;padding:3px 6px;text-align:right}th{background:#f3f3f3}"
        ".ok{color:#187a2f}.no{color:#b3261e;font-weight:bold}td.l{text-align:left}"
        "svg{display:block;margin:8px 0 18px}</style></head><body>\n";
    page += "<h1>Balance report</h1>\n<p>" + std::to_string(data.runs.size()) + " level runs (levels 1–" +
            std::to_string(levels) + ", seeds " + std::to_string(lo) + "–" + std::to_string(hi) + ", profiles";
    for (const std::string& p : profiles) page += " “" + EscapeXml(p) + "”";
    page += ") from a fresh save at each level, and " + std::to_string(data.economy.size()) +
            " levels of the skilled player's campaigns from level 1.</p>\n";

    page += "<h2>Targets</h2>\n<table><tr><th>target</th><th>verdict</th><th>figures</th></tr>\n";
    for (const TargetCheck& t : targets) {
        // The chosen text closes the class attribute and carries the cell's word with it, so the
        // colour and the verdict can't disagree.
        page += "<tr><td class=\"l\">" + EscapeXml(t.name) + "</td><td class=\"" + (t.ok ? "ok\">met" : "no\">missed") +
                "</td><td class=\"l\">" + EscapeXml(t.detail) + "</td></tr>\n";
    }
    page += "</table>\n";

    LineChart wins;
    wins.title = "Win rate per level";
    wins.yMax = 100;
    wins.yUnit = " %";
    LineChart times;
    times.title = "Median game time to a result";
    times.yUnit = " s";
    LineChart gold;
    gold.title = "Median gold a win paid (fresh save at the level)";
    gold.logScale = true;
    // The three charts share one list of labels, and each series below adds exactly one value for
    // each of them.
    wins.xLabels = times.xLabels = gold.xLabels = xLabels;
    for (std::size_t k = 0; k < profiles.size(); ++k) {
        // The copies are made while the value list is still empty, so the three series share name
        // and colour and are then filled separately. From the seventh player on the colours
        // repeat.
        ChartSeries w{profiles[k], kColours[k % 6], {}}, t = w, g = w;
        for (int level = 1; level <= levels; ++level) {
            const BalanceCell c = Summarize(data, level, profiles[k]);
            // A level without runs is NaN and not 0, which would read as a player who lost every
            // time.
            w.values.push_back(c.runs > 0 ? 100 * c.WinRate() : kNaN);
            t.values.push_back(c.medianSeconds);
            g.values.push_back(c.medianWinGold);
        }
        wins.series.push_back(w);
        times.series.push_back(t);
        gold.series.push_back(g);
    }
    page += "<h2>Levels</h2>\n" + wins.Svg() + times.Svg() + gold.Svg();

    // Without campaign rows the whole economy part is left out, heading included.
    if (!data.economy.empty()) {
        LineChart eco;
        eco.title = "Skilled campaign: gold on the main page against the next prices";
        eco.logScale = true;
        eco.xTitle = "level just won";
        eco.xLabels = xLabels;
        eco.series.push_back({"gold, no video", "#1f77b4", CampaignMedian(data, false, levels, [](const EconomyRow& e) {
                                  return double(e.goldAfter);
                              })});
        eco.series.push_back(
            {"gold, video each visit", "#17becf",
             CampaignMedian(data, true, levels, [](const EconomyRow& e) { return double(e.goldAfter); }), true});
        // Both price lines come from the campaigns without the video, so the video gold line is
        // compared with the prices the other campaigns met.
        eco.series.push_back({"next upgrade", "#d62728", CampaignMedian(data, false, levels, [](const EconomyRow& e) {
                                  return double(e.nextUpgrade);
                              })});
        eco.series.push_back({"next unlock", "#9467bd", CampaignMedian(data, false, levels, [](const EconomyRow& e) {
                                  return double(e.nextUnlock);
                              })});
        LineChart paid;
        paid.title = "Skilled campaign: gold a win paid";
        paid.logScale = true;
        paid.xLabels = xLabels;
        paid.series.push_back({"no video", "#1f77b4", CampaignMedian(data, false, levels, [](const EconomyRow& e) {
                                   return double(e.gold);
                               })});
        paid.series.push_back({"video each visit", "#17becf",
                               CampaignMedian(data, true, levels, [](const EconomyRow& e) { return double(e.gold); }),
                               true});
        page +=
            "<h2>Economy</h2>\n<p>Medians over the campaigns; the player buys whatever its gold covers. "
            "The video pays 500 gold a visit.</p>\n" +
            eco.Svg() + paid.Svg();
        // Purchases per level.
        page += "<table><tr><th>level</th><th>bought before it, no video</th><th>with video</th></tr>\n";
        for (int level = 1; level <= levels; ++level) {
            // Index 0 is the campaigns without the video and index 1 those with it. Unlike the
            // medians above, rows of any result count, and the cell is a mean: purchases of 1, 0
            // and 1 give 0.67.
            double n[2] = {0, 0};
            int c[2] = {0, 0};
            for (const EconomyRow& e : data.economy) {
                if (e.level != level) continue;
                n[e.video ? 1 : 0] += e.upgradesBought;
                ++c[e.video ? 1 : 0];
            }
            page += "<tr><td>" + std::to_string(level) + "</td><td>" + Fmt("%.2f", c[0] ? n[0] / c[0] : kNaN) +
                    "</td><td>" + Fmt("%.2f", c[1] ? n[1] / c[1] : kNaN) + "</td></tr>\n";
        }
        page += "</table>\n";
    }

    BarChart dead;
    dead.title = "Dead ends (supply gone, no result) per profile";
    for (const std::string& p : profiles) {
        int n = 0;
        // Adds up the levels, so the bar is a number of runs and not a share. Players with
        // different run counts can't be compared by height alone.
        for (int level = 1; level <= levels; ++level) n += Summarize(data, level, p).deadEnds;
        dead.labels.push_back(p);
        dead.values.push_back(n);
    }
    page += "<h2>Dead ends</h2>\n" + dead.Svg();

    page += "<h2>Every level and profile</h2>\n<table><tr><th>level</th>";
    // The span of four must match the four headings below and the four cells written for each
    // player, or the columns shift.
    for (const std::string& p : profiles) page += "<th colspan=\"4\">" + EscapeXml(p) + "</th>";
    page += "</tr><tr><th></th>";
    for (std::size_t k = 0; k < profiles.size(); ++k) page += "<th>won</th><th>median s</th><th>gold</th><th>dead</th>";
    page += "</tr>\n";
    for (int level = 1; level <= levels; ++level) {
        page += "<tr><td>" + std::to_string(level) + "</td>";
        for (const std::string& p : profiles) {
            // Each cell calls Summarize again, so the time grows with levels times players times
            // runs.
            const BalanceCell c = Summarize(data, level, p);
            page += "<td>" + Fmt("%.0f %%", 100 * c.WinRate()) + "</td><td>" + Fmt("%.1f", c.medianSeconds) +
                    "</td><td>" + Fmt("%.0f", c.medianWinGold) + "</td><td>" + std::to_string(c.deadEnds) + "</td>";
        }
        page += "</tr>\n";
    }
    page += "</table>\n</body></html>\n";
    return page;
}

}  // namespace autoplay
