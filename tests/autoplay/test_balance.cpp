// The balance run over a few fixed seeds: the design targets the content is
// tuned to (the 100-seed report is the tool; these seeds pin the targets so
// a content edit that breaks one fails here), the same rows from one worker
// and from several, and the CSV reader's refusals. Each level run takes
// 0.05-0.2 s in release; under the address sanitizer only the short checks run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "autoplay/balance.h"
#include "autoplay/report_page.h"
#include "autoplay/svg_chart.h"
#include "host/core/error.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC sets a macro under the address sanitizer and Clang answers through __has_feature. That test
// has an #if of its own, because a preprocessor without __has_feature could not parse the call
// even behind a defined() check on the same line.
#define JB_BALANCE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JB_BALANCE_SANITIZED 1
#endif
#endif

namespace {

// Kept outside the guard below, since the worker test uses it in sanitized builds too.
const std::filesystem::path kAssets = JB_AUTOPLAY_ASSETS;

#ifndef JB_BALANCE_SANITIZED

autoplay::BalanceRun Play(int level, const char* profile, std::uint64_t seed) {
    return autoplay::PlayBalanceRun(level, profile, seed, kAssets);
}

// Level, profile and seed are what Play takes, so a failure message names the exact run to repeat.
std::string Describe(const autoplay::BalanceRun& r) {
    return "level " + std::to_string(r.level) + " " + r.profile + " seed " + std::to_string(r.seed) + ": " + r.result +
           " after " + std::to_string(r.seconds) + " s";
}

TEST(BalanceTargets, NoviceWinsTheFirstTwoLevelsInUnderAMinute) {
    for (int level = 1; level <= 2; ++level) {
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            const autoplay::BalanceRun r = Play(level, "novice", seed);
            EXPECT_EQ(r.result, "won") << Describe(r);
            EXPECT_LT(r.seconds, 60) << Describe(r);
        }
    }
}

TEST(BalanceTargets, HoldingAlwaysWinsTheFirstThreeLevels) {
    for (int level = 1; level <= 3; ++level) {
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            const autoplay::BalanceRun r = Play(level, "hold always", seed);
            EXPECT_EQ(r.result, "won") << Describe(r);
        }
    }
}

// From level 5 on the obstacles are many and a struck one dazes the hammer:
// holding without looking loses at least every other seed, while the
// skilled player (pinned below) wins them all. Levels spread over the curve:
// the first with the dense obstacles, the group jump, the 4-cup levels, the last.
TEST(BalanceTargets, HoldingAlwaysLosesFromLevelFiveOn) {
    for (int level : {5, 8, 10, 13, 16, 17, 20, 24}) {
        // Both counts start again at each level, so a level with many wins cannot hide behind a
        // harder one.
        int wins = 0, hits = 0;
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            const autoplay::BalanceRun r = Play(level, "hold always", seed);
            wins += r.result == "won" ? 1 : 0;
            hits += r.obstacleHits;
        }
        EXPECT_LE(wins, 2) << "level " << level << ": hold always won " << wins << " of 4";
        // The bound is on the sum of the four runs, ten a run on average: 25, 5, 5 and 5 hits
        // still pass.
        EXPECT_GE(hits, 4 * 10) << "level " << level << ": hold always struck only " << hits << " obstacles in 4 runs";
    }
}

TEST(BalanceTargets, TappingNeverWinsAndCrushesNothing) {
    // A tap is shorter than the press threshold: it starts no stroke.
    for (int level : {1, 12}) {
        const autoplay::BalanceRun r = Play(level, "tap only", 1);
        // Any result but a win will do here, a loss as well as a dead end.
        EXPECT_NE(r.result, "won") << Describe(r);
        EXPECT_EQ(r.crushes, 0) << Describe(r);
        EXPECT_EQ(r.gold, 0) << Describe(r);
    }
}

TEST(BalanceTargets, SkilledPlayerWinsEveryLevelAtAnEvenPace) {
    double previous = 0;
    for (int level = 1; level <= 24; ++level) {
        double seconds[2] = {0, 0};
        for (std::uint64_t seed = 1; seed <= 2; ++seed) {
            const autoplay::BalanceRun r = Play(level, "skilled", seed);
            // Asserted, not expected: the pace below compares the times of won runs, so the test
            // stops at the first run that is not won.
            ASSERT_EQ(r.result, "won") << Describe(r);
            EXPECT_EQ(r.obstacleHits, 0) << Describe(r);
            seconds[seed - 1] = r.seconds;
        }
        const double mean = (seconds[0] + seconds[1]) / 2;
        // Zero stands for no level before this one, so level 1 only sets the pace for level 2.
        if (previous > 0) {
            // Each level is measured against the one before it, not against a fixed time: after a
            // mean of 40 s the next level may take from 32 to 60 s. A slow drift over many levels
            // therefore passes.
            EXPECT_GE(mean / previous, 0.8) << "level " << level;
            EXPECT_LE(mean / previous, 1.5) << "level " << level;
        }
        previous = mean;
    }
}

TEST(BalanceTargets, SkilledCampaignBuysSomethingEveryOneToThreeLevels) {
    const std::vector<autoplay::EconomyRow> rows = autoplay::PlayCampaign(3, false, 0, kAssets);
    ASSERT_EQ(rows.size(), 24u);
    int wait = 0;
    // The first row is left out of the checks, so the count of levels without a purchase starts at
    // the second.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].result, "won") << "level " << rows[i].level;
        // Counts the rows in a row without a purchase; any purchase sets it back to zero.
        // Purchases of 0, 0, 1 give 1, 2, 0 and pass, while a third 0 gives 3 and fails.
        wait = rows[i].upgradesBought > 0 ? 0 : wait + 1;
        EXPECT_LT(wait, 3) << "nothing bought for three levels up to level " << rows[i].level;
        EXPECT_LE(rows[i].upgradesBought, 2) << "runaway gold before level " << rows[i].level;
    }
}

#endif

TEST(BalanceRun, AnyNumberOfWorkersGivesTheSameRows) {
    autoplay::BalanceOptions o;
    o.seedFirst = 5;
    o.seedLast = 7;
    o.levels = 1;
    o.profiles = {"skilled", "tap only"};
    o.economy = false;
    o.assets = kAssets;
    o.progress = false;
    o.workers = 1;
    const autoplay::BalanceData one = autoplay::CollectBalance(o);
    // Only the worker count changes between the two collections, so any difference in the rows
    // comes from sharing out the work.
    o.workers = 4;
    const autoplay::BalanceData four = autoplay::CollectBalance(o);
    // One level, two profiles and the seeds 5 to 7 make 1 * 2 * 3 = 6 runs.
    ASSERT_EQ(one.runs.size(), 6u);
    // Comparing the CSV text checks the order of the rows along with their values.
    EXPECT_EQ(autoplay::RunsCsv(one.runs), autoplay::RunsCsv(four.runs));
    // In the report's order: level, then profile, then seed.
    EXPECT_EQ(one.runs.front().profile, "skilled");
    EXPECT_EQ(one.runs.back().profile, "tap only");
    EXPECT_EQ(one.runs.back().seed, 7u);
}

TEST(BalanceCsv, RowsSurviveTheRoundTrip) {
    autoplay::BalanceRun r;
    r.level = 7;
    r.profile = "hold always";
    r.seed = 42;
    r.result = "dead_end";
    r.seconds = 97.25;
    r.crushes = 120;
    r.obstacleHits = 3;
    r.gold = 0;
    r.piecesLeft = 5;
    r.firstCrush = 4.25;
    const std::vector<autoplay::BalanceRun> back = autoplay::ParseRunsCsv(autoplay::RunsCsv({r}));
    ASSERT_EQ(back.size(), 1u);
    // The row read back is written again and compared as text, which covers every column at once.
    EXPECT_EQ(autoplay::RunsCsv(back), autoplay::RunsCsv({r}));
}

TEST(BalanceCsv, MalformedRowsAreRefusedWithTheirLine) {
    const std::string header =
        "level,profile,seed,result,game_seconds,crushes,obstacle_hits,gold_earned,pieces_left,first_crush\n";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"level,seed\n1,2\n", "the first line is not"},
        {header + "1,skilled,1,won,2.0,3,0,10,1\n", "line 2: 9 fields"},
        {header + "1,skilled,1,won,2.0,3,0,10,1,4.5\n1,wizard,1,won,2.0,3,0,10,1,4.5\n", "line 3: unknown profile"},
        {header + "1,skilled,1,maybe,2.0,3,0,10,1,4.5\n", "unknown result"},
        {header + "1,skilled,x1,won,2.0,3,0,10,1,4.5\n", "is not a number"},
        {header + "1,skilled,1,won,nan,3,0,10,1,4.5\n", "is not a time"},
        {header + "1,skilled,99999999999999999999,won,2,3,0,10,1,4.5\n", "is not a number"},
    };
    for (const Case& c : cases) {
        try {
            autoplay::ParseRunsCsv(c.text);
            // Reached only when the parser accepted the text; without it a case that throws
            // nothing would pass unnoticed.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const host::GameError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(BalanceMerge, TwoSeedRangesMakeOneReport) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "jb-balance-merge-test";
    // Clears what an earlier run left if it ended before its own clean-up.
    std::filesystem::remove_all(dir);
    auto row = [](std::uint64_t seed, const char* result) {
        autoplay::BalanceRun r;
        r.level = 1;
        r.profile = "novice";
        r.seed = seed;
        r.result = result;
        r.seconds = 30;
        return r;
    };
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    {
        std::FILE* f = std::fopen((dir / "a" / "runs.csv").c_str(), "w");
        // Written with seed 2 before seed 1, so the merged order checked below cannot come from
        // copying the rows as they stand.
        const std::string t = autoplay::RunsCsv({row(2, "won"), row(1, "lost")});
        std::fwrite(t.data(), 1, t.size(), f);
        std::fclose(f);
        f = std::fopen((dir / "b" / "runs.csv").c_str(), "w");
        const std::string u = autoplay::RunsCsv({row(3, "won"), row(2, "won")});  // seed 2 given twice
        std::fwrite(u.data(), 1, u.size(), f);
        std::fclose(f);
    }
    ASSERT_EQ(autoplay::MergeBalance({dir / "a", dir / "b"}, dir / "out"), 0);
    std::FILE* f = std::fopen((dir / "out" / "runs.csv").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buffer[4096];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    const std::vector<autoplay::BalanceRun> merged = autoplay::ParseRunsCsv(std::string(buffer, n));
    // Four rows went in and seed 2 was in both files, so three come out, in seed order.
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].seed, 1u);
    EXPECT_EQ(merged[2].seed, 3u);
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "index.html"));
    // A directory that does not exist must give a non-zero return.
    EXPECT_NE(autoplay::MergeBalance({dir / "missing"}, dir / "out2"), 0);
    std::filesystem::remove_all(dir);
}

TEST(SvgChart, MissingValuesBreakTheLineAndTextIsEscaped) {
    autoplay::LineChart c;
    c.title = "Gold <per> level & more";
    c.xLabels = {"1", "2", "3", "4"};
    // The NaN is the missing value, at the second of the four points.
    c.series.push_back({"a\"b", "#123456", {1, std::nan(""), 3, 4}});
    const std::string svg = c.Svg();
    EXPECT_NE(svg.find("Gold &lt;per&gt; level &amp; more"), std::string::npos);
    EXPECT_NE(svg.find("a&quot;b"), std::string::npos);
    // Two stretches: the point before the gap, then the two after it.
    std::size_t paths = 0;
    for (std::size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) ++paths;
    EXPECT_EQ(paths, 1u);
    // The leading space keeps the search from matching an attribute that merely ends in d, such as
    // id. The 4 below is the length of this search text, so the next quote found is the closing
    // one.
    const std::size_t d = svg.find(" d=\"");
    const std::string path = svg.substr(d, svg.find('"', d + 4) - d);
    // Each stretch opens with an M and adds an L for each further point: M for the lone 1, then M
    // and L for 3 and 4.
    EXPECT_EQ(std::count(path.begin(), path.end(), 'M'), 2);
    EXPECT_EQ(std::count(path.begin(), path.end(), 'L'), 1);
}

TEST(BalanceTargetsCheck, CountsDeadEndsAndJudgesTapping) {
    autoplay::BalanceData data;
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        autoplay::BalanceRun r;
        r.level = 1;
        r.profile = "tap only";
        r.seed = seed;
        // Seeds 1 to 3 end in a dead end and seed 4 wins, which gives the 3 and 1 expected below.
        r.result = seed == 4 ? "won" : "dead_end";
        data.runs.push_back(r);
    }
    const autoplay::BalanceCell cell = autoplay::Summarize(data, 1, "tap only");
    EXPECT_EQ(cell.deadEnds, 3);
    EXPECT_EQ(cell.wins, 1);
    // Without this flag the loop would pass even if no check carried the name. The single win is
    // enough for the target to be reported as missed.
    bool judged = false;
    for (const autoplay::TargetCheck& t : autoplay::CheckTargets(data)) {
        if (t.name == "tap only never wins") {
            judged = true;
            EXPECT_FALSE(t.ok) << t.detail;
        }
    }
    EXPECT_TRUE(judged);
}

}  // namespace
