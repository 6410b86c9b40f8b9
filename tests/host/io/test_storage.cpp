// Crash-safe writer, whole-file reader and data directory resolution.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <ostream>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/core/error.h"
#include "host/io/storage.h"
#include "host/testing/test_world.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder under the system temp dir, removed afterwards.
using TempFolder = host::testing::TempDir;

// Names in the folder other than the given file: leftovers of a write.
int Leftovers(const fs::path& folder, const std::string& keep) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename() != keep) ++n;
    }
    return n;
}

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
}

class StorageTest : public ::testing::Test {
protected:
    void TearDown() override { host::storage_faults::Reset(); }
    TempFolder dir;
};

TEST_F(StorageTest, WritesANewFileWithDefaultModeAndNoLeftovers) {
    const fs::path file = dir.path() / "save.xml";
    host::WriteFileAtomic(file, "hello\n");
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>("hello\n"));
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(ModeOf(file), static_cast<mode_t>(0644 & ~mask));
    EXPECT_EQ(Leftovers(dir.path(), "save.xml"), 0);
}

TEST_F(StorageTest, ReplacingKeepsTheOldModeAndHandlesEmptyAndBinaryContent) {
    const fs::path file = dir.path() / "save.xml";
    host::WriteFileAtomic(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    const std::string binary("a\0b\xff", 4);
    host::WriteFileAtomic(file, binary);
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>(binary));
    EXPECT_EQ(ModeOf(file), static_cast<mode_t>(0600));
    host::WriteFileAtomic(file, "");
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>(""));
}

struct FaultCase {
    const char* name;
    // Tests are named by `name`; printing it keeps CTest's names stable.
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
    host::storage_faults::Step step;
    const char* cause;  // part of the message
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
    host::storage_faults::FailAt(c.step, 1);
    try {
        host::WriteFileAtomic(file, "new content");
        FAIL() << "no error raised";
    } catch (const host::GameError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find(file.string()), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.cause), std::string::npos) << msg;
    }
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>(c.newContentInPlace ? "new content" : "old content"));
    EXPECT_EQ(Leftovers(dir.path(), "PlayerInfo.xml"), 0);
    // The fault fired once and disarmed.
    host::WriteFileAtomic(file, "later");
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>("later"));
}

using Step = host::storage_faults::Step;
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
    host::storage_faults::FailAt(Step::Rename, 3);
    host::WriteFileAtomic(file, "1");
    host::WriteFileAtomic(file, "2");
    EXPECT_THROW(host::WriteFileAtomic(file, "3"), host::GameError);
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>("2"));
    host::storage_faults::FailAt(Step::Write, 1);
    host::storage_faults::FailAt(Step::Write, 0);  // disarmed again
    host::WriteFileAtomic(file, "4");
    EXPECT_EQ(host::ReadFile(file), std::optional<std::string>("4"));
}

TEST_F(StorageTest, RealFailuresRaiseWithTheSystemCause) {
    EXPECT_THROW(
        {
            try {
                host::WriteFileAtomic(dir.path() / "missing" / "f", "x");
            } catch (const host::GameError& e) {
                EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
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
    EXPECT_EQ(host::ReadFile(dir.path()), std::nullopt);
}

TEST_F(StorageTest, WriterSyncsTheDataBeforeTheRenameAndTheFolderAfter) {
    host::storage_faults::StartRecording();
    host::WriteFileAtomic(dir.path() / "save.xml", "content");
    EXPECT_EQ(host::storage_faults::Recorded(),
              (std::vector<Step>{Step::Open, Step::Write, Step::Fsync, Step::Rename, Step::FsyncDir}));
}

// Runs `body` in a child process and waits at most `seconds` for it; true when
// the child exited with 0 in time. A child still running is killed, so a
// blocking call fails the test instead of hanging it.
bool ChildSucceedsWithin(double seconds, const std::function<bool()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
        // Bounds the damage of a reader that does not stop (4 GiB of address space).
        const rlimit as{rlim_t{4} << 30, rlim_t{4} << 30};
        ::setrlimit(RLIMIT_AS, &as);
#endif
        ::_exit(body() ? 0 : 1);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct NotRegular {
    const char* name;
    friend void PrintTo(const NotRegular& c, std::ostream* os) { *os << c.name; }
    // Makes the thing to read under `folder`; returns its path.
    std::function<fs::path(const fs::path& folder)> make;
};

class ReadNotRegularTest : public StorageTest, public ::testing::WithParamInterface<NotRegular> {};

// A FIFO would block the reader for ever, a device such as /dev/zero would
// fill memory: both are refused at once, also behind a symlink.
TEST_P(ReadNotRegularTest, IsRefusedWithoutBlocking) {
    const fs::path target = GetParam().make(dir.path());
    const bool refused = ChildSucceedsWithin(10, [&] {
        std::string why;
        return !host::ReadFile(target, host::read_limit::kSave, &why) && why == "not a regular file";
    });
    EXPECT_TRUE(refused) << target;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadNotRegularTest,
                         ::testing::Values(NotRegular{"Fifo",
                                                      [](const fs::path& d) {
                                                          EXPECT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
                                                          return d / "fifo";
                                                      }},
                                           NotRegular{"SymlinkToFifo",
                                                      [](const fs::path& d) {
                                                          EXPECT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
                                                          fs::create_symlink(d / "fifo", d / "save.xml");
                                                          return d / "save.xml";
                                                      }},
                                           NotRegular{"SymlinkToDevZero",
                                                      [](const fs::path& d) {
                                                          fs::create_symlink("/dev/zero", d / "save.xml");
                                                          return d / "save.xml";
                                                      }},
                                           NotRegular{"DevNull", [](const fs::path&) { return fs::path("/dev/null"); }},
                                           NotRegular{"Folder", [](const fs::path& d) { return d; }}),
                         [](const ::testing::TestParamInfo<NotRegular>& info) { return std::string(info.param.name); });

TEST_F(StorageTest, ReadFileReadsUpToTheLimitAndRefusesMoreWithTheCause) {
    const fs::path file = dir.path() / "f";
    host::WriteFileAtomic(file, std::string(1024, 'x'));
    EXPECT_EQ(host::ReadFile(file, 1024), std::optional<std::string>(std::string(1024, 'x')));
    std::string why;
    EXPECT_EQ(host::ReadFile(file, 1023, &why), std::nullopt);
    EXPECT_EQ(why, "larger than the limit of 1023 bytes");
    EXPECT_EQ(host::ReadFile(file, 512, &why), std::nullopt);
    EXPECT_EQ(why, "larger than the limit of 512 bytes");
    host::WriteFileAtomic(file, std::string(host::read_limit::kSave + 1, 'x'));
    EXPECT_EQ(host::ReadFile(file, host::read_limit::kSave, &why), std::nullopt);
    EXPECT_EQ(why, "larger than the limit of 2 MiB");
    EXPECT_EQ(host::ReadFile(dir.path() / "none", host::read_limit::kSave, &why), std::nullopt);
    EXPECT_EQ(why, "No such file or directory");
}

// Sets or unsets an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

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
        host::data_dir::SetOverride(std::nullopt);
        StorageTest::TearDown();
    }
};

TEST_P(DataDirTest, ResolvesInOrderAndCreatesTheFolder) {
    const DirCase& c = GetParam();
    const fs::path root = dir.path();
    const std::string env = c.dataDirEnv ? (root / c.dataDirEnv).string() : "";
    std::string xdg;
    if (c.xdg) xdg = std::string(c.xdg) == "REL" ? "relative/dir" : (root / c.xdg).string();
    ScopedEnv e1("JUICEBELT_DATA_DIR", c.dataDirEnv ? env.c_str() : nullptr);
    ScopedEnv e2("XDG_DATA_HOME", c.xdg ? xdg.c_str() : nullptr);
    ScopedEnv e3("HOME", (root / "home").c_str());
    host::data_dir::SetOverride(c.override_ ? std::optional<fs::path>(root / "flag") : std::nullopt);
    const fs::path got = host::data_dir::Path();
    EXPECT_EQ(got, root / c.expected);
    EXPECT_TRUE(fs::is_directory(got));
}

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
    host::WriteFileAtomic(data / ".hidden", "kept");
    host::WriteFileAtomic(data / "PlayerInfo.xml", "kept");
    host::data_dir::SetOverride(data);
    EXPECT_EQ(host::data_dir::Path(), data);
    EXPECT_FALSE(fs::exists(data / ".settings.json.tmp-a1B2c3"));
    EXPECT_TRUE(fs::exists(data / ".hidden"));
    EXPECT_TRUE(fs::exists(data / "PlayerInfo.xml"));
    // Only on first use: later temporaries belong to running writers.
    host::WriteFileAtomic(data / ".x.tmp-zzzzzz", "");
    host::data_dir::Path();
    EXPECT_TRUE(fs::exists(data / ".x.tmp-zzzzzz"));
    host::data_dir::SetOverride(std::nullopt);
}

// Takes the lock of a data directory as another running game would (flock
// locks belong to the open file description, so this conflicts with the
// lock the same process took through another descriptor).
class OtherGame {
public:
    explicit OtherGame(const fs::path& data) {
        fd_ = ::open((data / host::data_dir::kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ok_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherGame() { Quit(); }
    bool Holds() const { return ok_; }
    void Quit() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ok_ = false;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

class DataDirLockTest : public StorageTest {
protected:
    void SetUp() override { fs::create_directory(data); }
    void TearDown() override {
        host::data_dir::SetOverride(std::nullopt);
        StorageTest::TearDown();
    }
    fs::path data = dir.path() / "data";
};

TEST_F(DataDirLockTest, ADataDirInUseByAnotherGameIsRefusedUntilItQuits) {
    OtherGame other(data);
    ASSERT_TRUE(other.Holds());
    host::data_dir::SetOverride(data);
    try {
        host::data_dir::Path();
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("The data directory \"" + data.string() +
                                             "\" is in use by another running game"),
                  std::string::npos)
            << e.what();
    }
    other.Quit();
    EXPECT_EQ(host::data_dir::Path(), data);
}

TEST_F(DataDirLockTest, TheFirstUseHoldsTheLockUntilTheDirectoryChanges) {
    host::data_dir::SetOverride(data);
    host::data_dir::Path();
    EXPECT_FALSE(OtherGame(data).Holds());
    host::data_dir::Path();  // later uses keep the one lock
    EXPECT_FALSE(OtherGame(data).Holds());
    host::data_dir::SetOverride(dir.path() / "elsewhere");
    EXPECT_TRUE(OtherGame(data).Holds());
    EXPECT_TRUE(fs::exists(data / host::data_dir::kLockFileName)) << "the lock file stays";
}

// One process, one lock: a second spelling of the same directory (through
// a symlink here) finds it held by this process, not by another game.
TEST_F(DataDirLockTest, TwoSpellingsOfOneDirectoryShareTheLock) {
    fs::create_directory_symlink(data, dir.path() / "link");
    {
        ScopedEnv env("JUICEBELT_DATA_DIR", data.c_str());
        host::data_dir::Path();
    }
    ScopedEnv env("JUICEBELT_DATA_DIR", (dir.path() / "link").c_str());
    EXPECT_NO_THROW(host::data_dir::Path());
    EXPECT_FALSE(OtherGame(data).Holds());
}

// A second copy of the game, a process of its own, is refused while the
// first runs, and the message names the first.
TEST_F(DataDirLockTest, ASecondGameProcessOnTheSameDirectoryIsRefused) {
    host::data_dir::SetOverride(data);
    host::data_dir::Path();
    const std::string expected = "is in use by another running game (process " + std::to_string(::getpid()) + ")";
    EXPECT_TRUE(ChildSucceedsWithin(10, [&] {
        host::data_dir::SetOverride(data);  // drops the copy of the lock the child inherited
        try {
            host::data_dir::Path();
        } catch (const host::GameError& e) {
            return std::string(e.what()).find(expected) != std::string::npos;
        }
        return false;
    }));
    // A game on another directory runs.
    EXPECT_TRUE(ChildSucceedsWithin(10, [&] {
        host::data_dir::SetOverride(dir.path() / "other");
        return host::data_dir::Path() == dir.path() / "other";
    }));
}

// A temporary name as WriteFileAtomic makes it for `pid`.
std::string TemporaryOf(const std::string& file, pid_t pid) {
    return "." + file + ".tmp-" + std::to_string(pid) + "-Ab3dE9";
}

// A pid of a process that has ended.
pid_t EndedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(DataDirLockTest, SweepKeepsTheTemporariesOfWritersThatStillRun) {
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::pause();
        ::_exit(0);
    }
    const pid_t gone = EndedPid();
    const std::string running = TemporaryOf("PlayerInfo.xml", writer);
    const std::string leftover = TemporaryOf("PlayerInfo.xml", gone);
    host::WriteFileAtomic(data / running, "in flight");
    host::WriteFileAtomic(data / leftover, "left by a killed writer");
    host::data_dir::SetOverride(data);
    host::data_dir::Path();
    EXPECT_TRUE(fs::exists(data / running));
    EXPECT_FALSE(fs::exists(data / leftover));

    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    host::data_dir::SetOverride(data);  // the next start
    host::data_dir::Path();
    EXPECT_FALSE(fs::exists(data / running));
}

// A refused start touches nothing in the directory: the temporaries there
// may be the running game's.
TEST_F(DataDirLockTest, ARefusedStartSweepsNothing) {
    host::WriteFileAtomic(data / ".settings.json.tmp-a1B2c3", "in flight");
    OtherGame other(data);
    host::data_dir::SetOverride(data);
    EXPECT_THROW(host::data_dir::Path(), host::GameError);
    EXPECT_TRUE(fs::exists(data / ".settings.json.tmp-a1B2c3"));
}

TEST_F(StorageTest, DataDirThatCannotBeCreatedRaises) {
    host::WriteFileAtomic(dir.path() / "file", "x");
    host::data_dir::SetOverride(dir.path() / "file" / "sub");
    EXPECT_THROW(host::data_dir::Path(), host::GameError);
    host::data_dir::SetOverride(std::nullopt);
}

TEST_F(StorageTest, MovingAFileAsideKeepsItUnderABrokenNameWithTheUtcTime) {
    const fs::path file = dir.path() / "PlayerInfo.xml";
    dir.Write("PlayerInfo.xml", "not a save");
    const std::optional<fs::path> aside = host::MoveFileAside(file);
    ASSERT_TRUE(aside.has_value());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(aside->parent_path(), dir.path());
    const std::string name = aside->filename().string();
    ASSERT_EQ(name.rfind("PlayerInfo.xml.broken-", 0), 0u) << name;
    const std::string stamp = name.substr(std::string("PlayerInfo.xml.broken-").size());
    ASSERT_EQ(stamp.size(), 16u) << stamp;  // 20240131T235959Z
    EXPECT_EQ(stamp[8], 'T');
    EXPECT_EQ(stamp.back(), 'Z');
    EXPECT_EQ(host::ReadFile(*aside).value_or(""), "not a save");
}

TEST_F(StorageTest, AFileMovedAsideTwiceInOneSecondGetsACounter) {
    const fs::path file = dir.path() / "GoodsInfo.xml";
    dir.Write("GoodsInfo.xml", "first");
    const std::optional<fs::path> first = host::MoveFileAside(file);
    dir.Write("GoodsInfo.xml", "second");
    const std::optional<fs::path> second = host::MoveFileAside(file);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The second name is the first (or a later second's) with a counter; both files are kept.
    EXPECT_EQ(host::ReadFile(*first).value_or(""), "first");
    EXPECT_EQ(host::ReadFile(*second).value_or(""), "second");
}

TEST_F(StorageTest, MovingAsideAFileThatIsNotThereMovesNothing) {
    EXPECT_FALSE(host::MoveFileAside(dir.path() / "missing.xml").has_value());
    EXPECT_EQ(Leftovers(dir.path(), ""), 0);
}

TEST_F(StorageTest, AFileThatCannotBeMovedAsideRaisesNamingIt) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    const fs::path folder = dir.path() / "locked";
    fs::create_directories(folder);
    dir.Write("locked/PlayerInfo.xml", "x");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    try {
        host::MoveFileAside(folder / "PlayerInfo.xml");
        ADD_FAILURE() << "no error";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("PlayerInfo.xml"), std::string::npos) << e.what();
    }
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(folder / "PlayerInfo.xml"));
}

}  // namespace

namespace {

// Outputs: written in place over devices and pipes (a rename would replace
// the device node), atomically otherwise; a write that fails midway raises
// naming the file instead of passing for a success.
TEST_F(StorageTest, AnOutputOverAPipeIsWrittenInPlaceAndAFailedWriteRaises) {
    const fs::path fifo = dir.path() / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] {
        std::ifstream in(fifo);
        got.assign(std::istreambuf_iterator<char>(in), {});
    });
    host::WriteOutputFile(fifo, "level,result\n1,won\n");
    reader.join();
    EXPECT_EQ(got, "level,result\n1,won\n");
    EXPECT_TRUE(fs::is_fifo(fifo)) << "the pipe itself stays";

    const fs::path csv = dir.path() / "report.csv";
    host::WriteOutputFile(csv, "a\n");
    EXPECT_EQ(host::ReadFile(csv), std::optional<std::string>("a\n"));
    for (const Step step : {Step::Open, Step::Write}) {
        host::storage_faults::FailAt(step, 1);
        try {
            host::WriteFileInPlace(csv, "b\n");
            ADD_FAILURE() << "no error";
        } catch (const host::GameError& e) {
            EXPECT_NE(std::string(e.what()).find("report.csv"), std::string::npos) << e.what();
        }
    }
    if (fs::is_character_file("/dev/full")) {
        EXPECT_THROW(host::WriteOutputFile("/dev/full", "x"), host::GameError);
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
}

}  // namespace
