// Crash-safe writer, whole-file reader and data directory resolution.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/error.h"
#include "host/storage.h"
#include "host/testing/test_world.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder under the system temp dir, removed afterwards.
using TempFolder = host::testing::TempDir;

// Names in the folder other than the given file: leftovers of a write.
int Leftovers(const fs::path& folder, const std::string& keep) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        // Hidden files are counted as well, which matters because temporaries have names that
        // start with a dot.
        if (e.path().filename() != keep) ++n;
    }
    return n;
}

mode_t ModeOf(const fs::path& p) {
    // Zeroed because a failed stat only records a test failure and goes on; the mode returned is
    // then 0 instead of garbage.
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type bits, so the
    // result compares directly with values such as 0644.
    return st.st_mode & 07777;
}

class StorageTest : public ::testing::Test {
protected:
    // Faults are shared by the whole process, so one left armed would break a write in the next
    // test.
    void TearDown() override { host::storage_faults::Reset(); }
    TempFolder dir;
};

TEST_F(StorageTest, WritesANewFileWithDefaultModeAndNoLeftovers) {
    const fs::path file = dir.path() / "save.xml";
    host::WriteFileAtomic(file, "hello\n");
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>("hello\n"));
    // umask can only be read by setting it, so a value is put in and the old one restored at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // With a mask of 022 this is 0644; with 077 it is 0600. Computing it keeps the test
    // independent of the user's settings.
    EXPECT_EQ(ModeOf(file), static_cast<mode_t>(0644 & ~mask));
    EXPECT_EQ(Leftovers(dir.path(), "save.xml"), 0);
}

TEST_F(StorageTest, ReplacingKeepsTheOldModeAndHandlesEmptyAndBinaryContent) {
    const fs::path file = dir.path() / "save.xml";
    host::WriteFileAtomic(file, "old");
    // Differs from the usual default of 0644, so a replacement that forgot the old mode would
    // show.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    // The length is given because the text holds a zero byte at index 1; without it the string
    // would end after "a".
    const std::string binary("a\0b\xff", 4);
    host::WriteFileAtomic(file, binary);
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>(binary));
    EXPECT_EQ(ModeOf(file), static_cast<mode_t>(0600));
    host::WriteFileAtomic(file, "");
    // An empty file yields an empty string, not nullopt, which stands for a file that can't be
    // read.
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>(""));
}

// One row of the fault table: the step to break, words expected in the error, and which content
// the file must hold afterwards.
struct FaultCase {
    const char* name;
    // Tests are named by `name`; printing it keeps CTest's names stable.
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
    host::storage_faults::Step step;
    const char* cause;  // part of the message
    // True only for a failure after the rename, when the new file has already replaced the old
    // one.
    bool newContentInPlace;
};

class StorageFaultTest : public StorageTest, public ::testing::WithParamInterface<FaultCase> {};

// An injected failure at any step before the rename leaves the old file
// whole; every failure raises an error naming the path and the cause, and no
// temporary stays behind.
TEST_P(StorageFaultTest, FailureLeavesOldFileAndRaises) {
    const FaultCase& c = GetParam();
    const fs::path file = dir.path() / "PlayerInfo.xml";
    host::WriteFileAtomic(file, "old content");
    // Armed after the first write, so the count of 1 refers to the write of "new content".
    host::storage_faults::FailAt(c.step, 1);
    try {
        host::WriteFileAtomic(file, "new content");
        FAIL() << "no error raised";
    } catch (const host::GameError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find(file.string()), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.cause), std::string::npos) << msg;
    }
    // The error alone does not tell whether the file changed: a failed fsync of the folder raises
    // too, but by then the new content is in place.
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>(c.newContentInPlace ? "new content" : "old content"));
    EXPECT_EQ(Leftovers(dir.path(), "PlayerInfo.xml"), 0);
    // The fault fired once and disarmed.
    host::WriteFileAtomic(file, "later");
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>("later"));
}

using Step = host::storage_faults::Step;
// Rows follow the order of the steps in a write. The last argument turns each row's name into the
// test suffix, such as Fsync, in place of an index.
INSTANTIATE_TEST_SUITE_P(Steps, StorageFaultTest,
                         ::testing::Values(FaultCase{"Open", Step::Open, "temporary", false},
                                           FaultCase{"Write", Step::Write, "No space left on device", false},
                                           FaultCase{"Fsync", Step::Fsync, "fsync failed: Input/output error", false},
                                           FaultCase{"Rename", Step::Rename, "rename failed", false},
                                           FaultCase{"FsyncDir", Step::FsyncDir, "fsync of the folder", true}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(StorageTest, FaultCountsCallsFromArming) {
    const fs::path file = dir.path() / "f";
    host::WriteFileAtomic(file, "0");  // before arming: not counted
    // The third rename from here fails: "1" and "2" go through and "3" raises, which leaves "2" in
    // the file.
    host::storage_faults::FailAt(Step::Rename, 3);
    host::WriteFileAtomic(file, "1");
    host::WriteFileAtomic(file, "2");
    EXPECT_THROW(host::WriteFileAtomic(file, "3"), host::GameError);
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>("2"));
    host::storage_faults::FailAt(Step::Write, 1);
    // A count of 0 removes the fault armed on the line above, so the next write succeeds.
    host::storage_faults::FailAt(Step::Write, 0);  // disarmed again
    host::WriteFileAtomic(file, "4");
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>("4"));
}

TEST_F(StorageTest, RealFailuresRaiseWithTheSystemCause) {
    EXPECT_THROW(
        {
            try {
                // The writer does not create missing parent folders.
                host::WriteFileAtomic(dir.path() / "missing" / "f", "x");
            } catch (const host::GameError& e) {
                EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
                // Thrown again so that EXPECT_THROW sees the error; the inner catch is only there
                // to check the message.
                throw;
            }
        },
        host::GameError);
    // Renaming over a directory fails; the temporary is removed.
    fs::create_directory(dir.path() / "adir");
    EXPECT_THROW(host::WriteFileAtomic(dir.path() / "adir", "x"), host::GameError);
    EXPECT_EQ(Leftovers(dir.path(), "adir"), 0);
}

TEST_F(StorageTest, ReadFileYieldsNothingForMissingFilesAndFolders) {
    EXPECT_EQ(host::ReadFile(dir.path() / "none"), std::nullopt);
    // A folder exists but has no content to read, so it gives the same answer as a missing file.
    EXPECT_EQ(host::ReadFile(dir.path()), std::nullopt);
}

// Sets or unsets an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before the change, because the pointer from getenv
        // may not survive a later setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value means the variable must be absent during the scope, which is not the same
        // as being set to nothing.
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that was not set before is removed again, not left behind as an empty one.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass
    // literals.
    const char* name_;
    // Holds nothing when the variable was unset on entry.
    std::optional<std::string> old_;
};

// One row of the lookup table: which sources are present and which folder must win.
struct DirCase {
    const char* name;
    // Tests are named by `name`; printing it keeps CTest's names stable.
    friend void PrintTo(const DirCase& c, std::ostream* os) { *os << c.name; }
    bool override_;
    const char* dataDirEnv;  // relative to the temp folder; nullptr: unset
    const char* xdg;         // "REL" for a relative value
    const char* expected;    // relative to the temp folder
};

class DataDirTest : public StorageTest, public ::testing::WithParamInterface<DirCase> {
protected:
    void TearDown() override {
        // The override is process-wide and names a folder about to be deleted, so it is dropped
        // before the base class cleans up.
        host::data_dir::SetOverride(std::nullopt);
        // This version hides the base one, so it has to be called by hand or armed faults would
        // remain.
        StorageTest::TearDown();
    }
};

TEST_P(DataDirTest, ResolvesInOrderAndCreatesTheFolder) {
    const DirCase& c = GetParam();
    const fs::path root = dir.path();
    const std::string env = c.dataDirEnv ? (root / c.dataDirEnv).string() : "";
    std::string xdg;
    // "REL" stands for a path that is not joined to the temp folder; any other value becomes
    // absolute.
    if (c.xdg) xdg = std::string(c.xdg) == "REL" ? "relative/dir" : (root / c.xdg).string();
    ScopedEnv e1("JUICEBELT_DATA_DIR", c.dataDirEnv ? env.c_str() : nullptr);
    ScopedEnv e2("XDG_DATA_HOME", c.xdg ? xdg.c_str() : nullptr);
    // Set in every case, so the default location falls inside the temp folder and the real home is
    // not touched.
    ScopedEnv e3("HOME", (root / "home").c_str());
    host::data_dir::SetOverride(c.override_ ? std::optional<fs::path>(root / "flag") : std::nullopt);
    const fs::path got = host::data_dir::Path();
    EXPECT_EQ(got, root / c.expected);
    // Nothing in the test created this folder, so Path() must have done it, including parents such
    // as home/.local/share.
    EXPECT_TRUE(fs::is_directory(got));
}

// The rows take sources away from the top: override, then JUICEBELT_DATA_DIR, then XDG_DATA_HOME,
// then HOME. The first two are used as given, while the last two get juicebelt appended, so "xdg"
// resolves to xdg/juicebelt.
INSTANTIATE_TEST_SUITE_P(
    Order, DataDirTest,
    ::testing::Values(DirCase{"OverrideFirst", true, "env", "xdg", "flag"},
                      DirCase{"EnvironmentVariable", false, "env", "xdg", "env"},
                      DirCase{"XdgDataHome", false, nullptr, "xdg", "xdg/juicebelt"},
                      DirCase{"RelativeXdgIgnored", false, nullptr, "REL", "home/.local/share/juicebelt"},
                      DirCase{"HomeDefault", false, nullptr, nullptr, "home/.local/share/juicebelt"}),
    [](const ::testing::TestParamInfo<DirCase>& info) { return std::string(info.param.name); });

TEST_F(StorageTest, FirstUseOfTheDataDirRemovesLeftoverTemporaries) {
    const fs::path data = dir.path() / "data";
    fs::create_directory(data);
    host::WriteFileAtomic(data / ".settings.json.tmp-a1B2c3", "left by a killed writer");
    // A leading dot alone must not mark a file for removal; the .tmp- part of the name is needed
    // too.
    host::WriteFileAtomic(data / ".hidden", "kept");
    host::WriteFileAtomic(data / "PlayerInfo.xml", "kept");
    // Set once the files are in place, because the cleanup runs at the first Path() call for this
    // folder.
    host::data_dir::SetOverride(data);
    EXPECT_EQ(host::data_dir::Path(), data);
    EXPECT_FALSE(fs::exists(data / ".settings.json.tmp-a1B2c3"));
    EXPECT_TRUE(fs::exists(data / ".hidden"));
    EXPECT_TRUE(fs::exists(data / "PlayerInfo.xml"));
    // Only on first use: later temporaries belong to running writers.
    host::WriteFileAtomic(data / ".x.tmp-zzzzzz", "");
    // Called for its side effect: a second call must not clean again.
    host::data_dir::Path();
    EXPECT_TRUE(fs::exists(data / ".x.tmp-zzzzzz"));
    // This fixture's TearDown only resets faults, so the override has to be cleared here.
    host::data_dir::SetOverride(std::nullopt);
}

TEST_F(StorageTest, DataDirThatCannotBeCreatedRaises) {
    host::WriteFileAtomic(dir.path() / "file", "x");
    // A regular file stands where a parent folder is needed, so creation can't succeed. The error
    // comes from Path(), not from setting the override.
    host::data_dir::SetOverride(dir.path() / "file" / "sub");
    EXPECT_THROW(host::data_dir::Path(), host::GameError);
    host::data_dir::SetOverride(std::nullopt);
}

}  // namespace
