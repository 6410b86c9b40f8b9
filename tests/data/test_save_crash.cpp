// Crash safety of the save file: a child process updates the save in a loop
// and is killed at random moments; every read afterwards must give a whole
// document, the one of the old or of a newer value, never a torn or empty
// file. Rounds: 200, or $JUICEBELT_KILL_TEST_ROUNDS.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "data/file_operate.h"
#include "data_fixture.h"
#include "host/log.h"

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

class SaveCrashTest : public data_test::DataFixture {
protected:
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
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << "fork failed";
        if (child == 0) {
            DropSink drop;
            host::log::ClearSinks();
            host::log::AddSink(&drop);
            try {
                long gold = ReadGold();
                for (;;) FileOperate::XmlUpdate(PlayerFile(), "PlayerInfo", "1", "PlayerGold", std::to_string(++gold));
            } catch (...) {
                ::_exit(3);
            }
        }
        ::usleep(static_cast<useconds_t>(delay(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself (status " << status << ") in round " << round;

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

}  // namespace
