// The level report: totals, the printed table and the CSV.
#include "autoplay/level_report.h"

#include <gtest/gtest.h>

namespace {

// The row fields are positional: level, won, finished, game seconds, gold earned, upgrades bought.
// The seconds are exact in binary, so the total 12.5 + 70.25 = 82.75 carries no rounding error.
autoplay::LevelReport TwoRows() {
    autoplay::LevelReport r;
    r.rows.push_back({1, true, true, 12.5, 160, 0});
    r.rows.push_back({2, false, true, 70.25, 0, 1});
    return r;
}

TEST(LevelReport, AddsUpTheRows) {
    const autoplay::LevelReport r = TwoRows();
    EXPECT_EQ(r.Won(), 1);
    EXPECT_EQ(r.Lost(), 1);
    EXPECT_DOUBLE_EQ(r.GameSeconds(), 82.75);
    EXPECT_EQ(r.GoldEarned(), 160);
    EXPECT_EQ(r.UpgradesBought(), 1);
}

TEST(LevelReport, CsvHasAHeaderARowPerRunAndTheTotals) {
    EXPECT_EQ(TwoRows().Csv(),
              "level,result,game_seconds,gold_earned,upgrades_bought\n"
              "1,won,12.500,160,0\n"
              "2,lost,70.250,0,1\n"
              "total,1/2,82.750,160,1\n");
}

TEST(LevelReport, TableHasAHeaderARowPerRunAndTheTotals) {
    const std::string t = TwoRows().Table();
    EXPECT_EQ(t.rfind("level  result", 0), 0u) << t;
    EXPECT_NE(t.find("    1  won           12.5           160         0\n"), std::string::npos) << t;
    // Both 70.25 and 82.75 lie exactly halfway between two tenths, so half-to-even printing gives
    // 70.2 here and 82.8 in the total. The spaces pin the column widths as well.
    EXPECT_NE(t.find("    2  lost          70.2             0         1\n"), std::string::npos) << t;
    EXPECT_NE(t.find("total    1/2         82.8           160         1\n"), std::string::npos) << t;
}

TEST(LevelReport, AnUnfinishedRunSaysSo) {
    autoplay::LevelReport r;
    // Won and finished are both false, which sets this row apart from the lost one in TwoRows.
    r.rows.push_back({3, false, false, 1, 0, 0});
    EXPECT_NE(r.Csv().find("3,unfinished,"), std::string::npos);
}

}  // namespace
