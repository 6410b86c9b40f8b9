// The crash report, provoked in a child process ($JUICEBELT_CRASH_TEST): the
// program dies of the signal with one console line naming the crash file in
// the data directory, the saves are byte for byte as before, and the next
// start writes the decoded backtrace - naming the function that crashed -
// into the log (the console and juicebelt.log) and removes the file.
// Skipped in sanitizer builds, where the handler is off.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/crash_report.h"
#include "host/testing/test_world.h"
#include "run_binary.h"

namespace {

using app_test::Quote;

struct CrashRun {
    int raw = 0;  // the wait status
    std::string output;
};

// The game headless in `data`, with $JUICEBELT_CRASH_TEST = `crash` when given.
CrashRun RunGame(const std::filesystem::path& data, const std::string& crash) {
    const std::string command = std::string("ulimit -c 0; exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
                                (crash.empty() ? "" : "JUICEBELT_CRASH_TEST=" + crash + " ") + "'" +
                                JB_JUICEBELT_BINARY + "' --headless --mute --frames 5 --data-dir " + Quote(data) +
                                " 2>&1";
    CrashRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    run.raw = pclose(pipe);
    return run;
}

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct CrashCase {
    const char* name;
    const char* how;  // $JUICEBELT_CRASH_TEST
    int signal;
    const char* cause;  // in the decoded report, "" for none
};

class CrashReportTest : public ::testing::TestWithParam<CrashCase> {
protected:
    void SetUp() override {
        if (!app::crash::Available()) GTEST_SKIP() << "the crash handler is off in sanitizer builds";
    }
    host::testing::TempDir tmp;
};

TEST_P(CrashReportTest, ACrashLeavesOneLineAndTheSavesAndTheNextStartLogsTheDecodedTrace) {
    const CrashCase& c = GetParam();
    const std::filesystem::path data = tmp.path() / "data";
    // A first run makes the saves.
    const CrashRun first = RunGame(data, "");
    ASSERT_TRUE(WIFEXITED(first.raw) && WEXITSTATUS(first.raw) == 0) << first.output;
    const std::string player = Slurp(data / "PlayerInfo.xml"), goods = Slurp(data / "GoodsInfo.xml");
    ASSERT_FALSE(player.empty());
    ASSERT_FALSE(goods.empty());

    const CrashRun crashed = RunGame(data, c.how);
    ASSERT_TRUE(WIFSIGNALED(crashed.raw)) << crashed.output;
    EXPECT_EQ(WTERMSIG(crashed.raw), c.signal) << "the default action of the signal, raised again";
    const std::filesystem::path file = data / app::crash::kCrashFile;
    const std::string line = std::string("juicebelt crashed (") + (c.signal == SIGSEGV ? "SIGSEGV" : "SIGABRT") +
                             "); crash report written to \"" + file.string() + "\"\n";
    const std::size_t at = crashed.output.find(line);
    EXPECT_NE(at, std::string::npos) << crashed.output;
    EXPECT_EQ(crashed.output.find("juicebelt crashed", at + 1), std::string::npos) << "one line";
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string raw = Slurp(file);
    EXPECT_NE(raw.find("reason " + std::to_string(c.signal) + " "), std::string::npos) << raw;
    EXPECT_NE(raw.find(" program+0x"), std::string::npos) << "offsets in the program: " << raw;
    EXPECT_EQ(Slurp(data / "PlayerInfo.xml"), player);
    EXPECT_EQ(Slurp(data / "GoodsInfo.xml"), goods);

    const CrashRun next = RunGame(data, "");
    ASSERT_TRUE(WIFEXITED(next.raw)) << next.output;
    EXPECT_NE(next.output.find("the last run crashed ("), std::string::npos) << next.output;
    EXPECT_NE(next.output.find("app::crash::CrashIfAsked()"), std::string::npos)
        << "names the function: " << next.output;
    EXPECT_NE(next.output.find("main + 0x"), std::string::npos) << next.output;
    if (*c.cause != '\0') {
        EXPECT_NE(next.output.find(c.cause), std::string::npos) << next.output;
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "removed once logged";
    const std::string logged = Slurp(data / "juicebelt.log");
    EXPECT_NE(logged.find("the last run crashed ("), std::string::npos) << "in the log file: " << logged;
    EXPECT_NE(logged.find("app::crash::CrashIfAsked()"), std::string::npos) << logged;
    EXPECT_EQ(Slurp(data / "PlayerInfo.xml"), player);

    const CrashRun quiet = RunGame(data, "");
    EXPECT_EQ(quiet.output.find("the last run crashed"), std::string::npos) << "reported once";
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashReportTest,
                         ::testing::Values(CrashCase{"Segv", "segv", SIGSEGV, ""},
                                           CrashCase{"Abort", "abort", SIGABRT, ""},
                                           CrashCase{"UncaughtException", "throw", SIGABRT,
                                                     "uncaught exception: a test's uncaught exception"}),
                         [](const ::testing::TestParamInfo<CrashCase>& i) { return std::string(i.param.name); });

// A dump from a program file that has changed since is not decoded against
// the new one: offsets only, said so.
TEST(CrashDecode, ADumpOfAnotherProgramFileKeepsItsOffsets) {
    const std::string out = app::crash::Decode(
        "juicebelt crash report\nversion 0.9\nprogram 1 2 3\nreason 11 SIGSEGV\n"
        "frame 0x55d0c0001234 program+0x1234\nframe 0x7f0000001000\nend\n");
    EXPECT_NE(out.find("(11 SIGSEGV, juicebelt 0.9)"), std::string::npos) << out;
    EXPECT_NE(out.find("the program has changed since"), std::string::npos) << out;
    EXPECT_NE(out.find("#0 program+0x1234"), std::string::npos) << out;
    EXPECT_NE(out.find("#1 0x7f0000001000 (outside the program)"), std::string::npos) << out;
}

}  // namespace
