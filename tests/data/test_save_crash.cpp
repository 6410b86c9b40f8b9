// Crash safety of the files the game writes: a child process writes in a
// loop and is killed at random moments; every read afterwards must give a
// whole file, the old one or a newer one, never a torn or empty file. Covered:
// updates of the save, the settings file, and the creation of a save from its
// template. Rounds: 200 each, or $JUICEBELT_KILL_TEST_ROUNDS.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "data/file_operate.h"
#include "data_fixture.h"
#include "host/core/log.h"
#include "host/io/prefs.h"

namespace {

using data::FileOperate;

class DropSink final : public host::LogSink {
public:
    void Write(const host::LogLine&) override {}
};

int Rounds() {
    const char* v = std::getenv("JUICEBELT_KILL_TEST_ROUNDS");
    const int n = v != nullptr ? std::atoi(v) : 0;
    return n > 0 ? n : 200;
}

// Range of the kill delays: a few times what a writer process needs from its
// start to the end of its first write, so kills land before, during and
// after writes whatever the machine's and the disk's speed.
long MaxDelayUs(const std::function<void()>& firstWrite) {
    long longest = 0;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            DropSink drop;
            host::log::ClearSinks();
            host::log::AddSink(&drop);
            try {
                firstWrite();
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
        longest = std::max<long>(longest, static_cast<long>(us.count()));
    }
    return std::max<long>(200, std::min<long>(50000, longest * 4));
}

// In a writer process, the write end of a pipe on which it says that one
// more write has ended (non-blocking: a full pipe never holds the writer up);
// -1 in the test's own process.
int g_wroteFd = -1;

void SayWrote() {
    if (g_wroteFd < 0) return;
    const char one = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_wroteFd, &one, 1);
}

// Waits until the writer has ended its first write (or died: end of file).
void AwaitFirstWrite(int readFd) {
    char one = 0;
    while (::read(readFd, &one, 1) < 0 && errno == EINTR) {
    }
}

// Forks a writer running `writeForever` (quiet, exits 3 on an error; it calls
// SayWrote after each write) and kills it after a random delay up to
// maxDelayUs, `rounds` times; `check` runs after each kill with the round
// number. In odd rounds the delay counts from the fork, so kills also land
// before and during the first write; in even rounds it counts from the end
// of the first write, so however slowly a loaded machine schedules the
// writer, half the kills land among later writes.
void KillWriters(int rounds, long maxDelayUs, const std::function<void()>& writeForever,
                 const std::function<void(int)>& check) {
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<long> delay(0, maxDelayUs);
    for (int round = 0; round < rounds; ++round) {
        int wrote[2];
        ASSERT_EQ(::pipe(wrote), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << "fork failed";
        if (child == 0) {
            ::close(wrote[0]);
            ::fcntl(wrote[1], F_SETFL, O_NONBLOCK);
            g_wroteFd = wrote[1];
            DropSink drop;
            host::log::ClearSinks();
            host::log::AddSink(&drop);
            try {
                writeForever();
            } catch (...) {
            }
            ::_exit(3);
        }
        ::close(wrote[1]);
        if (round % 2 == 0) AwaitFirstWrite(wrote[0]);
        ::close(wrote[0]);
        ::usleep(static_cast<useconds_t>(delay(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself (status " << status << ") in round " << round;
        check(round);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

class SaveCrashTest : public data_test::DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        host::data_dir::Path();  // this process runs the game: the writers share its lock
    }
    // The document as an update writes it with this gold value.
    std::string Expected(long gold) {
        return FileOperate::UpdatedXmlText(data_test::kPlayerTemplate, PlayerFile(), "PlayerInfo", "1", "PlayerGold",
                                           std::to_string(gold));
    }
    // Reads the save with the game's reader; fails the test on a torn file.
    long ReadGold() {
        FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
        const std::string gold = data::PlayerInfoDic::playerInfoDic.At("1").PlayerGold;
        return std::stol(gold);
    }
};

TEST_F(SaveCrashTest, KilledWritersNeverLeaveATornSave) {
    WriteTemplates();
    host::ScopedLogCapture quiet;
    FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
    FileOperate::XmlUpdate(PlayerFile(), "PlayerInfo", "1", "PlayerGold", "0");

    // One update's duration sets the range of the kill delays, so kills land
    // before, during and after writes whatever the disk's speed.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) FileOperate::XmlUpdate(PlayerFile(), "PlayerInfo", "1", "PlayerGold", "0");
    const auto perUpdate =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0) / 5;
    const long maxDelayUs = std::max<long>(200, std::min<long>(20000, static_cast<long>(perUpdate.count()) * 4));

    std::mt19937 rng(20240607);
    std::uniform_int_distribution<long> delay(0, maxDelayUs);
    long last = 0;
    int progressed = 0;
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        // The writer says when it is about to write, so the kill delay counts
        // from its first update and not from a fork a busy machine may be slow
        // to schedule; in even rounds it counts from the end of that update
        // (see KillWriters), so the progress asked below does not depend on
        // the machine's load.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << "fork failed";
        if (child == 0) {
            ::close(ready[0]);
            ::fcntl(ready[1], F_SETFL, O_NONBLOCK);
            g_wroteFd = ready[1];
            DropSink drop;
            host::log::ClearSinks();
            host::log::AddSink(&drop);
            try {
                long gold = ReadGold();
                const char go = 1;
                if (::write(ready[1], &go, 1) != 1) ::_exit(4);
                for (;;) {
                    FileOperate::XmlUpdate(PlayerFile(), "PlayerInfo", "1", "PlayerGold", std::to_string(++gold));
                    SayWrote();
                }
            } catch (...) {
                ::_exit(3);
            }
        }
        ::close(ready[1]);
        char go = 0;
        const bool started = ::read(ready[0], &go, 1) == 1;
        if (round % 2 == 0) AwaitFirstWrite(ready[0]);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delay(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself (status " << status << ") in round " << round;
        ASSERT_TRUE(started) << "the writer never got to its first update in round " << round;

        const std::string text = FileText(PlayerFile());
        long gold = -1;
        ASSERT_NO_THROW(gold = ReadGold()) << "round " << round << ", file:\n" << text;
        ASSERT_EQ(text, Expected(gold)) << "round " << round;
        ASSERT_GE(gold, last) << "a save went back in round " << round;
        progressed += gold > last;
        last = gold;
    }
    RecordProperty("rounds", rounds);
    RecordProperty("rounds_with_progress", progressed);
    int leftovers = 0;  // temporaries of killed writers (never read by the game)
    for (const auto& e : std::filesystem::directory_iterator(dataDir_)) {
        leftovers += e.path().filename().string().rfind(".PlayerInfo.xml.tmp-", 0) == 0;
    }
    RecordProperty("leftover_temporaries", leftovers);
    // The next start sweeps them.
    host::data_dir::SetOverride(dataDir_);
    host::data_dir::Path();
    for (const auto& e : std::filesystem::directory_iterator(dataDir_)) {
        EXPECT_EQ(e.path().filename().string().rfind(".PlayerInfo.xml.tmp-", 0), std::string::npos) << e.path();
    }
    EXPECT_EQ(Expected(last), FileText(PlayerFile()));
    // Most kills should have landed while updates were being made.
    EXPECT_GT(progressed, rounds / 4) << "writers rarely got to write; the test lost its teeth";
}

// The settings file: killed writers never tear it, never lose the members
// the store does not read, and the store reads it without an error line.
TEST_F(SaveCrashTest, KilledWritersNeverLeaveATornSettingsFile) {
    const std::string settings = DataPath() + "/settings.json";
    const nlohmann::json kept = {{"Volume", 0.5}, {"Name", "juice"}};
    nlohmann::json start = kept;
    start["Counter"] = 0;
    host::WriteFileAtomic(settings, start.dump());
    host::ScopedLogCapture cap;
    const auto writer = [] {
        host::prefs::Reload();
        int n = host::prefs::GetInt("Counter", -1);
        for (;;) {
            host::prefs::SetInt("Counter", ++n);
            SayWrote();
        }
    };
    const long maxDelayUs = MaxDelayUs([] {
        host::prefs::Reload();
        host::prefs::SetInt("Counter", host::prefs::GetInt("Counter", -1));
    });

    int last = 0;
    int progressed = 0;
    const int rounds = Rounds();
    KillWriters(rounds, maxDelayUs, writer, [&](int round) {
        const std::string text = FileText(settings);
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        ASSERT_TRUE(doc.is_object()) << "round " << round << ", file:\n" << text;
        for (const auto& [key, value] : kept.items()) ASSERT_EQ(doc.value(key, nlohmann::json()), value) << text;
        host::prefs::Reload();
        const int counter = host::prefs::GetInt("Counter", -1);
        ASSERT_EQ(nlohmann::json(counter), doc["Counter"]) << text;
        ASSERT_GE(counter, last) << "the settings went back in round " << round;
        progressed += counter > last;
        last = counter;
    });
    for (const std::string& line : cap.sink.Texts(host::LogLevel::Error)) {
        EXPECT_EQ(line.find("cannot be read"), std::string::npos) << line;
    }
    EXPECT_TRUE(cap.sink.Texts(host::LogLevel::Warning).empty()) << "a settings file was moved aside";
    EXPECT_GT(progressed, rounds / 4) << "writers rarely got to write; the test lost its teeth";
}

// Creation from the template, killed at any moment (a first run cut short,
// again and again): the save is either not there yet or whole, and the next
// read always succeeds.
TEST_F(SaveCrashTest, KilledCreationNeverLeavesATornSave) {
    WriteTemplates();
    host::ScopedLogCapture quiet;
    const std::string whole = std::string(data_test::kPlayerTemplate) + "\n";
    const auto createAgain = [this] {
        ::unlink(PlayerFile().c_str());
        FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
    };
    const long maxDelayUs = MaxDelayUs(createAgain);
    ::unlink(PlayerFile().c_str());

    int wholeRounds = 0;
    const int rounds = Rounds();
    KillWriters(
        rounds, maxDelayUs,
        [&] {
            for (;;) {
                createAgain();
                SayWrote();
            }
        },
        [&](int round) {
            const std::optional<std::string> text = host::ReadFile(PlayerFile());
            if (text) {
                ASSERT_EQ(*text, whole) << "round " << round;
                ++wholeRounds;
            }
            ASSERT_NO_THROW(FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo")) << "round " << round;
            ASSERT_EQ(data::PlayerInfoDic::playerInfoDic.At("1").PlayerGold, "100");
            ASSERT_EQ(FileText(PlayerFile()), whole);
        });
    RecordProperty("rounds_with_a_whole_save", wholeRounds);
    EXPECT_GT(wholeRounds, 0);
}

}  // namespace
