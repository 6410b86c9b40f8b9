// Configuration tables: loading into ordered holders, value texts (numbers as
// their decimal text), and the failure rules (what stays in a table when a
// load fails).
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "data/file_operate.h"
#include "data_fixture.h"
#include "host/core/error.h"

namespace {

using data::FileOperate;
using data_test::DataFixture;

// Loads JSON texts into the configuration tables through FileOperate and checks the rows, the
// value texts and the errors that come out. Tests write an asset through the fixture, call a
// loader and then read the table's keys with Keys, in iteration order, or its fields with At; the
// range cases pass their text straight to ReloadTableFromText. The tables are shared static state,
// so the failure test first loads a known row and then looks at what a second, failing load
// leaves. The parameterised suites hold inputs and expected messages as data, and small helpers
// build the row texts.
template <typename R>
std::vector<std::string> Keys(const data::OrderedDict<R>& d) {
    std::vector<std::string> out;
    for (const auto& [k, r] : d) out.push_back(k);
    return out;
}

class TablesTest : public DataFixture {};

TEST_F(TablesTest, RowsKeepFileOrderStringsAsWrittenAndNumbersAsDecimalText) {
    // The first row mixes number spellings with a padded string and a nested member, "Extra", that
    // belongs to no field and must not disturb the load. The other rows hold numbers at the edges
    // of integer types. GetAccountsInfo takes them all as text.
    WriteAsset("AccountInfo", R"([
      {"ObjectGroupID": 12, "ObjectGroupTexture": "t", "UnClockExpend": 5, "UpgradeExpend": 1.50,
       "UnClockEarning": -0.0, "UpgradeEarning": 1e3, "MaxUpgrade": "  7 ", "Extra": [1, {"x": null}]},
      {"ObjectGroupID": "3", "ObjectGroupTexture": "\u00e4\"q", "UnClockExpend": 18446744073709551615,
       "UpgradeExpend": 1e2, "UnClockEarning": 0, "UpgradeEarning": 2.0, "MaxUpgrade": 99999999999999999999},
      {"ObjectGroupID": 7, "ObjectGroupTexture": -2147483648, "UnClockExpend": 0, "UpgradeExpend": 0,
       "UnClockEarning": 0, "UpgradeEarning": 0, "MaxUpgrade": 1}
    ])");
    FileOperate::GetAccountsInfo();
    // A reference to the static table, not a copy, so the same name shows the rows after the
    // second load further down.
    const auto& d = data::AccountInfoDic::accountInfoDic;
    // The number 12 and the string "3" both end up as text keys. Sorting by number would give 3,
    // 7, 12; file order gives 12, 3, 7.
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"12", "3", "7"}));
    const data::AccountInfo& a = d.At("12");
    EXPECT_EQ(a.UnClockExpend, "5");
    // A trailing zero in a fraction is dropped: 1.50 becomes "1.5".
    EXPECT_EQ(a.UpgradeExpend, "1.5");
    // Negative zero loses both its sign and its fraction: -0.0 becomes "0".
    EXPECT_EQ(a.UnClockEarning, "0");
    EXPECT_EQ(a.UpgradeEarning, "1000");
    // The blanks stay because the value was a JSON string; the number rules do not touch strings.
    EXPECT_EQ(a.MaxUpgrade, "  7 ");
    const data::AccountInfo& b = d.At("3");
    EXPECT_EQ(b.ObjectGroupTexture, "\xC3\xA4\"q");
    // This is 2^64 - 1. It does not fit a signed 64-bit integer, and a double would round it up to
    // 18446744073709551616, so neither can be the path to the text.
    EXPECT_EQ(b.UnClockExpend, "18446744073709551615");
    EXPECT_EQ(b.UpgradeExpend, "100");
    // A number is accepted in a field that holds strings in the other rows, and keeps its minus
    // sign.
    EXPECT_EQ(d.At("7").ObjectGroupTexture, "-2147483648");
    EXPECT_EQ(b.UpgradeEarning, "2");
    // Twenty nines exceed the unsigned 64-bit range, and a double would turn them into
    // 100000000000000000000, so the digits must survive unchanged.
    EXPECT_EQ(b.MaxUpgrade, "99999999999999999999");

    // A second load gives the same rows, without duplicate-key errors.
    FileOperate::GetAccountsInfo();
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"12", "3", "7"}));
}

// A key written as a whole decimal is the integer's text: rows are found by
// the text the put plans and saves use.
TEST_F(TablesTest, AKeyWrittenAsAWholeDecimalIsItsIntegerText) {
    WriteAsset("GearInfo", R"([{"GearID": 1.0, "GearValue": "1,1,1,1", "GearChangeTime": "1,1"},
                               {"GearID": 2e0, "GearValue": "1,1,1,1", "GearChangeTime": "1,1"}])");
    FileOperate::GetGearInfo();
    // Both spellings have no fractional part, so 1.0 gives "1" and 2e0 gives "2". Were the source
    // spelling kept, a lookup of "1" would miss the row.
    EXPECT_EQ(Keys(data::GearInfoDic::gearInfoDic), (std::vector<std::string>{"1", "2"}));
    WriteAsset("ObjectInfo", R"([{"ObjectID": 4.0, "ObjectName": "apple", "ObjectFlowColor": "1,2,3,4",
                                  "ObjectOutPut": 1, "ObjectInterval": 0.5}])");
    // The direct read follows the same number rule without loading the table: 4.0 in the asset
    // matches the search text "4".
    EXPECT_TRUE(FileOperate::JsonObjectRead("ObjectInfo", "ObjectID", "4").has_value());
}

// Every table maps each member to the field of the same name.
TEST_F(TablesTest, EachTableFillsEveryFieldByName) {
    // One table's check as data. The order of `members` and the order of the fields returned by
    // `row` must agree, because the comparison is by position.
    struct Case {
        const char* asset;
        // The first entry must be the table's key member, since the loop below gives "k" to that
        // position.
        std::vector<const char*> members;
        std::function<void()> load;
        std::function<std::vector<std::string>()> row;  // the fields of the row keyed "k"
    };
    // A field added to a table needs its name in `members` and its value at the same position in
    // the lambda. The lambdas look the row up when called, which has to be after `load`.
    const std::vector<Case> cases = {
        {"SceneInfo",
         {"ScenesID", "ConveyorID", "CupIDs", "BackgroundColor", "ObjectPut", "GapPut", "CreateInterval",
          "CupWaterColor", "ObjectPutSum", "FixedBonus"},
         FileOperate::GetScenesInfo,
         [] {
             const auto& r = data::ScenesInfoDic::scenesInfoDic.At("k");
             return std::vector<std::string>{r.ScenesID,     r.ConveyorID, r.CupIDs,         r.BackgroundColor,
                                             r.ObjectPut,    r.GapPut,     r.CreateInterval, r.CupWaterColor,
                                             r.ObjectPutSum, r.FixedBonus};
         }},
        {"ConveyorInfo",
         {"ConveyorID", "ConveyorName", "ConveyorSpeed", "ConveyorStyle"},
         FileOperate::GetConveyorInfo,
         [] {
             const auto& r = data::ConveyorInfoDic::conveyorInfoDic.At("k");
             return std::vector<std::string>{r.ConveyorID, r.ConveyorName, r.ConveyorSpeed, r.ConveyorStyle};
         }},
        {"ObjectInfo",
         {"ObjectID", "ObjectName", "ObjectFlowColor", "ObjectOutPut", "ObjectInterval"},
         FileOperate::GetObjectInfo,
         [] {
             const auto& r = data::ObjectInfoDic::objectInfoInfoDic.At("k");
             return std::vector<std::string>{r.ObjectID, r.ObjectName, r.ObjectFlowColor, r.ObjectOutPut,
                                             r.ObjectInterval};
         }},
        {"CupInfo",
         {"CupID", "CupModelType", "CupMaxCapacity", "CupPassCapacity"},
         FileOperate::GetCupInfo,
         [] {
             const auto& r = data::CupInfoDic::cupInfoDic.At("k");
             return std::vector<std::string>{r.CupID, r.CupModelType, r.CupMaxCapacity, r.CupPassCapacity};
         }},
        {"GearInfo",
         {"GearID", "GearValue", "GearChangeTime"},
         FileOperate::GetGearInfo,
         [] {
             const auto& r = data::GearInfoDic::gearInfoDic.At("k");
             return std::vector<std::string>{r.GearID, r.GearValue, r.GearChangeTime};
         }},
        {"AccountInfo",
         {"ObjectGroupID", "ObjectGroupTexture", "UnClockExpend", "UpgradeExpend", "UnClockEarning", "UpgradeEarning",
          "MaxUpgrade"},
         FileOperate::GetAccountsInfo,
         [] {
             const auto& r = data::AccountInfoDic::accountInfoDic.At("k");
             return std::vector<std::string>{r.ObjectGroupID,  r.ObjectGroupTexture, r.UnClockExpend, r.UpgradeExpend,
                                             r.UnClockEarning, r.UpgradeEarning,     r.MaxUpgrade};
         }},
    };
    for (const Case& c : cases) {
        // Adds the asset name to failure messages, as the same expectations run for several
        // tables.
        SCOPED_TRACE(c.asset);
        // The key member holds "k"; every other member its own name. The
        // members are written in reverse order: order in the row is free.
        std::string row = "[{";
        std::vector<std::string> expected;
        for (auto it = c.members.rbegin(); it != c.members.rend(); ++it) {
            // In reverse order the last element visited is the first member, which is the key.
            const bool key = it + 1 == c.members.rend();
            // A comma goes before all members but the first written. For GearInfo the finished
            // text is [{"GearChangeTime":"GearChangeTime","GearValue":"GearValue","GearID":"k"}].
            row += std::string(it == c.members.rbegin() ? "" : ",") + "\"" + *it + "\":\"" + (key ? "k" : *it) + "\"";
        }
        row += "}]";
        // The expectation is in forward order, for GearInfo {"k", "GearValue", "GearChangeTime"}.
        // As each value is the name of its own member, two swapped fields show up as a mismatch.
        for (std::size_t i = 0; i < c.members.size(); ++i) expected.push_back(i == 0 ? "k" : c.members[i]);
        WriteAsset(c.asset, row);
        c.load();
        EXPECT_EQ(c.row(), expected);
    }
}

struct FailCase {
    const char* name;
    // Tests are named by `name`; printing it keeps CTest's names stable.
    friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
    // When true, the asset is removed before the second load and `text` is not used.
    bool missingAsset;
    // The complete asset for the second load, not just one row, so that it can also be broken JSON
    // or have a root that is no array.
    std::string text;
    std::vector<std::string> keysAfter;  // the table after the failed load
    const char* message;                 // part of the error message
};

// DataFixture already brings the test base class, so only the parameter interface is added.
class TableFailureTest : public DataFixture, public ::testing::WithParamInterface<FailCase> {};

TEST_P(TableFailureTest, FailedLoadRaisesAndLeavesTheRowsTheRulesSay) {
    const FailCase& c = GetParam();
    // The row "old" makes the outcomes distinguishable afterwards: {"old"} means the table was not
    // touched, {} that it was cleared, and {"a"} that it was cleared and then partly filled.
    WriteAsset("CupInfo", R"([{"CupID":"old","CupModelType":"m","CupMaxCapacity":1,"CupPassCapacity":1}])");
    FileOperate::GetCupInfo();
    if (c.missingAsset) {
        RemoveAsset("CupInfo");
    } else {
        WriteAsset("CupInfo", c.text);
    }
    try {
        FileOperate::GetCupInfo();
        // FAIL returns from the test body, so without an error the key check at the end is not
        // reached.
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        // The message has to name the table as well as the reason, whichever stage of the load
        // failed.
        EXPECT_NE(std::string(e.what()).find("CupInfo"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(Keys(data::CupInfoDic::cupInfoDic), c.keysAfter);
}

// Expands to adjacent string literals that the compiler joins, so `id` must itself be a literal.
// It gives a complete, valid row with the given key.
#define CUP(id) "{\"CupID\":\"" id "\",\"CupModelType\":\"m\",\"CupMaxCapacity\":1,\"CupPassCapacity\":1}"
// The stage of the failure decides what stays. Text that does not parse, or is nested too deeply,
// leaves the old rows. A missing asset or a root that is no array leaves an empty table. A bad row
// keeps the new rows before it and drops those after it. Positions count from 0: with the keys a,
// b, a, d the second "a" is at position 2, so {"a", "b"} stay and "d" is not reached. In the bool
// case the first row already fails, so nothing stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableFailureTest,
    ::testing::Values(
        FailCase{"MissingAssetClears", true, "", {}, "missing"},
        FailCase{"NotJsonKeepsOldRows", false, "[" CUP("a") ",", {"old"}, "not valid JSON"},
        FailCase{"TrailingGarbageKeepsOldRows", false, "[] x", {"old"}, "not valid JSON"},
        FailCase{"BadUtf8KeepsOldRows", false, "[{\"CupID\":\"\xff\"}]", {"old"}, "not valid JSON"},
        FailCase{"DeepNestingRefused", false, std::string(100, '[') + std::string(100, ']'), {"old"}, "nested deeper"},
        FailCase{"MissingMemberStopsAtRow",
                 false,
                 "[" CUP("a") ",{\"CupID\":\"b\",\"CupModelType\":\"m\",\"CupMaxCapacity\":1}," CUP("c") "]",
                 {"a"},
                 "row at position 1: member \"CupPassCapacity\" is missing"},
        FailCase{"NullMemberStopsAtRow",
                 false,
                 "[" CUP("a") ",{\"CupID\":\"b\",\"CupModelType\":null,\"CupMaxCapacity\":1,\"CupPassCapacity\":1}]",
                 {"a"},
                 "member \"CupModelType\" is null"},
        FailCase{"BoolMemberStopsAtRow",
                 false,
                 "[{\"CupID\":\"b\",\"CupModelType\":true,\"CupMaxCapacity\":1,\"CupPassCapacity\":1}]",
                 {},
                 "not a string or a number"},
        FailCase{"DuplicateKeyStopsAtSecond",
                 false,
                 "[" CUP("a") "," CUP("b") "," CUP("a") "," CUP("d") "]",
                 {"a", "b"},
                 "row at position 2: duplicate key \"a\""},
        FailCase{"RowNotAnObject", false, "[" CUP("a") ",3]", {"a"}, "not an object"},
        FailCase{"RootNotAnArray", false, CUP("a"), {}, "not an array"}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });
#undef CUP

// No rows is a valid table, not a failure, and blanks around the brackets do not matter.
TEST_F(TablesTest, EmptyArrayGivesAnEmptyTable) {
    WriteAsset("GearInfo", " [ ] ");
    EXPECT_NO_THROW(FileOperate::GetGearInfo());
    EXPECT_TRUE(data::GearInfoDic::gearInfoDic.empty());
}

TEST_F(TablesTest, JsonReadsFindRowsWithoutTouchingHolders) {
    WriteAsset("ObjectInfo", data_test::kObjectInfo);
    // A missing asset gives an empty optional here, whereas a table load raises an error for it.
    EXPECT_FALSE(FileOperate::JsonDataRead("Nothing").has_value());
    EXPECT_FALSE(FileOperate::JsonObjectRead("Nothing", "ObjectID", "1").has_value());

    const auto tree = FileOperate::JsonDataRead("ObjectInfo");
    // ASSERT rather than EXPECT, because the following lines dereference the optional.
    ASSERT_TRUE(tree.has_value());
    ASSERT_TRUE(tree->IsArray());
    EXPECT_EQ(tree->Items().size(), 2u);
    EXPECT_EQ(tree->Items()[1].Find("ObjectInterval")->AsString(), "0.8");

    // A number member compares by its text; a string member unchanged.
    const auto byNumber = FileOperate::JsonObjectRead("ObjectInfo", "ObjectID", "2");
    ASSERT_TRUE(byNumber.has_value());
    EXPECT_EQ(byNumber->Find("ObjectName")->AsString(), "board");
    const auto byName = FileOperate::JsonObjectRead("ObjectInfo", "ObjectName", "apple");
    ASSERT_TRUE(byName.has_value());
    EXPECT_EQ(byName->Find("ObjectID")->AsString(), "1");
    EXPECT_FALSE(FileOperate::JsonObjectRead("ObjectInfo", "ObjectID", "3").has_value());
    // A member that no row has counts as no match, not as an error.
    EXPECT_FALSE(FileOperate::JsonObjectRead("ObjectInfo", "NoSuchMember", "1").has_value());
    // The direct reads above returned rows of the same asset, yet the shared table is still empty.
    EXPECT_TRUE(data::ObjectInfoDic::objectInfoInfoDic.empty());
}

TEST_F(TablesTest, JsonObjectReadReturnsTheFirstMatch) {
    // Any asset and member name will do for a direct read, and repeated values are no error,
    // unlike duplicate keys in a table load.
    WriteAsset("T", R"([{"id": "x", "v": 1}, {"id": "x", "v": 2}])");
    const auto row = FileOperate::JsonObjectRead("T", "id", "x");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->Find("v")->AsString(), "1");
}

// Numbers that feed integer arithmetic or gold are refused at load, with the
// table, the row and the field named; the values just inside the bounds load.
struct RangeCase {
    const char* name;
    friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
    data::Table table;
    // The table name expected in the error message; no asset is written in this suite.
    const char* asset;
    std::string row;  // one row with `@` where the value goes
    const char* field;
    // Both values are inserted as raw JSON, so a string value must bring its own quotes.
    std::string bad;
    std::string good;
};

class TableRangeTest : public DataFixture, public ::testing::WithParamInterface<RangeCase> {};

// Puts the value in place of the first @ and wraps the row in an array, the root a table needs.
// `row` is taken by value because replace changes it. It must contain an @, as replace throws
// std::out_of_range for a position of npos.
std::string WithValue(std::string row, const std::string& value) {
    return "[" + row.replace(row.find('@'), 1, value) + "]";
}

TEST_P(TableRangeTest, AnOutOfRangeValueIsRefusedNamingTableRowAndField) {
    const RangeCase& c = GetParam();
    // The good value goes through the same row first, so the later refusal can only come from the
    // changed value.
    EXPECT_NO_THROW(FileOperate::ReloadTableFromText(c.table, WithValue(c.row, c.good)));
    try {
        FileOperate::ReloadTableFromText(c.table, WithValue(c.row, c.bad));
        FAIL() << "accepted " << c.bad;
    } catch (const host::GameError& e) {
        const std::string what = e.what();
        // The row key is fixed here, so each case's row must have the key 7, as a number or a
        // string.
        EXPECT_NE(what.find("Table \"" + std::string(c.asset) + "\", row \"7\", field \"" + c.field + "\""),
                  std::string::npos)
            << what;
        // The refusals come in two wordings, and either is accepted.
        EXPECT_TRUE(what.find("out of range") != std::string::npos || what.find("is above") != std::string::npos)
            << what;
    }
}

// A scene row whose values all lie within the limits, so that a case can vary one field alone.
const char* const kScene =
    R"({"ScenesID":7,"ConveyorID":"1","CupIDs":"cup50","BackgroundColor":"b","ObjectPut":"6,6,1",)"
    R"("GapPut":"6,2,20","CreateInterval":"0.5","CupWaterColor":"1,2,3,255","ObjectPutSum":66,"FixedBonus":100})";

// Replaces the value of one field of kScene with @, including its quotes if it has them. `field`
// must occur in kScene.
std::string SceneWith(const std::string& field) {
    std::string row = kScene;
    // The 3 skips the two quotes and the colon, landing on the value's first character. Searching
    // with the closing quote keeps "ObjectPut" from matching "ObjectPutSum".
    const std::size_t at = row.find("\"" + field + "\":") + field.size() + 3;
    // A quoted value is first skipped to its closing quote, because it can contain commas: in
    // "6,6,1" the search would otherwise stop after the first 6. An unquoted value ends at the
    // next comma or brace.
    const std::size_t end = row.find_first_of(",}", row[at] == '"' ? row.find('"', at + 1) : at);
    return row.replace(at, end - at, "@");
}

// Some limits span two fields. With MaxUpgrade 15, a price of 143165576 gives 2147483640, which
// fits a signed 32-bit integer, while 143165577 gives 2147483655, which does not. UpgradeEarning
// may be 1000000 with MaxUpgrade 1, but with MaxUpgrade 1000 it may be 1000 and not 1001. The
// error then names the price or earning field, not MaxUpgrade. In list values one bad element is
// enough: "1,2,3,256" is refused for its last number.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableRangeTest,
    ::testing::Values(
        RangeCase{"FixedBonusThatWrapsGold", data::Table::Scenes, "SceneInfo", SceneWith("FixedBonus"), "FixedBonus",
                  "2147483647", "1000000"},
        RangeCase{"NegativeFixedBonus", data::Table::Scenes, "SceneInfo", SceneWith("FixedBonus"), "FixedBonus", "-1",
                  "0"},
        RangeCase{"HugePieceCount", data::Table::Scenes, "SceneInfo", SceneWith("ObjectPutSum"), "ObjectPutSum",
                  "100000", "1000"},
        RangeCase{"HugePutCount", data::Table::Scenes, "SceneInfo", SceneWith("ObjectPut"), "ObjectPut",
                  "\"1,2000000000,1\"", "\"1,10000,1\""},
        RangeCase{"NegativeGap", data::Table::Scenes, "SceneInfo", SceneWith("GapPut"), "GapPut", "\"6,-2,20\"",
                  "\"6,0,20\""},
        RangeCase{"CreateIntervalInfinite", data::Table::Scenes, "SceneInfo", SceneWith("CreateInterval"),
                  "CreateInterval", "\"1e30\"", "\"60\""},
        RangeCase{"WaterColourAbove255", data::Table::Scenes, "SceneInfo", SceneWith("CupWaterColor"), "CupWaterColor",
                  "\"1,2,3,256\"", "\"0,0,0,255\""},
        RangeCase{"ConveyorSpeedThatOverflowsTheAnimator", data::Table::Conveyor, "ConveyorInfo",
                  R"({"ConveyorID":"7","ConveyorName":"b","ConveyorSpeed":@,"ConveyorStyle":"wood"})", "ConveyorSpeed",
                  "1e30", "100"},
        RangeCase{"NegativeConveyorSpeed", data::Table::Conveyor, "ConveyorInfo",
                  R"({"ConveyorID":"7","ConveyorName":"b","ConveyorSpeed":@,"ConveyorStyle":"wood"})", "ConveyorSpeed",
                  "-0.5", "0"},
        RangeCase{
            "HugePour", data::Table::Object, "ObjectInfo",
            R"({"ObjectID":7,"ObjectName":"o","ObjectFlowColor":"1,2,3,4","ObjectOutPut":@,"ObjectInterval":0.5})",
            "ObjectOutPut", "2147483647", "10000"},
        RangeCase{"ZeroCupCapacity", data::Table::Cup, "CupInfo",
                  R"({"CupID":"7","CupModelType":"m","CupMaxCapacity":50,"CupPassCapacity":@})", "CupPassCapacity", "0",
                  "1"},
        RangeCase{"GearValueHuge", data::Table::Gear, "GearInfo",
                  R"({"GearID":"7","GearValue":@,"GearChangeTime":"1,0"})", "GearValue", "\"1,1e20\"", "\"1,100\""},
        RangeCase{"UpgradeEarningHuge", data::Table::Account, "AccountInfo",
                  R"({"ObjectGroupID":7,"ObjectGroupTexture":"t","UnClockExpend":0,"UpgradeExpend":170,)"
                  R"("UnClockEarning":5,"UpgradeEarning":@,"MaxUpgrade":1})",
                  "UpgradeEarning", "1000001", "1000000"},
        RangeCase{"UpgradeEarningTimesMaxUpgrade", data::Table::Account, "AccountInfo",
                  R"({"ObjectGroupID":7,"ObjectGroupTexture":"t","UnClockExpend":0,"UpgradeExpend":170,)"
                  R"("UnClockEarning":5,"UpgradeEarning":@,"MaxUpgrade":1000})",
                  "UpgradeEarning", "1001", "1000"},
        RangeCase{"UpgradePriceTimesMaxUpgrade", data::Table::Account, "AccountInfo",
                  R"({"ObjectGroupID":7,"ObjectGroupTexture":"t","UnClockExpend":0,"UpgradeExpend":@,)"
                  R"("UnClockEarning":5,"UpgradeEarning":5,"MaxUpgrade":15})",
                  "UpgradeExpend", "143165577", "143165576"},
        RangeCase{"NoUpgrades", data::Table::Account, "AccountInfo",
                  R"({"ObjectGroupID":7,"ObjectGroupTexture":"t","UnClockExpend":0,"UpgradeExpend":170,)"
                  R"("UnClockEarning":5,"UpgradeEarning":5,"MaxUpgrade":@})",
                  "MaxUpgrade", "0", "1000"}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

}  // namespace
