// Pointer logs: the text form read back, the checked reader's errors naming
// the file and the line, the replayer's timing, and the state hash.
#include "autoplay/replay.h"

#include <gtest/gtest.h>

#include <string>

#include "game/face.h"
#include "host/core/error.h"
#include "host/testing/test_world.h"

namespace {

using autoplay::ParsePointerLog;

// The log most tests below share. Their expected strings, event counts and frame numbers are
// copied from these values, so a change here has to be carried into them. The events are in frame
// order and the last, at frame 40, lies within the 100 frames, as the reader demands.
autoplay::PointerLog SmallLog() {
    autoplay::PointerLog log;
    log.seed = 42;
    log.version = "1.1.0";
    log.fps = 60;
    log.frames = 100;
    // 540.25 has an exact float value and 300.1 has none, so the second coordinate shows whether
    // the text form keeps enough digits to give the same float back.
    log.events.push_back({10, {host::PointerPhase::Down, {540.25f, 300.1f}, 0}});
    log.events.push_back({11, {host::PointerPhase::Move, {541, 320}, 0}});
    log.events.push_back({40, {host::PointerPhase::Up, {541, 320}, 0}});
    return log;
}

TEST(PointerLog, ReadsBackWhatItWrote) {
    const autoplay::PointerLog log = SmallLog();
    const autoplay::PointerLog back = ParsePointerLog(autoplay::FormatPointerLog(log), "t.replay");
    EXPECT_EQ(back.seed, 42u);
    EXPECT_EQ(back.version, "1.1.0");
    EXPECT_EQ(back.fps, 60);
    EXPECT_EQ(back.frames, 100u);
    // Fatal on purpose: the loop below indexes three events and would read past the end of a
    // shorter list.
    ASSERT_EQ(back.events.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.events[i].frame, log.events[i].frame);
        EXPECT_EQ(back.events[i].event.phase, log.events[i].event.phase);
        EXPECT_EQ(back.events[i].event.position.x, log.events[i].event.position.x);  // exact, not rounded
        EXPECT_EQ(back.events[i].event.position.y, log.events[i].event.position.y);
    }
}

TEST(PointerLog, TheFileStartsWithTheHeaderAndHasALinePerEvent) {
    const std::string text = autoplay::FormatPointerLog(SmallLog());
    // A search with start position 0 can match only at the very beginning, so the result 0 means
    // the text starts with this header. The order of the header lines is pinned too.
    EXPECT_EQ(text.rfind("juicebelt-replay 1\nseed 42\nversion 1.1.0\nfps 60\nframes 100\n", 0), 0u) << text;
    // The line breaks at both ends pin the whole line. They also demand the short form 300.1,
    // where the float printed with more digits would be 300.100006.
    EXPECT_NE(text.find("\n10 down 540.25 300.1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n40 up 541 320\n"), std::string::npos) << text;
}

TEST(PointerLog, SkipsCommentsAndBlankLines) {
    // This header has no version line and is still accepted, so the version may be left out while
    // seed, fps and frames are given.
    const autoplay::PointerLog log =
        ParsePointerLog("# a run\njuicebelt-replay 1\n\nseed 1\nfps 30\nframes 5\n# events\n3 down 1 2\n", "t");
    EXPECT_EQ(log.fps, 30);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].frame, 3u);
}

// One input the reader must refuse: the message has to begin with where and contain says somewhere
// after or within it.
struct Malformed {
    std::string text;
    std::string where;  // "file:line"
    std::string says;
};

class MalformedPointerLog : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedPointerLog, IsRefusedNamingTheFileAndTheLine) {
    const Malformed& m = GetParam();
    // Only GameError is caught here; an exception of another type leaves the test body and is
    // reported by gtest as a failure.
    try {
        ParsePointerLog(m.text, "run.replay");
        FAIL() << "accepted: " << m.text;
    } catch (const host::GameError& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind(m.where, 0), 0u) << what;
        EXPECT_NE(what.find(m.says), std::string::npos) << what;
    }
}

constexpr const char* kHead = "juicebelt-replay 1\nseed 1\nfps 60\nframes 50\n";

// The number cases sit on limits. 18446744073709551616 is 2^64, one more than a 64-bit seed can
// hold. 10000000000000000000 does fit in 64 bits, so as a frame count it must fail on the cap and
// not on overflow. A header that ends too early is reported at its last line, and empty text has
// no line to name, so only the file is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPointerLog,
    ::testing::Values(Malformed{"", "run.replay", "empty"}, Malformed{"hello\n", "run.replay:1:", "not a pointer log"},
                      Malformed{"juicebelt-replay 2\n", "run.replay:1:", "unknown format version"},
                      Malformed{"juicebelt-replay 1\nseed x\n", "run.replay:2:", "not a seed"},
                      Malformed{"juicebelt-replay 1\nseed 1\nseed 2\n", "run.replay:3:", "given twice"},
                      Malformed{"juicebelt-replay 1\nfps 0\n", "run.replay:2:", "frame rate out of range"},
                      Malformed{"juicebelt-replay 1\nfps nan\n", "run.replay:2:", "not a frame rate"},
                      Malformed{"juicebelt-replay 1\n5 down 1 2\n", "run.replay:2:", "before the header"},
                      Malformed{"juicebelt-replay 1\nseed 1\nfps 60\n", "run.replay:3:", "lacks"},
                      Malformed{std::string(kHead) + "7 press 1 2\n", "run.replay:5:", "unknown pointer phase"},
                      Malformed{std::string(kHead) + "7 down 1\n", "run.replay:5:", "expected"},
                      Malformed{std::string(kHead) + "7 down 1,5 2\n", "run.replay:5:", "not a x position"},
                      Malformed{std::string(kHead) + "7 down 1 inf\n", "run.replay:5:", "not a y position"},
                      Malformed{std::string(kHead) + "-7 down 1 2\n", "run.replay:5:", "not a frame number"},
                      Malformed{std::string(kHead) + "9 down 1 2\n8 up 1 2\n", "run.replay:6:", "comes after frame 9"},
                      Malformed{std::string(kHead) + "51 down 1 2\n", "run.replay:5:", "past the run's end"},
                      Malformed{std::string(kHead) + "5 down 1 2\nseed 3\n", "run.replay:6:", "after the events"},
                      Malformed{"juicebelt-replay 1\nseed 18446744073709551616\n", "run.replay:2:", "out of range"},
                      Malformed{"juicebelt-replay 1\nseed 99999999999999999999\n", "run.replay:2:", "out of range"},
                      Malformed{"juicebelt-replay 1\nseed -1\n", "run.replay:2:", "not a seed"},
                      Malformed{"juicebelt-replay 1\nframes 10000000000000000000\n", "run.replay:2:", "above the cap"},
                      Malformed{"juicebelt-replay 1\nframes 100000001\n", "run.replay:2:", "above the cap"}));

// Every seed the program takes records and reads back, the largest too.
TEST(PointerLog, EverySeedThatRecordsReadsBack) {
    // The middle two are the largest 19-digit number and the smallest 20-digit one, where a limit
    // on the digit count would show. Both lie above the signed 64-bit maximum, so reading through
    // a signed type would fail as well.
    for (const std::uint64_t seed :
         {std::uint64_t{0}, std::uint64_t{9999999999999999999u}, std::uint64_t{10000000000000000000u}, UINT64_MAX}) {
        autoplay::PointerLog log = SmallLog();
        log.seed = seed;
        EXPECT_EQ(ParsePointerLog(autoplay::FormatPointerLog(log), "t").seed, seed) << seed;
    }
    // The cap itself is still allowed: a log with exactly kMaxReplayFrames frames reads back, and
    // only a larger count is refused.
    autoplay::PointerLog capped = SmallLog();
    capped.frames = autoplay::kMaxReplayFrames;
    EXPECT_EQ(ParsePointerLog(autoplay::FormatPointerLog(capped), "t").frames, autoplay::kMaxReplayFrames);
}

TEST(PointerLog, AnUnreadableFileIsAnErrorNamingIt) {
    host::testing::TempDir dir;
    try {
        autoplay::ReadPointerLog(dir.path() / "missing.replay");
        FAIL();
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.replay"), std::string::npos) << e.what();
    }
}

TEST(PointerLog, AWrittenFileReadsBack) {
    host::testing::TempDir dir;
    autoplay::WritePointerLog(dir.path() / "a.replay", SmallLog());
    EXPECT_EQ(autoplay::ReadPointerLog(dir.path() / "a.replay").events.size(), 3u);
}

TEST(Replayer, FeedsEachEventBeforeTheFrameItWasRecordedAt) {
    host::testing::TestWorld tw;
    const autoplay::PointerLog log = SmallLog();
    autoplay::Replayer replayer(log);
    game::GameFace face(tw.world());
    std::uint64_t downFrame = 0, upFrame = 0;
    // The replayer must run before the step. The event recorded at count 10 is queued while the
    // count is still 10, and the step that consumes it raises the count to 11, which is read
    // afterwards. Each hit overwrites downFrame, so a press flagged for more than one frame would
    // leave a number above 11.
    while (tw->FrameCount() < log.frames) {
        replayer.BeforeStep(face);
        tw.Step();
        if (tw->PointerInput().State().wentDown) downFrame = tw->FrameCount();
        if (tw->PointerInput().State().wentUp) upFrame = tw->FrameCount();
    }
    EXPECT_TRUE(replayer.Done());
    EXPECT_EQ(downFrame, 11u);  // queued at frame count 10, seen in the 11th frame
    EXPECT_EQ(upFrame, 41u);
}

TEST(StateHash, ChangesWhenAnObjectMovesAndNotWhenNothingDoes) {
    host::testing::TestWorld tw;
    host::SceneObject* o = tw->CreateObject("Box");
    const std::uint64_t a = autoplay::StateHash(tw.world());
    // Hashing twice without a change in between shows that taking the hash does not itself disturb
    // the world.
    EXPECT_EQ(autoplay::StateHash(tw.world()), a);
    o->SetLocalPosition({0.0004f, 0, 0});  // below the rounding
    EXPECT_EQ(autoplay::StateHash(tw.world()), a);
    o->SetLocalPosition({0.01f, 0, 0});
    EXPECT_NE(autoplay::StateHash(tw.world()), a);
}

// Each hash is compared with the one taken just before it, so each inequality answers for a single
// change: the flag, then the name, then the step.
TEST(StateHash, CoversActiveFlagsNamesAndTheFrameCount) {
    host::testing::TestWorld tw;
    host::SceneObject* o = tw->CreateObject("Box");
    const std::uint64_t a = autoplay::StateHash(tw.world());
    o->SetActive(false);
    const std::uint64_t b = autoplay::StateHash(tw.world());
    EXPECT_NE(b, a);
    o->SetName("Crate");
    const std::uint64_t c = autoplay::StateHash(tw.world());
    EXPECT_NE(c, b);
    tw.Step();
    EXPECT_NE(autoplay::StateHash(tw.world()), c);
}

// The value has eight hex digits, so the other eight must come from zero padding, and the letters
// must be lower case.
TEST(StateHash, PrintsAsSixteenHexDigits) { EXPECT_EQ(autoplay::HashText(0x1234abcdull), "000000001234abcd"); }

}  // namespace
