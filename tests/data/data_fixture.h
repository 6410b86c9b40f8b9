// Shared set-up of the data tests: a fresh asset root and data directory in a
// temp folder, empty holders, no published data center, no listeners, and a
// small consistent set of tables and save templates to start from.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "data/data_center.h"
#include "data/records.h"
#include "framework/event_center.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/testing/test_world.h"

namespace data_test {

namespace fs = std::filesystem;

// Tables of three levels over two object groups; every key resolves.
inline constexpr const char* kSceneInfo = R"([
 {"ScenesID": 1, "ConveyorID": "c1", "CupIDs": "cupA,cupB", "BackgroundColor": "sky1",
  "ObjectPut": "2,3,1", "GapPut": "1,1,2", "CreateInterval": "0.75,1.5", "CupWaterColor": "255,128,0,255",
  "ObjectPutSum": 6, "FixedBonus": 50},
 {"ScenesID": 2, "ConveyorID": "c1", "CupIDs": "cupA", "BackgroundColor": "sky2",
  "ObjectPut": "1,4,1", "GapPut": "1,1,2", "CreateInterval": "0.5", "CupWaterColor": "0,0,255,255",
  "ObjectPutSum": 4, "FixedBonus": 60},
 {"ScenesID": 3, "ConveyorID": "c2", "CupIDs": "cupB", "BackgroundColor": "sky3",
  "ObjectPut": "1,2,1", "GapPut": "1,1,2", "CreateInterval": "0.5", "CupWaterColor": "1,2,3,4",
  "ObjectPutSum": 2, "FixedBonus": 70}
])";
// ConveyorSpeed is a JSON number in c1 and a string in c2, so a loader has to take both forms to
// read the whole table.
inline constexpr const char* kConveyorInfo = R"([
 {"ConveyorID": "c1", "ConveyorName": "slow", "ConveyorSpeed": 1.50, "ConveyorStyle": "wood"},
 {"ConveyorID": "c2", "ConveyorName": "fast", "ConveyorSpeed": "2.25", "ConveyorStyle": "steel"}
])";
// Put plans in the scene table refer to these rows by ObjectID, in triples of runs, run length and
// object. Level 1's "2,3,1" means two runs of three apples, 2 * 3 = 6 pieces, which matches its
// ObjectPutSum of 6; its gap plan "1,1,2" is one single board. Change an ID here and those plans
// no longer resolve.
inline constexpr const char* kObjectInfo = R"([
 {"ObjectID": 1, "ObjectName": "apple", "ObjectFlowColor": "200,0,0,255", "ObjectOutPut": 3, "ObjectInterval": 1.2},
 {"ObjectID": 2, "ObjectName": "board", "ObjectFlowColor": "0,0,0,0", "ObjectOutPut": 0, "ObjectInterval": 0.8}
])";
inline constexpr const char* kCupInfo = R"([
 {"CupID": "cupA", "CupModelType": "small", "CupMaxCapacity": 12, "CupPassCapacity": 9},
 {"CupID": "cupB", "CupModelType": "big", "CupMaxCapacity": 20, "CupPassCapacity": 15}
])";
inline constexpr const char* kGearInfo = R"([
 {"GearID": 1, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,1"},
 {"GearID": 2, "GearValue": "1.5,1,1.5,1", "GearChangeTime": "0.5,1"}
])";
// Keys 1 and 11 lie ten apart, the step from group L to L + 10 that winning level L makes, so a
// win of level 1 lands on an existing group.
inline constexpr const char* kAccountInfo = R"([
 {"ObjectGroupID": 1, "ObjectGroupTexture": "grp1", "UnClockExpend": 0, "UpgradeExpend": 100,
  "UnClockEarning": 5, "UpgradeEarning": 7, "MaxUpgrade": 10},
 {"ObjectGroupID": 11, "ObjectGroupTexture": "grp11", "UnClockExpend": 500, "UpgradeExpend": 300,
  "UnClockEarning": 20, "UpgradeEarning": 9, "MaxUpgrade": 10}
])";
// The record points at level 1, goods record 1 and group 1, which all exist in the other
// constants. With 100 gold and upgrade number 1, the first upgrade of group 1 costs 100 * 1 = 100,
// exactly what the player holds.
inline constexpr const char* kPlayerTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<PlayerInfo>\n"
    "  <Player ID=\"1\">\n"
    "    <PlayerLevel>1</PlayerLevel>\n"
    "    <PlayerGold>100</PlayerGold>\n"
    "    <PlayerMachineID>1</PlayerMachineID>\n"
    "    <PlayerObjectGroupID>1</PlayerObjectGroupID>\n"
    "    <PlayerUpgradeNum>1</PlayerUpgradeNum>\n"
    "  </Player>\n"
    "</PlayerInfo>";
// GoodsClock is spelled "False" in one record and "TRUE" in the other, so a reader that compares
// one exact letter case would misread one of them.
inline constexpr const char* kGoodsTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<GoodsInfo>\n"
    "  <Goods ID=\"1\"><GoodsName>Mallet</GoodsName><GoodsValue>1,2,3</GoodsValue>"
    "<GoodsPrice>0</GoodsPrice><GoodsClock>False</GoodsClock></Goods>\n"
    "  <Goods ID=\"2\"><GoodsName>Sledge</GoodsName><GoodsValue>4,5,6</GoodsValue>"
    "<GoodsPrice>900</GoodsPrice><GoodsClock>TRUE</GoodsClock></Goods>\n"
    "</GoodsInfo>";

// The state reset here is global to the process, while gtest builds a new fixture object for each
// test, so a derived fixture that overrides SetUp or TearDown must call these versions too.
class DataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tmp_ = std::make_unique<host::testing::TempDir>("jb-data");
        root_ = tmp_->path();
        assets_ = root_ / "assets";
        dataDir_ = root_ / "data";
        fs::create_directories(assets_);
        fs::create_directories(dataDir_);
        host::Resources::SetRoot(assets_);
        host::data_dir::SetOverride(dataDir_);
        // Reloading comes after the override, so anything read from the data directory now comes
        // from the temp folder.
        host::prefs::Reload();
        data::ClearAllHolders();
        data::DataCenter::ResetForTests();
        fw::EventCenter::ResetForTests();
        host::storage_faults::Reset();
    }
    // gtest also runs this after a fatal assertion in the test body, so a failed test does not
    // leave its state to the next one.
    void TearDown() override {
        host::storage_faults::Reset();
        data::DataCenter::ResetForTests();
        fw::EventCenter::ResetForTests();
        data::ClearAllHolders();
        host::data_dir::SetOverride(std::nullopt);
        host::prefs::Reload();
        host::Resources::ResetRoot();
        // Goes last, once the asset root and the data directory no longer point into the folder.
        tmp_.reset();
    }

    // Writes <assets>/<name>.<ext> and drops the runtime's cached texts.
    void WriteAsset(const std::string& name, const std::string& text, const char* ext = ".json") {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the cache is dropped. An existing file is replaced, which lets a test call
        // WriteAllTables and then overwrite a single table.
        std::ofstream(assets_ / (name + ext), std::ios::binary) << text;
        host::Resources::ClearCache();
    }
    void RemoveAsset(const std::string& name, const char* ext = ".json") {
        // Removing a file that does not exist is no error.
        fs::remove(assets_ / (name + ext));
        host::Resources::ClearCache();
    }
    void WriteAllTables() {
        WriteAsset("SceneInfo", kSceneInfo);
        WriteAsset("ConveyorInfo", kConveyorInfo);
        WriteAsset("ObjectInfo", kObjectInfo);
        WriteAsset("CupInfo", kCupInfo);
        WriteAsset("GearInfo", kGearInfo);
        WriteAsset("AccountInfo", kAccountInfo);
    }
    // These go to the asset root; PlayerFile and GoodsFile name the files of the same name in the
    // data directory, which this leaves alone.
    void WriteTemplates() {
        WriteAsset("PlayerInfo", kPlayerTemplate, ".xml");
        WriteAsset("GoodsInfo", kGoodsTemplate, ".xml");
    }

    std::string DataPath() const { return dataDir_.string(); }
    std::string PlayerFile() const { return DataPath() + "/PlayerInfo.xml"; }
    std::string GoodsFile() const { return DataPath() + "/GoodsInfo.xml"; }
    // An absent file gives "<missing>", so a test can tell it from an empty one.
    std::string FileText(const std::string& path) const { return host::ReadFile(path).value_or("<missing>"); }
    // Takes a full path, unlike WriteAsset, and leaves the resource cache as it is.
    void WriteFile(const std::string& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Held by pointer so that the folder's lifetime follows SetUp and TearDown, not the fixture
    // object's.
    std::unique_ptr<host::testing::TempDir> tmp_;
    fs::path root_, assets_, dataDir_;
};

}  // namespace data_test
