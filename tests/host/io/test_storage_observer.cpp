// The storage write observer: told after every write that replaced a file
// and every file moved aside, never after a write that failed before its
// rename; an observer that raises is contained.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/error.h"
#include "host/core/log.h"
#include "host/io/storage.h"
#include "host/testing/test_world.h"

namespace {

// Drives the storage functions in a temporary folder and checks what the write observer was told.
// The fixture installs a lambda that appends each reported filename to a list, and the tests
// compare that list, order and repeats included, with what they wrote or moved. The observer and
// the armed faults live outside the fixture, so they must be cleared before the next test.
class StorageObserverTest : public ::testing::Test {
protected:
    StorageObserverTest() {
        host::SetWriteObserver([this](const std::filesystem::path& p) { seen.push_back(p.filename().string()); });
    }
    // The lambda holds `this`, and members are destroyed after this body, so it is uninstalled
    // while `seen` still exists.
    ~StorageObserverTest() override {
        host::SetWriteObserver({});
        host::storage_faults::Reset();
    }
    host::testing::TempDir tmp;
    std::vector<std::string> seen;
};

TEST_F(StorageObserverTest, EveryFinishedWriteIsToldWithItsPath) {
    host::WriteFileAtomic(tmp.path() / "a.txt", "one");
    host::WriteFileAtomic(tmp.path() / "a.txt", "two");
    host::WriteFileAtomic(tmp.path() / "b.txt", "three");
    // Repeats are not merged: two writes to a.txt give two entries.
    EXPECT_EQ(seen, (std::vector<std::string>{"a.txt", "a.txt", "b.txt"}));
}

TEST_F(StorageObserverTest, AWriteThatFailsBeforeItsRenameIsNotTold) {
    for (host::storage_faults::Step step : {host::storage_faults::Step::Open, host::storage_faults::Step::Write,
                                            host::storage_faults::Step::Fsync, host::storage_faults::Step::Rename}) {
        // A count of 1 fails the next call of that step and is then used up, so each round arms
        // its own.
        host::storage_faults::FailAt(step, 1);
        EXPECT_THROW(host::WriteFileAtomic(tmp.path() / "a.txt", "x"), host::GameError);
    }
    EXPECT_TRUE(seen.empty());
}

TEST_F(StorageObserverTest, AFolderFsyncFailureAfterTheRenameIsToldAndStillRaises) {
    host::storage_faults::FailAt(host::storage_faults::Step::FsyncDir, 1);
    EXPECT_THROW(host::WriteFileAtomic(tmp.path() / "a.txt", "x"), host::GameError);
    EXPECT_EQ(seen, std::vector<std::string>{"a.txt"}) << "the new content is in place";
}

TEST_F(StorageObserverTest, AFileMovedAsideIsTold) {
    tmp.Write("bad.xml", "broken");
    ASSERT_TRUE(host::MoveFileAside(tmp.path() / "bad.xml"));
    // The name told is the original one, not the one the file was moved to.
    EXPECT_EQ(seen, std::vector<std::string>{"bad.xml"});
    EXPECT_FALSE(host::MoveFileAside(tmp.path() / "missing.xml"));
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(StorageObserverTest, AnObserverThatRaisesIsContainedWithOneErrorLine) {
    host::ScopedLogCapture log;
    // Replaces the fixture's recorder, so `seen` gets nothing in this test.
    host::SetWriteObserver([](const std::filesystem::path&) { throw std::runtime_error("store gone"); });
    EXPECT_NO_THROW(host::WriteFileAtomic(tmp.path() / "a.txt", "x"));
    EXPECT_EQ(host::ReadFile(tmp.path() / "a.txt"), std::string("x"));
    // Must be an ASSERT: the next line indexes element 0.
    ASSERT_EQ(log.sink.Texts(host::LogLevel::Error).size(), 1u);
    EXPECT_NE(log.sink.Texts(host::LogLevel::Error)[0].find("store gone"), std::string::npos);
}

TEST_F(StorageObserverTest, NoObserverMeansNothingIsTold) {
    host::SetWriteObserver({});
    host::WriteFileAtomic(tmp.path() / "a.txt", "x");
    EXPECT_TRUE(seen.empty());
}

}  // namespace
