// Progress that cannot be saved: with every write into the data directory
// failing at one step of the atomic writer (a full disk, a folder that
// refuses files), a first start plays from the save templates, a win keeps
// the last good files byte for byte and plays on from memory, and the first
// write that works again saves everything kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/progress_batch.h"
#include "data_fixture.h"
#include "host/core/error.h"
#include "host/core/world.h"
#include "host/io/prefs.h"
#include "host/io/storage.h"

namespace {

using data::DataCenter;
using data::ProgressBatch;
using data::SaveFaultKind;
using host::storage_faults::Step;

struct Player {
    std::int32_t gold;
    std::string level, group, upg;
    int showId;
    friend bool operator==(const Player& a, const Player& b) {
        return a.gold == b.gold && a.level == b.level && a.group == b.group && a.upg == b.upg && a.showId == b.showId;
    }
    friend std::ostream& operator<<(std::ostream& os, const Player& p) {
        return os << "gold " << p.gold << ", level " << p.level << ", group " << p.group << ", upgrade " << p.upg
                  << ", ShowId " << p.showId;
    }
};

Player Of(const DataCenter& dc) { return {dc.Gold, dc.SceneId, dc.ObjGrpID, dc.ObjGrpUpgNum, dc.ShowId}; }

struct FailingStep {
    const char* name;
    Step step;
    friend void PrintTo(const FailingStep& f, std::ostream* os) { *os << f.name; }
};

class UnsavedProgressTest : public data_test::DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        WriteAllTables();
        WriteTemplates();  // level 1, 100 gold, group 1 at upgrade 1
        world = std::make_unique<host::World>();
    }
    void TearDown() override {
        world.reset();
        DataFixture::TearDown();
    }
    DataCenter* Create() { return world->CreateObject("DataCenter")->AddComponent<DataCenter>(); }
    // What a new start of the game reads from the files alone.
    Player NextStart() {
        host::prefs::Reload();
        return Of(*Create());
    }
    // The data directory's files but its lock, sorted: no temporary, no journal left behind.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dataDir_)) {
            const std::string name = e.path().filename().string();
            if (name != host::data_dir::kLockFileName) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Settings() const { return FileText(DataPath() + "/settings.json"); }

    std::unique_ptr<host::World> world;
};

class EveryFailingStep : public UnsavedProgressTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(EveryFailingStep, AFirstStartPlaysFromTheTemplatesUntilAWriteWorks) {
    host::storage_faults::FailEvery(GetParam().step);
    DataCenter* dc = Create();
    ASSERT_EQ(DataCenter::InstanceOrNull(), dc);  // published: the main page can read it
    EXPECT_FALSE(dc->LastSaveFault());
    EXPECT_EQ(Of(*dc), (Player{100, "1", "1", "1", 1}));
    EXPECT_EQ(dc->HamName, "Mallet");
    ASSERT_TRUE(dc->WriteFault());
    EXPECT_EQ(dc->WriteFault()->kind, SaveFaultKind::WriteFailed);
    EXPECT_NE(dc->WriteFault()->message, "");
    EXPECT_EQ(Files(), std::vector<std::string>{});

    dc->RefreshAllData();  // plays on from memory, writes nothing
    EXPECT_EQ(Of(*dc), (Player{100, "1", "1", "1", 1}));
    EXPECT_EQ(Files(), std::vector<std::string>{});

    // A win with writes failing still: kept too.
    EXPECT_THROW(dc->ApplyProgress(ProgressBatch().GoldAdd(50).ShowId(2).LevelAdvance()), host::GameError);
    dc->RefreshAllData();
    EXPECT_EQ(Of(*dc), (Player{150, "2", "11", "1", 2}));
    EXPECT_EQ(dc->UnsavedEarnings(), 50);

    host::storage_faults::Reset();
    dc->ApplyProgress(ProgressBatch().GoldSub(20).UpgradeNum("2"));
    EXPECT_FALSE(dc->WriteFault());
    EXPECT_EQ(dc->UnsavedEarnings(), 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{"GoodsInfo.xml", "PlayerInfo.xml", "settings.json"}));
    EXPECT_EQ(NextStart(), (Player{130, "2", "11", "2", 2}));
}

TEST_P(EveryFailingStep, AWinWhoseWritesFailKeepsTheLastGoodFilesAndPlaysOnFromMemory) {
    DataCenter* dc = Create();
    dc->ApplyProgress(ProgressBatch().GoldAdd(20).ShowId(2).LevelAdvance());
    dc->RefreshAllData();
    ASSERT_EQ(Of(*dc), (Player{120, "2", "11", "1", 2}));
    const std::string save = FileText(PlayerFile()), goods = FileText(GoodsFile()), settings = Settings();
    const std::vector<std::string> files = Files();

    host::storage_faults::FailEvery(GetParam().step);
    EXPECT_THROW(dc->ApplyProgress(ProgressBatch().GoldAdd(240).ShowId(3).LevelAdvance()), host::GameError);
    EXPECT_TRUE(dc->LastChangeUnsaved());
    EXPECT_EQ(FileText(PlayerFile()), save);
    EXPECT_EQ(FileText(GoodsFile()), goods);
    EXPECT_EQ(Settings(), settings);
    EXPECT_EQ(Files(), files);
    ASSERT_TRUE(dc->WriteFault());
    EXPECT_EQ(dc->WriteFault()->file, PlayerFile());
    EXPECT_EQ(dc->WriteFault()->kind, SaveFaultKind::WriteFailed);
    EXPECT_EQ(dc->UnsavedEarnings(), 240);

    dc->RefreshAllData();
    EXPECT_EQ(Of(*dc), (Player{360, "3", "11", "1", 3}));
    EXPECT_EQ(FileText(PlayerFile()), save);  // a refresh never writes what is kept

    host::storage_faults::Reset();
    dc->ApplyProgress(ProgressBatch().GoldSub(60).UpgradeNum("2"));
    EXPECT_FALSE(dc->LastChangeUnsaved());
    EXPECT_FALSE(dc->WriteFault());
    EXPECT_EQ(dc->UnsavedEarnings(), 0);
    EXPECT_EQ(Files(), files);  // the journal is gone again
    EXPECT_EQ(NextStart(), (Player{300, "3", "11", "2", 3}));
}

INSTANTIATE_TEST_SUITE_P(BeforeTheRename, EveryFailingStep,
                         ::testing::Values(FailingStep{"Open", Step::Open}, FailingStep{"Write", Step::Write},
                                           FailingStep{"Fsync", Step::Fsync}, FailingStep{"Rename", Step::Rename}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rewarded video's single update: the reward is kept like a batch's.
TEST_F(UnsavedProgressTest, ARewardWhoseWriteFailsIsSavedWithTheNextWrite) {
    DataCenter* dc = Create();
    const std::string save = FileText(PlayerFile());
    host::storage_faults::FailEvery(Step::Open);
    EXPECT_THROW(dc->PlayerInfoGoldAddUpdate(500), host::GameError);
    EXPECT_TRUE(dc->LastChangeUnsaved());
    EXPECT_EQ(dc->UnsavedEarnings(), 500);
    EXPECT_EQ(FileText(PlayerFile()), save);
    dc->Gold += 500;  // as the video's callback keeps the in-memory gold
    host::storage_faults::Reset();
    dc->PlayerInfoGoldAddUpdate(500);
    EXPECT_FALSE(dc->WriteFault());
    EXPECT_EQ(NextStart().gold, 1100);
}

// A failure that is no write (a value that does not parse) keeps nothing.
TEST_F(UnsavedProgressTest, AValueThatDoesNotParseIsNoUnsavedProgress) {
    DataCenter* dc = Create();
    dc->SceneId = "two";
    EXPECT_THROW(dc->ApplyProgress(ProgressBatch().GoldAdd(5).ShowId(3).LevelAdvance()), host::GameError);
    EXPECT_FALSE(dc->LastChangeUnsaved());
    EXPECT_FALSE(dc->WriteFault());
    EXPECT_EQ(dc->UnsavedEarnings(), 0);
}

}  // namespace
