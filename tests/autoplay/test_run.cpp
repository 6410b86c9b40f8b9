// Headless autoplay runs of the shipped levels: every level won, the same
// seed giving the same run (hash), another seed another, a recorded run
// replayed in a fresh data directory giving the recorded hash. One full run
// takes about 1.5 s in release; under the address sanitizer the runs cover
// the first levels only.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "autoplay/replay.h"
#include "autoplay/run.h"
#include "data/records.h"
#include "host/io/storage.h"
#include "host/testing/test_world.h"

#if defined(__SANITIZE_ADDRESS__)
#define JB_AUTOPLAY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test needs an #if of its own: a preprocessor that lacks __has_feature could not
// parse it in the same condition as the defined() check, even with that check false.
#define JB_AUTOPLAY_SANITIZED 1
#endif
#endif

namespace {

#ifdef JB_AUTOPLAY_SANITIZED
constexpr int kLevels = 6;  // the first levels: a full run is slow under the sanitizer
#else
constexpr int kLevels = 0;  // every shipped level
#endif
constexpr std::uint64_t kSeed = 7;

// Counts the levels straight from the asset table, so the expected number does not come from the
// run under test. An unreadable table gives 0, which the caller's lower bound of 24 turns into a
// failure.
int ShippedLevelCount() {
    const std::optional<std::string> table =
        host::ReadFile(std::filesystem::path(JB_AUTOPLAY_ASSETS) / "SceneInfo.json", host::read_limit::kTextAsset);
    if (!table) return 0;
    int n = 0;
    // Each occurrence of the quoted key counts as one level. The search resumes one character
    // after the last match began, so the same match is not found again; the quotes keep longer key
    // names from matching.
    for (std::size_t at = table->find("\"ScenesID\""); at != std::string::npos;
         at = table->find("\"ScenesID\"", at + 1)) {
        ++n;
    }
    return n;
}

autoplay::AutoplayOptions Options(std::uint64_t seed, int levels = kLevels) {
    autoplay::AutoplayOptions o;
    o.seed = seed;
    o.levels = levels;
    o.assets = JB_AUTOPLAY_ASSETS;
    return o;
}

// The first run, shared by the tests that compare with it.
const autoplay::AutoplayResult& FirstRun() {
    // A local static is initialised on the first call and kept, so the run happens once, in
    // whichever test asks first, and tests do not depend on their order.
    static const autoplay::AutoplayResult r = autoplay::RunAutoplay(Options(kSeed));
    return r;
}

TEST(AutoplayRun, WinsEveryShippedLevelAtTheFirstTry) {
    const autoplay::AutoplayResult& r = FirstRun();
    ASSERT_TRUE(r.ok) << r.error;
    // Without this floor an unreadable table would make the expected count 0 when all levels are
    // asked for, and an empty report would then match it.
    ASSERT_GE(ShippedLevelCount(), 24);
    const int expected = kLevels > 0 ? kLevels : ShippedLevelCount();
    ASSERT_EQ(static_cast<int>(r.report.rows.size()), expected) << r.report.Table();
    for (std::size_t i = 0; i < r.report.rows.size(); ++i) {
        const autoplay::LevelRow& row = r.report.rows[i];
        // Row 0 must be level 1, row 1 level 2 and so on, so a skipped or repeated level breaks
        // the sequence.
        EXPECT_EQ(row.level, static_cast<int>(i) + 1) << r.report.Table();
        EXPECT_TRUE(row.won) << "level " << row.level << " lost\n" << r.report.Table();
        EXPECT_GT(row.goldEarned, 0) << "level " << row.level;
    }
    EXPECT_EQ(r.errorLines, 0u);
    // The give-up (a run still on after Autoplay::kGiveUpSeconds) is a guard
    // only: a run that can no longer be won says so and is left by the HUD.
    EXPECT_EQ(r.giveUps, 0) << r.report.Table();
    EXPECT_EQ(r.deadEndsLeft, 0) << r.report.Table();
    // The casts match %llu whatever type std::uint64_t is on the platform. The temporary strings
    // behind c_str() live until the call has ended.
    std::printf("%s%llu frames, %.0f s of game time in %.2f s: %.0f simulated seconds per second; hash %s\n",
                r.report.Table().c_str(), static_cast<unsigned long long>(r.frames), r.gameSeconds, r.wallSeconds,
                r.Speed(), autoplay::HashText(r.hash).c_str());
}

TEST(AutoplayRun, BuysUpgradesWithItsWinnings) {
    const autoplay::AutoplayResult& r = FirstRun();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GE(r.report.UpgradesBought(), 1) << r.report.Table();
}

TEST(AutoplayRun, TheSameSeedGivesTheSameRunAndHash) {
    // A second full run in the same process, not the shared one, so state that leaks from one run
    // into the next would show up as a different hash.
    const autoplay::AutoplayResult again = autoplay::RunAutoplay(Options(kSeed));
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.hash, FirstRun().hash);
    EXPECT_EQ(again.frames, FirstRun().frames);
    EXPECT_EQ(again.report.Csv(), FirstRun().report.Csv());
}

TEST(AutoplayRun, AnotherSeedGivesAnotherHash) {
    const autoplay::AutoplayResult other = autoplay::RunAutoplay(Options(kSeed + 1));
    ASSERT_TRUE(other.ok) << other.error;
    EXPECT_EQ(other.report.Won(), static_cast<int>(other.report.rows.size())) << other.report.Table();
    EXPECT_NE(other.hash, FirstRun().hash);
}

TEST(AutoplayRun, AReplayInAFreshDataDirectoryGivesTheRecordedHash) {
    host::testing::TempDir dir;
    autoplay::AutoplayOptions rec = Options(11, 3);
    rec.record = dir.path() / "run.replay";
    const autoplay::AutoplayResult recorded = autoplay::RunAutoplay(rec);
    ASSERT_TRUE(recorded.ok) << recorded.error;
    // With no events recorded, the replay would have nothing to feed and the comparisons below
    // would prove little.
    ASSERT_GT(recorded.eventsSent, 0u);

    autoplay::AutoplayOptions play = Options(999, 3);  // the log's seed wins
    play.replay = rec.record;
    play.dataDir = dir.path() / "fresh";
    const autoplay::AutoplayResult replayed = autoplay::RunAutoplay(play);
    ASSERT_TRUE(replayed.ok) << replayed.error;
    EXPECT_EQ(replayed.hash, recorded.hash);
    EXPECT_EQ(replayed.frames, recorded.frames);
    EXPECT_EQ(replayed.eventsSent, recorded.eventsSent);
    EXPECT_EQ(replayed.report.Csv(), recorded.report.Csv());
}

// The level count is per run, not a last level: the first run plays levels 1 and 2, and the
// second, asked for two again, has to go on from the saved progress at level 3.
TEST(AutoplayRun, AGivenDataDirectoryKeepsTheProgressForTheNextRun) {
    host::testing::TempDir dir;
    autoplay::AutoplayOptions o = Options(5, 2);
    o.dataDir = dir.path();
    ASSERT_TRUE(autoplay::RunAutoplay(o).ok);
    const autoplay::AutoplayResult next = autoplay::RunAutoplay(o);
    ASSERT_TRUE(next.ok) << next.error;
    ASSERT_FALSE(next.report.rows.empty());
    EXPECT_EQ(next.report.rows.front().level, 3);
}

// The failure must come back in the result, with ok false and the path in the error; an exception
// would end the test.
TEST(AutoplayRun, AMissingReplayFileIsOneErrorNamingIt) {
    autoplay::AutoplayOptions o = Options(1, 1);
    o.replay = "no-such-dir/none.replay";
    const autoplay::AutoplayResult r = autoplay::RunAutoplay(o);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no-such-dir/none.replay"), std::string::npos) << r.error;
}

TEST(AutoplayRun, ADataDirectoryThatIsAFileIsRefused) {
    host::testing::TempDir dir;
    dir.Write("file", "x");
    autoplay::AutoplayOptions o = Options(1, 1);
    o.dataDir = dir.path() / "file";
    const autoplay::AutoplayResult r = autoplay::RunAutoplay(o);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("is not a folder"), std::string::npos) << r.error;
}

// Calls and the last frame number both equal the run's frame count, so the hook is called once per
// frame and numbering starts at 1. Counting from 0 would leave last one short.
TEST(AutoplayRun, TheFrameHookSeesEveryFrame) {
    autoplay::AutoplayOptions o = Options(2, 1);
    std::uint64_t calls = 0, last = 0;
    o.frameHook = [&](host::World&, std::uint64_t frame) {
        ++calls;
        last = frame;
    };
    const autoplay::AutoplayResult r = autoplay::RunAutoplay(o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(calls, r.frames);
    EXPECT_EQ(last, r.frames);
}

// A broken picture the level's templates name does not stop START: the
// level plays and is won, with one error line naming the file.
TEST(AutoplayRun, ALevelWithABrokenPictureStartsAndIsWon) {
    host::testing::TempDir dir;
    const std::filesystem::path assets = dir.path() / "assets";
    // The test overwrites a picture, so it works on a full copy and leaves the shared assets as
    // they were for the other tests.
    std::filesystem::copy(JB_AUTOPLAY_ASSETS, assets, std::filesystem::copy_options::recursive);
    // The first content has no PNG signature at all. The second starts with a valid one, so
    // checking the signature alone would let it through and the decoder has to refuse it.
    for (const char* bytes : {"garbage, not a PNG", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"}) {
        dir.Write("assets/Textures/1.png", bytes);
        autoplay::AutoplayOptions o = Options(4, 1);
        o.assets = assets;
        const autoplay::AutoplayResult r = autoplay::RunAutoplay(o);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.report.rows.size(), 1u) << r.report.Table();
        EXPECT_TRUE(r.report.rows[0].won) << r.report.Table();
        EXPECT_EQ(r.errorLines, 1u);
    }
}

// A replay repeats pointer events that were recorded from a certain starting state. Saves already
// in the folder would change that state, so the run must refuse and name the folder.
TEST(AutoplayRun, AReplayIntoADataDirectoryWithProgressIsRefused) {
    host::testing::TempDir dir;
    autoplay::AutoplayOptions rec = Options(11, 1);
    rec.record = dir.path() / "run.replay";
    rec.dataDir = dir.path() / "played";
    ASSERT_TRUE(autoplay::RunAutoplay(rec).ok);

    autoplay::AutoplayOptions play = Options(11, 1);
    play.replay = rec.record;
    play.dataDir = rec.dataDir;  // holds the recorded run's saves
    const autoplay::AutoplayResult r = autoplay::RunAutoplay(play);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("already holds progress"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(rec.dataDir.string()), std::string::npos) << r.error;
}

// The temporary directory pointed at a folder of the test's own while alive.
class TempDirOverride {
public:
    explicit TempDirOverride(const std::filesystem::path& dir) {
        // The old value is copied into a string before setenv, because a later change of the
        // environment may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    // Restoring in the destructor also covers a test that returns early from a failed ASSERT.
    ~TempDirOverride() {
        if (old_.empty()) {
            unsetenv("TMPDIR");
        } else {
            setenv("TMPDIR", old_.c_str(), 1);
        }
    }

private:
    std::string old_;
};

class AutoplayStopSignal : public ::testing::TestWithParam<int> {};

TEST_P(AutoplayStopSignal, StopsTheRunAndRemovesItsScratchFolder) {
    host::testing::TempDir tmp;
    // Declared after tmp and so destroyed before it: TMPDIR is given back before the folder it
    // points to goes away.
    const TempDirOverride useTmp(tmp.path());
    autoplay::AutoplayOptions o = Options(3, 2);
    // The record would land in the watched folder, so the emptiness check at the end also proves
    // that a stopped run writes no log.
    o.record = tmp.path() / "never.replay";
    struct sigaction before {};
    // With a null new action, sigaction only reads the current handler, which is kept here for
    // comparison after the run.
    sigaction(GetParam(), nullptr, &before);
    bool sawScratch = false;
    std::uint64_t stoppedAt = 0;
    o.frameHook = [&](host::World&, std::uint64_t frame) {
        if (frame != 30) return;
        // The scratch folder has to be seen while the run is alive; otherwise an empty folder at
        // the end could mean that it was never created there.
        for (const auto& e : std::filesystem::directory_iterator(tmp.path())) {
            sawScratch |= e.path().filename().string().rfind("juicebelt-autoplay-", 0) == 0;
        }
        stoppedAt = frame;
        std::raise(GetParam());  // runs the handler now, as a signal from outside would at some point
    };
    const autoplay::AutoplayResult r = autoplay::RunAutoplay(o);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.stopSignal, GetParam());
    // The run must end with the frame in which the signal came, here 30, without stepping another.
    EXPECT_EQ(r.frames, stoppedAt);
    EXPECT_NE(r.error.find("stopped by signal"), std::string::npos) << r.error;
    EXPECT_TRUE(sawScratch);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "the scratch folder (or a record) was left behind";
    // The handlers were given back.
    struct sigaction now {};
    sigaction(GetParam(), nullptr, &now);
    EXPECT_EQ(now.sa_handler, before.sa_handler);
}

// The lambda gives the cases readable names in place of the indexes 0 and 1. Names must be unique
// within the suite, and everything but SIGINT is called Terminate, so a third signal needs a name
// of its own.
INSTANTIATE_TEST_SUITE_P(Signals, AutoplayStopSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "Interrupt" : "Terminate");
                         });

}  // namespace
