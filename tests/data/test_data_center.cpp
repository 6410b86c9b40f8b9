// The data center: a first and a second run, every resolver, the progress
// updates and their order, publishing Instance, and failed refreshes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/file_operate.h"
#include "data_fixture.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/prefs.h"

namespace {

using data::DataCenter;
using data_test::DataFixture;
using host::LogLevel;

// `levels` level rows, all on conveyor c1 and cup cupA.
std::string SceneRows(int levels) {
    // Builds the JSON text of the scene table with ScenesID running from 1 to `levels`. A comma
    // goes in front of each row but the first, so 0 levels gives "[]" and 2 levels gives two rows
    // with one comma between them. Only the ID and the background (sky1, sky2 and so on) differ
    // between rows.
    std::string s = "[";
    for (int i = 1; i <= levels; ++i) {
        s += std::string(i > 1 ? "," : "") + "{\"ScenesID\":" + std::to_string(i) +
             ",\"ConveyorID\":\"c1\",\"CupIDs\":\"cupA\",\"BackgroundColor\":\"sky" + std::to_string(i) +
             "\",\"ObjectPut\":\"1,1,1\",\"GapPut\":\"1,1,2\",\"CreateInterval\":\"0.5\","
             "\"CupWaterColor\":\"1,2,3,4\",\"ObjectPutSum\":1,\"FixedBonus\":10}";
    }
    return s + "]";
}

// Text of a player save with the single record "1" and hammer 1. The arguments go in as they are,
// without checks, so a test can also plant a value that is not a number, such as "lots".
std::string PlayerSave(const std::string& level, const std::string& gold, const std::string& group,
                       const std::string& upg) {
    return "<PlayerInfo><Player ID=\"1\"><PlayerLevel>" + level + "</PlayerLevel><PlayerGold>" + gold +
           "</PlayerGold><PlayerMachineID>1</PlayerMachineID><PlayerObjectGroupID>" + group +
           "</PlayerObjectGroupID><PlayerUpgradeNum>" + upg + "</PlayerUpgradeNum></Player></PlayerInfo>";
}

// SetUp leaves tables and templates on disk and an empty world, but no data center. A test that
// needs other tables or an existing save must write them before it calls Create, because the first
// refresh runs inside Create.
class DataCenterTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        WriteAllTables();
        WriteTemplates();
        world = std::make_unique<host::World>();
    }
    void TearDown() override {
        // The world owns the data center, so it goes first, while the base fixture is still set
        // up.
        world.reset();
        DataFixture::TearDown();
    }
    // A new scene object with a data center (its creation runs the refresh).
    DataCenter* Create() { return world->CreateObject("DataCenter")->AddComponent<DataCenter>(); }
    // Reads the save from disk again instead of looking at the data center's fields, which may lag
    // behind the file. The read goes through the shared static playerInfoDic, so it also replaces
    // what that holder had.
    data::PlayerInfo SavedPlayer() {
        data::FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
        return data::PlayerInfoDic::playerInfoDic.At("1");
    }
    // Each line "XML 已更新" is one save of the file.
    int Saves(const host::CaptureSink& s) {
        int n = 0;
        for (const auto& t : s.Texts(LogLevel::Info)) n += t == "XML 已更新";
        return n;
    }

    // Owns the objects made by Create. Replacing or resetting it ends the life of the pointers
    // Create has returned.
    std::unique_ptr<host::World> world;
};

TEST_F(DataCenterTest, FirstRunCreatesSavesResolvesEverythingAndPublishes) {
    host::ScopedLogCapture cap;
    DataCenter* dc = Create();
    // The [0] is evaluated only when the check fails, that is, when there is at least one error to
    // show.
    EXPECT_TRUE(cap.sink.Texts(LogLevel::Error).empty()) << cap.sink.Texts(LogLevel::Error)[0];
    EXPECT_TRUE(cap.sink.Contains(LogLevel::Info, "创建玩家信息XML 完毕..."));
    EXPECT_TRUE(cap.sink.Contains(LogLevel::Info, "创建物品信息XML 完毕..."));
    ASSERT_EQ(&DataCenter::Instance(), dc);

    EXPECT_EQ(host::prefs::GetInt("ShowId"), 1);
    // Reading the settings again from storage makes the second check about the stored value and
    // not the one in memory.
    host::prefs::Reload();
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 1) << "ShowId is kept in the settings file";
    EXPECT_EQ(dc->ShowId, 1);

    EXPECT_EQ(dc->Gold, 100);
    EXPECT_EQ(dc->SceneId, "1");
    EXPECT_EQ(dc->HamId, "1");
    EXPECT_EQ(dc->ObjGrpID, "1");
    EXPECT_EQ(dc->ObjGrpUpgNum, "1");

    EXPECT_EQ(dc->ConId, "c1");
    EXPECT_EQ(dc->CupIds, (std::vector<std::string>{"cupA", "cupB"}));
    EXPECT_EQ(dc->BackColor, "sky1");
    EXPECT_EQ(dc->ObjectPut, (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(dc->GapPut, (std::vector<std::string>{"1", "1", "2"}));
    EXPECT_EQ(dc->CreateInterval, (std::vector<float>{0.75f, 1.5f}));
    EXPECT_EQ(dc->CupWaterColor, (std::vector<std::int32_t>{255, 128, 0, 255}));
    EXPECT_EQ(dc->ObjectPutSum, 6);
    EXPECT_EQ(dc->FixedBonus, 50);

    EXPECT_EQ(dc->ConName, "slow");
    EXPECT_EQ(dc->ConSpeed, 1.5f);
    EXPECT_EQ(dc->ConStyle, "wood");

    EXPECT_EQ(dc->HamName, "Mallet");
    EXPECT_EQ(dc->HamValue, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(dc->HamPrice, 0);
    EXPECT_FALSE(dc->HamClock);

    // The save starts at upgrade number 1, so the two Upgrade values are the table's own numbers
    // times 1. The test with upgrade number 3 shows the scaling.
    EXPECT_EQ(dc->UnClockExpend, 0);
    EXPECT_EQ(dc->UpgradeExpend, 100);
    EXPECT_EQ(dc->UnClockEarning, 5);
    EXPECT_EQ(dc->UpgradeEarning, 7);
    EXPECT_EQ(dc->MaxUpgrade, 10);
}

TEST_F(DataCenterTest, SecondRunReadsTheSavesAndKeepsShowId) {
    Create();
    // Gold on disk now differs from the 100 of a first run, and ShowId below from its first value
    // 1, so the later checks can tell a value that was read from one that was created anew.
    data::FileOperate::XmlUpdate(PlayerFile(), "PlayerInfo", "1", "PlayerGold", "777");
    host::prefs::SetInt("ShowId", 23);
    world = std::make_unique<host::World>();  // a new process, as far as the data is concerned
    // The published instance and the table holders are static and do not belong to the world, so a
    // new world alone would not give the state of a fresh process.
    DataCenter::ResetForTests();
    data::ClearAllHolders();
    host::prefs::Reload();

    host::ScopedLogCapture cap;
    DataCenter* dc = Create();
    EXPECT_FALSE(cap.sink.Contains(LogLevel::Info, "创建玩家信息XML 完毕..."));
    EXPECT_FALSE(cap.sink.Contains(LogLevel::Info, "创建物品信息XML 完毕..."));
    EXPECT_EQ(cap.sink.Texts(LogLevel::Info)[0], "玩家信息路径:" + PlayerFile());
    EXPECT_EQ(dc->Gold, 777);
    EXPECT_EQ(dc->ShowId, 23);
    EXPECT_EQ(&DataCenter::Instance(), dc);
}

// The listener notes at each broadcast whether an instance is set. The refresh inside Create
// broadcasts before it publishes, which gives false; the refresh by hand finds the instance left
// by the first one, which gives true. A listener must therefore not count on Instance during the
// first broadcast.
TEST_F(DataCenterTest, BroadcastRunsBeforeInstanceIsPublished) {
    std::vector<bool> seenPublished;
    const auto listener = fw::CallBack<>::Of([&] { seenPublished.push_back(DataCenter::InstanceOrNull() != nullptr); });
    fw::EventCenter::AddListener(fw::EventCode::RefreshAllData, listener);
    EXPECT_THROW(DataCenter::Instance(), host::GameError);
    DataCenter* dc = Create();
    dc->RefreshAllData();
    EXPECT_EQ(seenPublished, (std::vector<bool>{false, true}));
}

TEST_F(DataCenterTest, FailedFirstRefreshLeavesInstanceUnsetAndStopsBeforeTheBroadcast) {
    RemoveAsset("PlayerInfo", ".xml");  // no template: no player record "1"
    int broadcasts = 0;
    const auto listener = fw::CallBack<>::Of([&] { ++broadcasts; });
    fw::EventCenter::AddListener(fw::EventCode::RefreshAllData, listener);
    host::ScopedLogCapture cap;
    // The failure does not come out of Create as an exception. It ends up as one logged error,
    // unlike a direct call of RefreshAllData, which throws to its caller.
    Create();
    ASSERT_EQ(cap.sink.Texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(cap.sink.Texts(LogLevel::Error)[0].find("\"1\""), std::string::npos)
        << cap.sink.Texts(LogLevel::Error)[0];
    EXPECT_EQ(broadcasts, 0);
    EXPECT_EQ(DataCenter::InstanceOrNull(), nullptr);
    // Caught by hand because the message is checked too: it has to name the property that was used
    // too early.
    try {
        DataCenter::Instance();
        FAIL();
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("DataCenter.Instance"), std::string::npos);
    }
}

// The static instance must not outlive its object: once the component is destroyed, Instance
// throws instead of handing out a dangling pointer.
TEST_F(DataCenterTest, DestroyedDataCenterIsNoLongerTheInstance) {
    DataCenter* dc = Create();
    world->DestroyImmediate(&dc->Object());
    EXPECT_THROW(DataCenter::Instance(), host::GameError);
}

TEST_F(DataCenterTest, AParseErrorKeepsTheFieldsAssignedBeforeIt) {
    // Swaps the first quoted 0.5, five characters with its quotes, for a list whose second entry
    // is not a number. Level 1 has 0.75 and 1.5, so its row stays good and Create succeeds; the
    // bad list is met only once the save moves to level 2.
    WriteAsset(
        "SceneInfo",
        std::string(data_test::kSceneInfo).replace(std::string(data_test::kSceneInfo).find("\"0.5\""), 5, "\"0.5,x\""));
    DataCenter* dc = Create();
    EXPECT_EQ(dc->BackColor, "sky1");
    data::FileOperate::XmlUpdate(PlayerFile(), "PlayerInfo", "1", "PlayerLevel", "2");
    EXPECT_THROW(dc->RefreshAllData(), host::GameError);
    EXPECT_EQ(dc->BackColor, "sky2");  // before the bad entry
    EXPECT_EQ(dc->CupIds, (std::vector<std::string>{"cupA"}));
    // The entry 0.5 before the bad one is not kept either: the field changes only after the whole
    // list has been parsed. After such a failure the data center holds a mix, here the background
    // and cups of level 2 with the intervals and sum of level 1.
    EXPECT_EQ(dc->CreateInterval, (std::vector<float>{0.75f, 1.5f}));  // kept
    EXPECT_EQ(dc->ObjectPutSum, 6);                                    // not reached
}

// What a fault message must say to find a bad value: table or file, row or
// record, and field.
std::string RaisedBy(const std::function<void()>& step) {
    // Only GameError is turned into text; another exception type would leave the helper and fail
    // the test. The fallback text makes a step that did not throw show up clearly in the
    // comparison.
    try {
        step();
    } catch (const host::GameError& e) {
        return e.what();
    }
    return "<no error>";
}

TEST_F(DataCenterTest, ABadTableValueNamesItsTableRowAndField) {
    WriteAsset("CupInfo", R"([{"CupID":"cupA","CupModelType":"s","CupMaxCapacity":12,"CupPassCapacity":"nine"}])");
    WriteAsset("GearInfo", R"([{"GearID":1,"GearValue":"1,,1,1","GearChangeTime":"0.5,1"}])");
    DataCenter* dc = Create();
    EXPECT_EQ(RaisedBy([&] { dc->SetCupData("cupA"); }),
              "Table \"CupInfo\", row \"cupA\", field \"CupPassCapacity\": not a decimal integer: \"nine\"");
    // Entries are counted from 1: "1,,1,1" splits into four, and the second has nothing in it. The
    // message quotes both the entry and the whole list.
    EXPECT_EQ(RaisedBy([&] { dc->SetGearData("1"); }),
              "Table \"GearInfo\", row \"1\", field \"GearValue\": not a decimal number: \"\" (entry 2 of "
              "\"1,,1,1\")");
}

TEST_F(DataCenterTest, ABadSaveValueNamesItsFileRecordAndField) {
    DataCenter* dc = Create();
    WriteFile(PlayerFile(), PlayerSave("1", "lots", "1", "1"));
    EXPECT_EQ(
        RaisedBy([&] { dc->RefreshAllData(); }),
        "Save file \"" + PlayerFile() + "\", record \"1\", field \"PlayerGold\": not a decimal integer: \"lots\"");
    // The gold has to be valid again, or the refresh would stop at the player record and never get
    // to the goods record tested next.
    WriteFile(PlayerFile(), PlayerSave("1", "5", "1", "1"));
    WriteFile(GoodsFile(),
              "<GoodsInfo><G ID=\"1\"><GoodsValue>1</GoodsValue><GoodsPrice>0</GoodsPrice>"
              "<GoodsClock>maybe</GoodsClock></G></GoodsInfo>");
    EXPECT_EQ(RaisedBy([&] { dc->RefreshAllData(); }),
              "Save file \"" + GoodsFile() + "\", record \"1\", field \"GoodsClock\": not a boolean: \"maybe\"");
}

TEST_F(DataCenterTest, ObjectGroupValuesScaleWithTheUpgradeNumberAndWrap) {
    // With upgrade number 3 the upgrade cost is 100 x 3 = 300 and the upgrade earning 7 x 3 = 21.
    // The two UnClock values are not multiplied.
    WriteFile(PlayerFile(), PlayerSave("1", "100", "1", "3"));
    DataCenter* dc = Create();
    EXPECT_EQ(dc->UpgradeExpend, 300);
    EXPECT_EQ(dc->UpgradeEarning, 21);
    EXPECT_EQ(dc->UnClockExpend, 0);
    EXPECT_EQ(dc->UnClockEarning, 5);
    EXPECT_EQ(dc->GetAccountDataById("11"), "500,20,10");
    EXPECT_THROW(dc->GetAccountDataById("99"), host::GameError);

    data::FileOperate::XmlUpdate(PlayerFile(), "PlayerInfo", "1", "PlayerUpgradeNum", "21474837");
    dc->RefreshAllData();
    // The product 2147483700 is 53 above the largest 32-bit value, so the field holds -2147483596.
    // The cast states the same wrapped number.
    EXPECT_EQ(dc->UpgradeExpend, static_cast<std::int32_t>(2147483700u));  // 100 x 21474837 wraps
}

TEST_F(DataCenterTest, OnDemandResolvers) {
    // Numbers may stand in a table bare or in quotes; cupA and cupB cover both forms. The third ID
    // contains commas to show that an ID is looked up whole and not split like a list.
    WriteAsset("CupInfo", R"([{"CupID":"cupA","CupModelType":"s","CupMaxCapacity":12,"CupPassCapacity":9},
        {"CupID":"cupB","CupModelType":"b","CupMaxCapacity":"20","CupPassCapacity":"15"},
        {"CupID":"x,,y","CupModelType":"b","CupMaxCapacity":"20","CupPassCapacity":"nope"}])");
    WriteAsset(
        "ObjectInfo",
        R"([{"ObjectID":1,"ObjectName":"apple","ObjectFlowColor":"200,0,0,255","ObjectOutPut":3,"ObjectInterval":1.2},
        {"ObjectID":2,"ObjectName":"apple","ObjectFlowColor":"0,0,0,0","ObjectOutPut":0,"ObjectInterval":0.8},
        {"ObjectID":3,"ObjectName":"pear","ObjectFlowColor":"1,2,3,4","ObjectOutPut":1,"ObjectInterval":1}])");
    DataCenter* dc = Create();

    dc->SetCupData("cupB");
    EXPECT_EQ(dc->CupId, "cupB");
    EXPECT_EQ(dc->CupModType, "b");
    EXPECT_EQ(dc->CupMaxCapt, 20);
    EXPECT_EQ(dc->CupPassCapt, 15);
    EXPECT_THROW(dc->SetCupData("x,,y"), host::GameError);
    EXPECT_EQ(dc->CupMaxCapt, 20);  // assigned before the bad value
    // The ID is set before the numbers are parsed, so after a failed call CupId already names the
    // new cup while CupPassCapt has not been updated from its row.
    EXPECT_EQ(dc->CupId, "x,,y");
    EXPECT_THROW(dc->SetCupData("cupC"), host::GameError);

    EXPECT_EQ(dc->GetObjectIdByName("apple"), "2");  // the last row of that name
    EXPECT_EQ(dc->GetObjectIdByName("Apple"), "");
    // A name that matches no row does not throw in GetObjectIdByName. The error comes from
    // SetObjectData, which finds no row for the result.
    EXPECT_THROW(dc->SetObjectData(dc->GetObjectIdByName("kiwi")), host::GameError);
    dc->SetObjectData("1");
    EXPECT_EQ(dc->ObjId, "1");
    EXPECT_EQ(dc->ObjName, "apple");
    EXPECT_EQ(dc->ObjFlowColor, (std::vector<std::int32_t>{200, 0, 0, 255}));
    EXPECT_EQ(dc->ObjectOutPut, 3);
    EXPECT_EQ(dc->ObjectInterval, 1.2f);

    dc->SetGearData("2");
    EXPECT_EQ(dc->GeaID, "2");
    EXPECT_EQ(dc->GeaValue, (std::vector<float>{1.5f, 1, 1.5f, 1}));
    EXPECT_EQ(dc->GearChangeTime, (std::vector<float>{0.5f, 1}));
    EXPECT_THROW(dc->SetGearData("6"), host::GameError);
}

TEST_F(DataCenterTest, SplitKeepsEmptyEntries) {
    WriteAsset("SceneInfo", R"([{"ScenesID":1,"ConveyorID":"c1","CupIDs":"cupA,,cupB","BackgroundColor":"s",
        "ObjectPut":"1,1,1","GapPut":"","CreateInterval":"0.5,2","CupWaterColor":"1,2,3,4","ObjectPutSum":1,"FixedBonus":1}])");
    DataCenter* dc = Create();
    EXPECT_EQ(dc->CupIds, (std::vector<std::string>{"cupA", "", "cupB"}));
    EXPECT_EQ(dc->GapPut, (std::vector<std::string>{""}));
    EXPECT_EQ(dc->CreateInterval, (std::vector<float>{0.5f, 2.0f}));
}

TEST_F(DataCenterTest, HammerOfTheSaveIsResolved) {
    WriteFile(GoodsFile(), data_test::kGoodsTemplate);
    // Turns hammer 1 into hammer 2. The 18 characters replaced are the 17 of the opening tag and
    // the digit after it; the position comes from a second, identical text.
    WriteFile(PlayerFile(),
              PlayerSave("1", "5", "1", "1")
                  .replace(PlayerSave("1", "5", "1", "1").find("<PlayerMachineID>1"), 18, "<PlayerMachineID>2"));
    DataCenter* dc = Create();
    EXPECT_EQ(dc->HamName, "Sledge");
    EXPECT_EQ(dc->HamValue, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(dc->HamPrice, 900);
    EXPECT_TRUE(dc->HamClock);
}

TEST_F(DataCenterTest, GoldUpdatesWriteTheFileFromTheInMemoryGold) {
    WriteFile(PlayerFile(), PlayerSave("1", "2147483600", "1", "1"));
    DataCenter* dc = Create();
    dc->PlayerInfoGoldAddUpdate(100);
    EXPECT_EQ(dc->Gold, 2147483600);
    // 2147483600 + 100 = 2147483700, which is past the 32-bit range and wraps to -2147483596. Gold
    // in memory stays as it was.
    EXPECT_EQ(SavedPlayer().PlayerGold, "-2147483596");  // wraps around
    dc->PlayerInfoGoldSubUpdate(600);                    // from the in-memory Gold again
    // 2147483600 - 600 = 2147483000. Starting from the wrapped number in the file would have given
    // 2147483100, so this value shows that the file is not the base. Two updates without a refresh
    // between them do not add up; the later one replaces the earlier.
    EXPECT_EQ(SavedPlayer().PlayerGold, "2147483000");
    dc->RefreshAllData();
    EXPECT_EQ(dc->Gold, 2147483000);
    dc->PlayerInfoObjectGroupIDUpdate("11");
    dc->PlayerInfoUpgradeNumUpdate("4");
    // With an argument the level is written as given; the call without one, tested below, works
    // out the next level itself.
    dc->PlayerInfoLevelUpdate("3");
    const data::PlayerInfo p = SavedPlayer();
    EXPECT_EQ(p.PlayerObjectGroupID, "11");
    EXPECT_EQ(p.PlayerUpgradeNum, "4");
    EXPECT_EQ(p.PlayerLevel, "3");
    EXPECT_EQ(dc->ObjGrpID, "1");  // fields follow at the next refresh
}

TEST_F(DataCenterTest, LevelUpdateOnTheLastLevelWritesNothing) {
    WriteAsset("SceneInfo", SceneRows(5));
    WriteFile(PlayerFile(), PlayerSave("5", "1", "1", "1"));
    DataCenter* dc = Create();
    const std::string before = FileText(PlayerFile());
    // Capture starts after Create, so the lines logged by the first refresh do not mix with the
    // single line expected here.
    host::ScopedLogCapture cap;
    dc->PlayerInfoLevelUpdate();
    EXPECT_EQ(cap.sink.Texts(LogLevel::Info), (std::vector<std::string>{"关卡已经全部解锁"}));
    EXPECT_EQ(FileText(PlayerFile()), before);
}

TEST_F(DataCenterTest, LevelUpdateMovesTheGroupThenUpgradeThenLevel) {
    WriteAsset("SceneInfo", SceneRows(5));
    // Rows for groups 3 and 12 are enough, since these are the groups in the save whenever a
    // refresh runs. Group 13 appears only after an update, and no refresh follows it here.
    WriteAsset("AccountInfo", R"([{"ObjectGroupID":3,"ObjectGroupTexture":"t","UnClockExpend":0,"UpgradeExpend":1,
        "UnClockEarning":1,"UpgradeEarning":1,"MaxUpgrade":5},{"ObjectGroupID":12,"ObjectGroupTexture":"t",
        "UnClockExpend":0,"UpgradeExpend":1,"UnClockEarning":1,"UpgradeEarning":1,"MaxUpgrade":5}])");
    const std::string start = PlayerSave("3", "1", "3", "4");
    WriteFile(PlayerFile(), start);
    DataCenter* dc = Create();

    // The three writes in order: stop each run at one more of them.
    struct Expect {
        const char* group;
        const char* upg;
        const char* level;
    };
    // Group, upgrade number and level in the file after zero, one and two finished writes. The
    // complete move from group 3 goes to 13, sets the upgrade number back to 1 and raises the
    // level from 3 to 4. The level comes last, so a run cut short leaves the player on the old
    // level.
    const Expect afterWrites[] = {{"3", "4", "3"}, {"13", "4", "3"}, {"13", "1", "3"}};
    for (int stopAt = 1; stopAt <= 3; ++stopAt) {
        SCOPED_TRACE(stopAt);
        WriteFile(PlayerFile(), start);
        // The update also changes this field in memory, and rewriting the file does not bring it
        // back. Without the reset a round could start from group 13 instead of 3.
        dc->ObjGrpID = "3";
        // Each save of the file ends in one rename, so failing rename number stopAt lets stopAt -
        // 1 writes through. With stopAt 2, the group is already 13 while upgrade number and level
        // are still the old ones.
        host::storage_faults::FailAt(host::storage_faults::Step::Rename, stopAt);
        EXPECT_THROW(dc->PlayerInfoLevelUpdate(), host::GameError);
        // Takes the planned failure away before files are written again for the next round.
        host::storage_faults::Reset();
        const data::PlayerInfo p = SavedPlayer();
        const Expect& e = afterWrites[stopAt - 1];
        EXPECT_EQ(p.PlayerObjectGroupID, e.group);
        EXPECT_EQ(p.PlayerUpgradeNum, e.upg);
        EXPECT_EQ(p.PlayerLevel, e.level);
    }

    WriteFile(PlayerFile(), start);
    dc->ObjGrpID = "3";
    host::ScopedLogCapture cap;
    dc->PlayerInfoLevelUpdate();
    EXPECT_EQ(Saves(cap.sink), 3);
    EXPECT_EQ(dc->ObjGrpID, "13");  // the one field a progress update sets
    data::PlayerInfo p = SavedPlayer();
    EXPECT_EQ(p.PlayerObjectGroupID, "13");
    EXPECT_EQ(p.PlayerUpgradeNum, "1");
    EXPECT_EQ(p.PlayerLevel, "4");

    // In group 12, leaving level 3 moves only the level.
    WriteFile(PlayerFile(), PlayerSave("3", "1", "12", "4"));
    // Brings group 12 and level 3 from the file into the fields the update works from; the run
    // before left ObjGrpID at 13.
    dc->RefreshAllData();
    // The save lines of the run above are dropped, so the next count covers this update alone.
    cap.sink.Clear();
    dc->PlayerInfoLevelUpdate();
    EXPECT_EQ(Saves(cap.sink), 1);
    p = SavedPlayer();
    EXPECT_EQ(p.PlayerObjectGroupID, "12");
    EXPECT_EQ(p.PlayerUpgradeNum, "4");
    EXPECT_EQ(p.PlayerLevel, "4");
    EXPECT_EQ(dc->ObjGrpID, "12");
}

TEST_F(DataCenterTest, ProgressUpdateOnAMissingSaveLogsAndWritesNothing) {
    DataCenter* dc = Create();
    // The file goes away only after a successful first run, so the data center still has its gold
    // in memory. The update then reports the missing file without throwing, and does not create a
    // new one.
    std::filesystem::remove(PlayerFile());
    host::ScopedLogCapture cap;
    dc->PlayerInfoGoldAddUpdate(5);
    EXPECT_EQ(cap.sink.Texts(LogLevel::Error), (std::vector<std::string>{"路径: " + PlayerFile() + " XML文件不存在"}));
    EXPECT_FALSE(host::ReadFile(PlayerFile()).has_value());
}

}  // namespace
