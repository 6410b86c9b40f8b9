// The shipped object groups and the level-advance rule together: winning a
// level never leaves the player earning less per piece. Winning level L while
// on group L moves the player to group L + 10 at upgrade number 1 (the rule
// is kept; the groups are authored for it): that group must exist, and what
// it pays at upgrade 1 must be at least what group L pays at its top upgrade,
// so upgrades bought in group L are never lost value. Checked through the
// real data center over the shipped tables, for every level, with and
// without purchases (the starting group and no upgrade; the level's own
// group, unlocked; the group that moves; each at upgrade 1 and at its top).
// The numbers are the tables': tuning them keeps this green as long as the
// rule holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/progress_batch.h"
#include "data/records.h"
#include "data_fixture.h"
#include "framework/value_forms.h"
#include "host/core/world.h"
#include "host/io/storage.h"

namespace {

namespace fs = std::filesystem;
using data::DataCenter;

// $JUICEBELT_ASSETS, else the assets/ folder beside this test's source tree.
fs::path ShippedRoot() {
    if (const char* env = std::getenv("JUICEBELT_ASSETS"); env != nullptr && *env != '\0') return fs::path(env);
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

std::string PlayerSave(int level, const std::string& group, int upgrade) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PlayerInfo><Player ID=\"1\"><PlayerLevel>" +
           std::to_string(level) + "</PlayerLevel><PlayerGold>0</PlayerGold><PlayerMachineID>1</PlayerMachineID>" +
           "<PlayerObjectGroupID>" + group + "</PlayerObjectGroupID><PlayerUpgradeNum>" + std::to_string(upgrade) +
           "</PlayerUpgradeNum></Player></PlayerInfo>";
}

class ShippedGroups : public data_test::DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        for (const char* table : {"SceneInfo", "ConveyorInfo", "ObjectInfo", "CupInfo", "GearInfo", "AccountInfo"}) {
            const std::optional<std::string> text = host::ReadFile(ShippedRoot() / (std::string(table) + ".json"));
            ASSERT_TRUE(text) << table << " is not shipped under " << ShippedRoot();
            WriteAsset(table, *text);
        }
        for (const char* save : {"PlayerInfo", "GoodsInfo"}) {
            const std::optional<std::string> text = host::ReadFile(ShippedRoot() / (std::string(save) + ".xml"));
            ASSERT_TRUE(text) << save << " is not shipped";
            WriteAsset(save, *text, ".xml");
        }
        world = std::make_unique<host::World>();
        dc = world->CreateObject("DataCenter")->AddComponent<DataCenter>();
        ASSERT_EQ(&DataCenter::Instance(), dc);
    }
    void TearDown() override {
        world.reset();
        DataFixture::TearDown();
    }
    // The player at `level` on `group` with `upgrade`: the data center's values.
    void Be(int level, const std::string& group, int upgrade) {
        WriteFile(PlayerFile(), PlayerSave(level, group, upgrade));
        dc->RefreshAllData();
    }
    std::unique_ptr<host::World> world;
    DataCenter* dc = nullptr;
};

TEST_F(ShippedGroups, WinningAnyLevelNeverLowersTheEarningPerPiece) {
    const int levels = static_cast<int>(data::ScenesInfoDic::scenesInfoDic.size());
    ASSERT_GE(levels, 20);
    const std::string start = data::PlayerInfoDic::playerInfoDic.At("1").PlayerObjectGroupID;
    int moves = 0;
    for (int level = 1; level <= levels; ++level) {
        // Without purchases: the starting group. With them: the level's own
        // group (unlocked, k = level + 9) and the group the rule moves (k = level).
        std::set<std::string> groups{start, std::to_string(level + 9), std::to_string(level)};
        for (const std::string& group : groups) {
            if (!data::AccountInfoDic::accountInfoDic.Contains(group)) continue;
            if (fw::ParseInt(group, "group") - 9 > level) continue;  // a group of a later level: not held yet
            Be(level, group, 1);
            const int top = dc->MaxUpgrade;
            for (int upgrade : {1, top}) {
                SCOPED_TRACE("level " + std::to_string(level) + ", group " + group + ", upgrade " +
                             std::to_string(upgrade));
                Be(level, group, upgrade);
                const std::int32_t before = dc->UpgradeEarning;
                dc->ApplyProgress(data::ProgressBatch().LevelAdvance());
                const std::optional<DataCenter::GroupMove> move = dc->TakeGroupMove();
                ASSERT_NO_THROW(dc->RefreshAllData()) << "the group won into is not in the table";
                EXPECT_GE(dc->UpgradeEarning, before)
                    << "won into group " << dc->ObjGrpID << " at upgrade " << dc->ObjGrpUpgNum << ": earns "
                    << dc->UpgradeEarning << " per piece, " << before << " before the win";
                if (move) {
                    ++moves;
                    EXPECT_EQ(move->from, group);
                    EXPECT_EQ(move->to, dc->ObjGrpID);
                    EXPECT_EQ(move->earningBefore, before);
                    EXPECT_EQ(dc->ObjGrpUpgNum, "1");
                }
            }
        }
    }
    EXPECT_GT(moves, 0) << "no level moved the group: the case this guards was not met";
}

}  // namespace
