// Progress batches: one save replacement with the content the separate
// updates would leave, and, with the writer failing at each of its writes,
// never gold charged without its purchase nor a shown level that does not
// match the saved level after the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/file_operate.h"
#include "data/progress_batch.h"
#include "data_fixture.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/prefs.h"
#include "host/io/storage.h"

namespace {

using data::DataCenter;
using data::ProgressBatch;
using data_test::DataFixture;
using host::storage_faults::Step;

// `levels` level rows, all on conveyor c1 and cup cupA.
std::string SceneRows(int levels) {
    std::string s = "[";
    for (int i = 1; i <= levels; ++i) {
        // The comma goes before each row but the first, so the array stays valid JSON; zero levels
        // give "[]". IDs count from 1, so SceneRows(5) makes level 5 the last one.
        s += std::string(i > 1 ? "," : "") + "{\"ScenesID\":" + std::to_string(i) +
             ",\"ConveyorID\":\"c1\",\"CupIDs\":\"cupA\",\"BackgroundColor\":\"sky" + std::to_string(i) +
             "\",\"ObjectPut\":\"1,1,1\",\"GapPut\":\"1,1,2\",\"CreateInterval\":\"0.5\","
             "\"CupWaterColor\":\"1,2,3,4\",\"ObjectPutSum\":1,\"FixedBonus\":10}";
    }
    return s + "]";
}

// Groups 3, 11, 12 and 13.
constexpr const char* kGroups = R"([
 {"ObjectGroupID":3,"ObjectGroupTexture":"t","UnClockExpend":0,"UpgradeExpend":100,"UnClockEarning":1,
  "UpgradeEarning":1,"MaxUpgrade":5},
 {"ObjectGroupID":11,"ObjectGroupTexture":"t","UnClockExpend":400,"UpgradeExpend":100,"UnClockEarning":1,
  "UpgradeEarning":1,"MaxUpgrade":5},
 {"ObjectGroupID":12,"ObjectGroupTexture":"t","UnClockExpend":500,"UpgradeExpend":100,"UnClockEarning":1,
  "UpgradeEarning":1,"MaxUpgrade":5},
 {"ObjectGroupID":13,"ObjectGroupTexture":"t","UnClockExpend":600,"UpgradeExpend":100,"UnClockEarning":1,
  "UpgradeEarning":1,"MaxUpgrade":5}])";

// Values are passed as text and placed unchecked. Tests that write a journal by hand hash this
// same string, so the bytes in the file and the bytes named by the journal agree.
std::string PlayerSave(const std::string& level, const std::string& gold, const std::string& group,
                       const std::string& upg) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PlayerInfo>\n\t<Player ID=\"1\">\n\t\t<PlayerLevel>" + level +
           "</PlayerLevel>\n\t\t<PlayerGold>" + gold +
           "</PlayerGold>\n\t\t<PlayerMachineID>1</PlayerMachineID>\n\t\t<PlayerObjectGroupID>" + group +
           "</PlayerObjectGroupID>\n\t\t<PlayerUpgradeNum>" + upg + "</PlayerUpgradeNum>\n\t</Player>\n</PlayerInfo>\n";
}

// The state a player would find after a start, compared as a whole so that a mix of old and new
// values matches neither expected state. showId comes from the settings file, the other four from
// the save.
struct Saved {
    std::string level, gold, group, upg;
    int showId;
    friend bool operator==(const Saved& a, const Saved& b) {
        return a.level == b.level && a.gold == b.gold && a.group == b.group && a.upg == b.upg && a.showId == b.showId;
    }
    friend std::ostream& operator<<(std::ostream& os, const Saved& s) {
        return os << "level " << s.level << ", gold " << s.gold << ", group " << s.group << ", upgrade " << s.upg
                  << ", ShowId " << s.showId;
    }
};

class ProgressBatchTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        WriteAllTables();
        WriteTemplates();
        // These two come after WriteAllTables so that they are the tables in place when a data
        // center is created: five levels, and the groups the moves below need.
        WriteAsset("SceneInfo", SceneRows(5));
        WriteAsset("AccountInfo", kGroups);
        world = std::make_unique<host::World>();
    }
    void TearDown() override {
        // The world owns the data center, so it goes before the fixture ends the folders and files
        // that the data center works on.
        world.reset();
        DataFixture::TearDown();
    }
    DataCenter* Create() { return world->CreateObject("DataCenter")->AddComponent<DataCenter>(); }

    // What a new start of the game finds: the settings read again from their
    // file, a fresh data center (whose refresh settles a journal).
    Saved NextStart() {
        // The reload comes first: it drops the values held in memory, so the new data center meets
        // the ShowId that really reached the file.
        host::prefs::Reload();
        DataCenter* dc = Create();
        return {dc->SceneId, std::to_string(dc->Gold), dc->ObjGrpID, dc->ObjGrpUpgNum, dc->ShowId};
    }
    // Puts save, shown level and journal into a known state, also between rounds of a loop. Call
    // it before FailAt, so that its own writes are not the ones that fail. Removing a journal that
    // is not there is no error.
    void Start(const std::string& save, int showId) {
        WriteFile(PlayerFile(), save);
        host::prefs::SetInt("ShowId", showId);
        std::filesystem::remove(Journal());
    }
    std::string Journal() const { return DataPath() + "/" + data::show_id_journal::kFileName; }

    // Each atomic file replacement ends in one rename, so this counts the files replaced since
    // StartRecording.
    int Renames() const {
        int n = 0;
        for (Step s : host::storage_faults::Recorded()) n += s == Step::Rename;
        return n;
    }

    std::unique_ptr<host::World> world;
};

// --- the content ------------------------------------------------------------

TEST_F(ProgressBatchTest, AnUnlockLeavesTheContentOfTheFourSeparateUpdatesInOneWrite) {
    const std::string start = PlayerSave("2", "900", "11", "4");
    WriteFile(PlayerFile(), start);
    DataCenter* dc = Create();
    dc->PlayerInfoGoldSubUpdate(500);
    dc->PlayerInfoUpgradeNumUpdate("1");
    dc->PlayerInfoObjectGroupIDUpdate("12");
    dc->PlayerInfoLevelUpdate("3");
    // The reference for the batch: gold 900 - 500 = 400, upgrade 1, group 12, level 3.
    const std::string separate = FileText(PlayerFile());

    WriteFile(PlayerFile(), start);
    // Recording starts after the separate updates, so only the writes of the batch are counted.
    host::storage_faults::StartRecording();
    dc->ApplyProgress(ProgressBatch().GoldSub(500).UpgradeNum("1").ObjectGroupID("12").Level("3"));
    // A batch without a shown level needs neither journal nor settings write, which leaves the
    // save as its one replacement.
    EXPECT_EQ(Renames(), 1);
    EXPECT_EQ(FileText(PlayerFile()), separate);
}

TEST_F(ProgressBatchTest, ACollectLeavesTheContentOfTheSeparateUpdatesAndStoresShowId) {
    const std::string start = PlayerSave("3", "100", "3", "4");
    WriteFile(PlayerFile(), start);
    DataCenter* dc = Create();
    dc->PlayerInfoGoldAddUpdate(240);
    dc->PlayerInfoLevelUpdate();  // moves the group: three writes
    // Here gold is 100 + 240 = 340, level 3 has become 4, and group 3 has moved to 13 at upgrade
    // 1.
    const std::string separate = FileText(PlayerFile());

    WriteFile(PlayerFile(), start);
    // The group move starts from this field and not from the file. Without the reset the batch
    // would start from the group the separate updates moved to.
    dc->ObjGrpID = "3";
    host::ScopedLogCapture cap;
    dc->ApplyProgress(ProgressBatch().GoldAdd(240).ShowId(8).LevelAdvance());
    EXPECT_EQ(FileText(PlayerFile()), separate);
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 8);
    EXPECT_EQ(dc->ObjGrpID, "13");
    EXPECT_FALSE(std::filesystem::exists(Journal()));
    // The whole batch logs one update line, however many members of the save it changes.
    EXPECT_EQ(cap.sink.Texts(host::LogLevel::Info), (std::vector<std::string>{"XML 已更新"}));
}

TEST_F(ProgressBatchTest, TheFieldsKeepTheirValuesUntilTheNextRefresh) {
    WriteFile(PlayerFile(), PlayerSave("2", "900", "11", "4"));
    DataCenter* dc = Create();
    dc->ApplyProgress(ProgressBatch().GoldSub(300).UpgradeNum("5"));
    // ApplyProgress changes the file, while gold and upgrade in memory wait for the refresh: 900
    // stays until RefreshAllData reads 600. The group ID differs, since a level advance moves it
    // at once.
    EXPECT_EQ(dc->Gold, 900);
    EXPECT_EQ(dc->ObjGrpUpgNum, "4");
    dc->RefreshAllData();
    EXPECT_EQ(dc->Gold, 600);
    EXPECT_EQ(dc->ObjGrpUpgNum, "5");
}

TEST_F(ProgressBatchTest, OnTheLastLevelACollectPaysLogsAndStillStoresShowId) {
    WriteFile(PlayerFile(), PlayerSave("5", "100", "13", "2"));
    DataCenter* dc = Create();
    host::ScopedLogCapture cap;
    // With five levels there is no level 6, so the advance changes neither level nor group. The
    // gold is still paid, 100 + 50 = 150, and the notice about the last level is logged before the
    // update line.
    dc->ApplyProgress(ProgressBatch().GoldAdd(50).ShowId(9).LevelAdvance());
    EXPECT_EQ(cap.sink.Texts(host::LogLevel::Info), (std::vector<std::string>{"关卡已经全部解锁", "XML 已更新"}));
    EXPECT_EQ(NextStart(), (Saved{"5", "150", "13", "2", 9}));
}

TEST_F(ProgressBatchTest, ABatchWithOnlyAShownLevelWritesNoSave) {
    WriteFile(PlayerFile(), PlayerSave("5", "100", "13", "2"));
    DataCenter* dc = Create();
    host::storage_faults::StartRecording();
    dc->ApplyProgress(ProgressBatch().ShowId(4).LevelAdvance());  // the last level: nothing to save
    // A journal would have been a second rename. It is only needed when a save and the settings
    // must change together.
    EXPECT_EQ(Renames(), 1);                                      // the settings file
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 4);
    EXPECT_FALSE(std::filesystem::exists(Journal()));
}

TEST_F(ProgressBatchTest, AValueThatDoesNotParseRaisesBeforeAnythingIsWritten) {
    const std::string start = PlayerSave("2", "900", "11", "4");
    WriteFile(PlayerFile(), start);
    DataCenter* dc = Create();
    // The level advance has to read this text as a number. The throw must come before the first
    // write, or the gold and ShowId of the same batch would already be stored.
    dc->SceneId = "two";
    EXPECT_THROW(dc->ApplyProgress(ProgressBatch().GoldAdd(5).ShowId(3).LevelAdvance()), host::GameError);
    EXPECT_EQ(FileText(PlayerFile()), start);
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 1);
}

TEST_F(ProgressBatchTest, AMissingSaveLogsOnceAndWritesNoSave) {
    DataCenter* dc = Create();
    // Removed after Create, because reading a missing save creates it from the template. The batch
    // itself must not do so, as the last check shows.
    std::filesystem::remove(PlayerFile());
    host::ScopedLogCapture cap;
    dc->ApplyProgress(ProgressBatch().GoldSub(5).UpgradeNum("2"));
    EXPECT_EQ(cap.sink.Texts(host::LogLevel::Error),
              (std::vector<std::string>{"路径: " + PlayerFile() + " XML文件不存在"}));
    EXPECT_FALSE(host::ReadFile(PlayerFile()).has_value());
}

// --- a failed write at each step ----------------------------------------------

struct Fault {
    const char* name;
    Step step;
    int nth;
};

class PurchaseFaultTest : public ProgressBatchTest, public ::testing::WithParamInterface<Fault> {};

// An unlock of group 12 for 500 gold: everything or nothing is saved.
TEST_P(PurchaseFaultTest, NoGoldIsChargedWithoutThePurchase) {
    const Saved before{"2", "900", "11", "4", 1};
    const Saved after{"3", "400", "12", "1", 1};
    Start(PlayerSave("2", "900", "11", "4"), 1);
    DataCenter* dc = Create();
    // Armed after Create, so the fault meets the batch and not the start of the data center.
    host::storage_faults::FailAt(GetParam().step, GetParam().nth);
    EXPECT_THROW(dc->ApplyProgress(ProgressBatch().GoldSub(500).UpgradeNum("1").ObjectGroupID("12").Level("3")),
                 host::GameError);
    // Disarmed first, since the next start may write files itself.
    host::storage_faults::Reset();
    const Saved now = NextStart();
    // Both outcomes are allowed: a failure up to the rename leaves the old file, while one at
    // FsyncDir comes after the new file is in place, though the call still throws. Gold 400 with
    // group 11 would match neither.
    EXPECT_TRUE(now == before || now == after) << now;
}

INSTANTIATE_TEST_SUITE_P(EveryStepOfTheOneWrite, PurchaseFaultTest,
                         ::testing::Values(Fault{"Open", Step::Open, 1}, Fault{"Write", Step::Write, 1},
                                           Fault{"Fsync", Step::Fsync, 1}, Fault{"Rename", Step::Rename, 1},
                                           Fault{"FsyncDir", Step::FsyncDir, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class CollectFaultTest : public ProgressBatchTest, public ::testing::WithParamInterface<Fault> {};

// A collect on level 3 of group 3: 240 gold, ShowId 7 -> 8, group 13 at
// upgrade 1, level 4. The writes: journal, save, settings.
TEST_P(CollectFaultTest, TheShownLevelMatchesTheSavedLevelAtTheNextStart) {
    const Saved before{"3", "100", "3", "4", 7};
    const Saved after{"4", "340", "13", "1", 8};
    Start(PlayerSave("3", "100", "3", "4"), 7);
    DataCenter* dc = Create();
    host::storage_faults::FailAt(GetParam().step, GetParam().nth);
    // ShowId is 7 here, so the batch stores 8. The shown level and the saved level are different
    // numbers (7 and 3) that must advance together.
    EXPECT_THROW(dc->ApplyProgress(ProgressBatch().GoldAdd(240).ShowId(dc->ShowId + 1).LevelAdvance()),
                 host::GameError);
    host::storage_faults::Reset();
    const Saved now = NextStart();
    EXPECT_TRUE(now == before || now == after) << now;
    // Whether the journal was completed or dropped, it must not outlive the start, or it could be
    // met again later.
    EXPECT_FALSE(std::filesystem::exists(Journal()));
}

// nth picks the file: 1 journal, 2 save, 3 settings. Until the save is renamed, a journal on disk
// names a save that is not there, so the old state stands. From then on the journal matches, and
// the next start can bring ShowId up to 8.
INSTANTIATE_TEST_SUITE_P(
    EachOfTheThreeWrites, CollectFaultTest,
    ::testing::Values(Fault{"JournalBeforeRename", Step::Rename, 1}, Fault{"JournalAfterRename", Step::FsyncDir, 1},
                      Fault{"SaveBeforeRename", Step::Rename, 2}, Fault{"SaveAfterRename", Step::FsyncDir, 2},
                      Fault{"SettingsBeforeRename", Step::Rename, 3}, Fault{"SettingsAfterRename", Step::FsyncDir, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressBatchTest, ACollectFailingAtTheSaveKeepsTheOldStateWhole) {
    Start(PlayerSave("3", "100", "3", "4"), 7);
    DataCenter* dc = Create();
    // The second rename is the save's. The journal is already on disk, but it names the checksum
    // of the new save, so the next start drops it and ShowId stays 7.
    host::storage_faults::FailAt(Step::Rename, 2);
    EXPECT_THROW(dc->ApplyProgress(ProgressBatch().GoldAdd(240).ShowId(8).LevelAdvance()), host::GameError);
    host::storage_faults::Reset();
    EXPECT_EQ(dc->ObjGrpID, "3");  // nothing in memory moved either
    EXPECT_EQ(NextStart(), (Saved{"3", "100", "3", "4", 7}));
}

TEST_F(ProgressBatchTest, ACollectFailingAtTheSettingsIsCompletedAtTheNextStart) {
    Start(PlayerSave("3", "100", "3", "4"), 7);
    DataCenter* dc = Create();
    // The third rename is that of the settings. The save already holds level 4 while ShowId is
    // still 7, and the journal is the only record of the 8.
    host::storage_faults::FailAt(Step::Rename, 3);
    EXPECT_THROW(dc->ApplyProgress(ProgressBatch().GoldAdd(240).ShowId(8).LevelAdvance()), host::GameError);
    host::storage_faults::Reset();
    EXPECT_TRUE(std::filesystem::exists(Journal()));
    EXPECT_EQ(NextStart(), (Saved{"4", "340", "13", "1", 8}));
}

// --- the journal ----------------------------------------------------------------

TEST_F(ProgressBatchTest, AJournalLeftAfterTheSettingsWereWrittenChangesNothing) {
    const std::string save = PlayerSave("4", "340", "13", "1");
    Start(save, 8);
    // The checksum is taken from the very text on disk, so the journal matches. Applying it again
    // sets ShowId to the 8 it already has.
    host::WriteFileAtomic(Journal(), data::show_id_journal::Text(8, save));
    EXPECT_EQ(NextStart(), (Saved{"4", "340", "13", "1", 8}));
    EXPECT_FALSE(std::filesystem::exists(Journal()));
}

TEST_F(ProgressBatchTest, AJournalNamingAnotherSaveIsDropped) {
    Start(PlayerSave("3", "100", "3", "4"), 7);
    // The journal names the save with 340 gold while the one on disk has 100, so its ShowId 8
    // belongs to a collect that was never saved.
    host::WriteFileAtomic(Journal(), data::show_id_journal::Text(8, PlayerSave("4", "340", "13", "1")));
    EXPECT_EQ(NextStart(), (Saved{"3", "100", "3", "4", 7}));
    EXPECT_FALSE(std::filesystem::exists(Journal()));
}

TEST_F(ProgressBatchTest, AJournalThatDoesNotReadIsDroppedWithAnErrorLine) {
    // Each text breaks the form in one way: nothing at all, no Save line, a level that is no
    // number, a checksum too short, a digit that is not hexadecimal, and no newline at the end, as
    // a cut-off file would have.
    const char* bad[] = {"",
                         "ShowId 8\n",
                         "ShowId eight\nSave 00000000\n",
                         "ShowId 8\nSave 123\n",
                         "ShowId 8\nSave 0000000G\n",
                         "ShowId 8\nSave 00000000"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Start(PlayerSave("3", "100", "3", "4"), 7);
        host::WriteFileAtomic(Journal(), text);
        // A new capture for each text, so the count below is one error line per bad journal and
        // not a running total.
        host::ScopedLogCapture cap;
        EXPECT_EQ(NextStart(), (Saved{"3", "100", "3", "4", 7}));
        EXPECT_EQ(cap.sink.Texts(host::LogLevel::Error).size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(Journal()));
    }
}

TEST_F(ProgressBatchTest, TheJournalTextNamesTheShownLevelAndTheSaveChecksum) {
    // Fixed values pin the checksum: if its computation changed, a journal left on disk before the
    // change would no longer match its save and would be dropped.
    EXPECT_EQ(data::show_id_journal::Checksum(""), 2166136261u);
    EXPECT_EQ(data::show_id_journal::Checksum("a"), 0xe40c292cu);
    // The text form is pinned too: lowercase hexadecimal, and a newline after both lines, which
    // the reader insists on.
    EXPECT_EQ(data::show_id_journal::Text(12, "a"), "ShowId 12\nSave e40c292c\n");
}

}  // namespace
