// The settings store: persistence, unreadable files, failed writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/error.h"
#include "host/log.h"
#include "host/prefs.h"
#include "host/storage.h"
#include "host/testing/test_world.h"

namespace fs = std::filesystem;

namespace {

// Tests a store of integer settings kept in settings.json inside the data directory. The store is
// reached through free functions and its state outlives a single test, so the fixture points it at
// a temporary folder and reloads it before and after each one. Tests change a value, then either
// read the file directly or reload and ask again, which separates what is in memory from what was
// written.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The override comes before the reload so that values are taken from the temporary folder
        // and not from the usual one.
        host::data_dir::SetOverride(dir);
        host::prefs::Reload();
    }
    void TearDown() override {
        // Disarms any fault that did not fire, so it can't hit a write in a later test.
        host::storage_faults::Reset();
        host::data_dir::SetOverride(std::nullopt);
        host::prefs::Reload();
    }
    fs::path File() const { return dir / "settings.json"; }
    // The placeholder keeps a missing file distinct from an empty one, which reads as an empty
    // string.
    std::string FileText() const { return host::ReadFile(File()).value_or("<none>"); }
    host::testing::TempDir tmp{"jb-prefs"};
    // Initialized from tmp, so it must stay declared after it.
    fs::path dir = tmp.path();
};

TEST_F(PrefsTest, ValuesPersistAcrossReloadsAndEveryChangeIsWritten) {
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 0);
    // The fallback is returned but not stored: HasKey stays false afterwards.
    EXPECT_EQ(host::prefs::GetInt("ShowId", 7), 7);
    EXPECT_FALSE(host::prefs::HasKey("ShowId"));
    EXPECT_FALSE(fs::exists(File())) << "reading must not create the file";

    host::prefs::SetInt("ShowId", 1);
    // The lowest 32-bit value, written as a subtraction because 2147483648 does not fit an int
    // literal.
    host::prefs::SetInt("Low", -2147483647 - 1);
    // Read without a reload or any flush call, so SetInt itself must have written the file.
    EXPECT_NE(FileText().find("\"ShowId\": 1"), std::string::npos) << FileText();

    host::prefs::Reload();
    EXPECT_TRUE(host::prefs::HasKey("ShowId"));
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 1);
    EXPECT_EQ(host::prefs::GetInt("Low"), -2147483647 - 1);

    host::prefs::DeleteKey("ShowId");
    // Reloading makes the next checks depend on the file, which proves that the deletion was
    // written too.
    host::prefs::Reload();
    EXPECT_FALSE(host::prefs::HasKey("ShowId"));
    EXPECT_TRUE(host::prefs::HasKey("Low"));

    host::prefs::DeleteAll();
    host::prefs::Reload();
    EXPECT_FALSE(host::prefs::HasKey("Low"));
}

// Texts that are not an object of 32-bit integers count as unreadable.
class UnreadablePrefsTest : public PrefsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadablePrefsTest, OneErrorLineTreatedEmptyAndKeptUntilASet) {
    const std::string bad = GetParam();
    // Written after SetUp has reloaded the store, so the lookups below are what must read this
    // text and report it.
    host::WriteFileAtomic(File(), bad);
    host::ScopedLogCapture cap;
    EXPECT_EQ(host::prefs::GetInt("ShowId", 5), 5);
    EXPECT_FALSE(host::prefs::HasKey("ShowId"));
    host::prefs::DeleteKey("ShowId");  // nothing to delete: no write
    // Three calls met the bad file but only one line was logged, so the failed read is remembered.
    ASSERT_EQ(cap.sink.Texts(host::LogLevel::Error).size(), 1u);
    EXPECT_NE(cap.sink.Texts(host::LogLevel::Error)[0].find("settings.json"), std::string::npos);
    EXPECT_EQ(FileText(), bad);

    host::prefs::SetInt("ShowId", 3);
    host::prefs::Reload();
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 3);
    // Still one line in total: SetInt replaced the bad text, and the reload read the new file
    // without complaint.
    EXPECT_EQ(cap.sink.Texts(host::LogLevel::Error).size(), 1u);
}

// 2147483648 is one above the largest 32-bit value, so it is refused rather than wrapped or cut to
// fit.
INSTANTIATE_TEST_SUITE_P(Texts, UnreadablePrefsTest,
                         ::testing::Values("{\"ShowId\": 1", "[1, 2]", "", "{\"ShowId\": \"1\"}",
                                           "{\"ShowId\": 2147483648}", "{\"ShowId\": 1.5}"));

TEST_F(PrefsTest, FailedWriteRaisesAndLeavesMemoryAndFileAsBefore) {
    host::prefs::SetInt("ShowId", 1);
    const std::string before = FileText();
    host::storage_faults::FailAt(host::storage_faults::Step::Rename, 1);
    EXPECT_THROW(host::prefs::SetInt("ShowId", 2), host::GameError);
    // The new value must not stay in memory when its write fails, or lookups would disagree with
    // the file until the next reload.
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 1);
    EXPECT_EQ(FileText(), before);
}

TEST_F(PrefsTest, FollowsTheDataDirectory) {
    host::prefs::SetInt("ShowId", 4);
    const fs::path other = dir / "other";
    host::data_dir::SetOverride(other);
    // No Reload here: the store has to notice the changed directory by itself.
    EXPECT_FALSE(host::prefs::HasKey("ShowId"));
    host::prefs::SetInt("ShowId", 9);
    host::data_dir::SetOverride(dir);
    // Gives 4 and not 9, so the value set in the other folder stayed there.
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 4);
}

}  // namespace
