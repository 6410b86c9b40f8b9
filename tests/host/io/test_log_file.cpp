// The rotating log file: every line with its level and markup as written,
// rotation by size keeping five files, no allocation per line, a folder that
// cannot take the file; and the data directory telling who opens it.
#include "host/io/log_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/io/storage.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

namespace {

namespace fs = std::filesystem;

// Returns the whole file, or an empty string when it cannot be opened.
std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Registers a sink for the length of a scope, so that a test which ends early still takes it off
// the log. The sink is not owned and must outlive this object; declaring it first ensures that.
struct Installed {
    host::LogSink* sink;
    explicit Installed(host::LogSink* s) : sink(s) { host::log::AddSink(s); }
    ~Installed() { host::log::RemoveSink(sink); }
};

TEST(FileLog, KeepsEveryLineWithItsLevelAndMarkupAsWritten) {
    host::testing::TempDir dir;
    host::FileLogSink file;
    ASSERT_TRUE(file.Open(dir.path()));
    {
        Installed on(&file);
        host::log::Info("长按");
        host::log::Error("<color=#FF0000>未达标失败</color>");
    }
    // Lines may still sit in a buffer while the sink is open, so they are pushed out before the
    // file is read.
    file.Flush();
    const std::string text = Read(dir.path() / "juicebelt.log");
    // The match starts at the Z before the level and runs to the newline; what precedes the Z is
    // left unchecked, but nothing may be added after the text.
    EXPECT_NE(text.find("Z [info] 长按\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Z [error] <color=#FF0000>未达标失败</color>\n"), std::string::npos) << text;

    // A later run appends.
    host::FileLogSink again;
    // The first sink is still open on the same file; opening another must not cut off what it
    // wrote.
    ASSERT_TRUE(again.Open(dir.path()));
    again.Write({host::LogLevel::Warning, "second run", ""});
    again.Close();
    EXPECT_NE(Read(dir.path() / "juicebelt.log").find("长按"), std::string::npos);
}

TEST(FileLog, RotatesBySizeAndKeepsTheLastFiveFiles) {
    host::testing::TempDir dir;
    // With a 200 byte limit the 60 lines need more than five files: text, level and newline alone
    // come to 1670 bytes, against 1400 for five files of 280.
    host::FileLogSink file(200);
    ASSERT_TRUE(file.Open(dir.path()));
    for (int i = 0; i < 60; ++i) file.Write({host::LogLevel::Info, "line " + std::to_string(i) + " of the run", ""});
    file.Close();
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        files += e.path().filename().string().rfind("juicebelt.log", 0) == 0;
    // The current file counts as one of the five, so the numbered ones run from .1 to .4.
    EXPECT_EQ(files, host::FileLogSink::kKeep);
    EXPECT_FALSE(fs::exists(dir.path() / "juicebelt.log.5"));
    for (int n = 1; n < host::FileLogSink::kKeep; ++n) {
        // The 80 bytes of slack leave room for a line that runs past the limit.
        EXPECT_LE(fs::file_size(dir.path() / ("juicebelt.log." + std::to_string(n))), 200u + 80u);
    }
    // The newest lines are in the current file, the oldest are gone.
    EXPECT_NE(Read(dir.path() / "juicebelt.log").find("line 59 "), std::string::npos);
    std::string all;
    for (int n = 1; n < host::FileLogSink::kKeep; ++n) all += Read(dir.path() / ("juicebelt.log." + std::to_string(n)));
    EXPECT_EQ(all.find("line 0 "), std::string::npos);
}

TEST(FileLog, AFullFileFromAnEarlierRunIsRotatedAtOpen) {
    host::testing::TempDir dir;
    // 301 bytes with the newline, already over the limit of 200 before this run writes anything.
    dir.Write("juicebelt.log", std::string(300, 'x') + "\n");
    host::FileLogSink file(200);
    ASSERT_TRUE(file.Open(dir.path()));
    file.Close();
    EXPECT_TRUE(fs::exists(dir.path() / "juicebelt.log.1"));
    // The current name is taken again at once by a new, empty file.
    EXPECT_EQ(fs::file_size(dir.path() / "juicebelt.log"), 0u);
}

TEST(FileLog, WritingALineAllocatesNothing) {
    host::testing::TempDir dir;
    host::FileLogSink file;
    ASSERT_TRUE(file.Open(dir.path()));
    Installed on(&file);
    // Longer than the lines counted below, so a buffer that grew to hold it has room for them.
    host::log::Info("warm up the line buffer with a long enough text");
    host::testing::AllocationCounter count;
    for (int i = 0; i < 100; ++i) host::log::Info("press");
    EXPECT_EQ(count.Allocations(), 0u);
}

TEST(FileLog, AFolderThatCannotTakeTheFileIsAWarningAndNoFile) {
    host::testing::TempDir dir;
    // Writing a file beneath this name turns the name into a folder, which cannot be opened as a
    // log even by a user with full permissions.
    dir.Write("juicebelt.log/blocker", "a folder where the file should be");
    host::FileLogSink file;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(file.Open(dir.path()));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[warning] the log file"), std::string::npos) << err;
    EXPECT_FALSE(file.IsOpen());
    file.Write({host::LogLevel::Error, "nowhere to go", ""});  // no crash, no retry
}

TEST(FileLog, TheDataDirectoryTellsItsObserverEachTimeItIsTaken) {
    host::testing::TempDir a, b;
    std::vector<fs::path> taken;
    host::data_dir::SetTakenObserver([&](const fs::path& dir) { taken.push_back(dir); });
    host::data_dir::SetOverride(a.path());
    host::data_dir::Path();
    host::data_dir::Path();  // held already: no second call
    // A new override counts as a new taking, so the next Path() reports b.
    host::data_dir::SetOverride(b.path());
    host::data_dir::Path();
    // The observer refers to the local list, so it is removed before that list goes away.
    host::data_dir::SetTakenObserver(nullptr);
    host::data_dir::SetOverride(std::nullopt);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0], a.path());
    EXPECT_EQ(taken[1], b.path());
}

}  // namespace
