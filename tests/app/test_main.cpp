// The juicebelt program, run as the built binary: headless runs and their
// screenshots, refused options (one error line, non-zero exit), the options
// reserved for later, the fall-back without a display, and a window run
// under a private X server.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "backend/xvfb_display.h"
#include "host/testing/test_world.h"
#include "run_binary.h"

namespace {

using app_test::Lines;
using app_test::Quote;
using app_test::RunResult;

// Runs the game with `args`; `env` goes before it (e.g. "env -u DISPLAY").
RunResult RunGame(const std::string& args,
                  const std::string& env = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER") {
    // The default `env` unsets both display variables and the SDL driver choice, so a test that
    // passes no `env` gets the same result on a desktop and on a machine without a screen. Passing
    // another `env` replaces the whole default, so such a test must state whatever it still needs
    // unset.
    return app_test::RunBinary(JB_JUICEBELT_BINARY, args, env);
}

// gtest builds a new fixture object for each test, so saves, logs and pictures under `tmp` are not
// shared between tests.
class MainTest : public ::testing::Test {
protected:
    // The leading space lets this be appended straight after other options. The path is the same
    // on each call, so runs within one test share their saves; the reset test depends on that.
    std::string Data() const { return " --data-dir " + Quote(tmp.path() / "data"); }
    host::testing::TempDir tmp;
};

TEST_F(MainTest, HelpNamesTheOptions) {
    const RunResult run = RunGame("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* o : {"--headless", "--seed", "--speed", "--data-dir", "--assets", "--screenshot",
                          "--screenshot-every", "--mute", "--frames"}) {
        EXPECT_NE(run.output.find(o), std::string::npos) << o;
    }
}

TEST_F(MainTest, WithoutADisplayItRunsHeadlessAndSaysSoInOneLine) {
    const RunResult run = RunGame("--frames 3" + Data());
    EXPECT_EQ(run.status, 0) << run.output;
    // The newline is part of the searched text, so the message has to end its line there.
    const std::size_t at = run.output.find("no display: running headless\n");
    EXPECT_NE(at, std::string::npos) << run.output;
    // Starting at `at + 1` skips the first message and finds a second one, in whatever words it
    // goes on. Had the first search failed, `at` would be npos and `at + 1` would wrap to 0,
    // searching the whole output.
    EXPECT_EQ(run.output.find("no display", at + 1), std::string::npos) << "said once: " << run.output;
    EXPECT_NE(run.output.find(": 3 frames,"), std::string::npos) << run.output;
}

TEST_F(MainTest, AVideoDriverWithoutAScreenCountsAsNoDisplay) {
    // DISPLAY is set here, but SDL's dummy driver shows nothing, so the fall-back has to look at
    // the driver and not just at the variable.
    const RunResult run = RunGame("--frames 2" + Data(), "env DISPLAY=:0 SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("no display: running headless\n"), std::string::npos) << run.output;
}

TEST_F(MainTest, AHeadlessRunWritesTheScreenshotsItWasAskedFor) {
    // The test does not create the "shots" folder, so the run has to make it before it can write
    // there.
    const std::filesystem::path shot = tmp.path() / "shots" / "frame.png";
    const RunResult run = RunGame("--headless --frames 4 --screenshot-every 2 --screenshot " + Quote(shot) + Data());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / "shots" / "frame_000002.png"));
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / "shots" / "frame_000004.png"));
    // Four frames with a picture every 2 give frame_000002 and frame_000004; with the plain
    // frame.png that makes 3.
    EXPECT_NE(run.output.find("screenshots: 3 written"), std::string::npos) << run.output;
}

TEST_F(MainTest, AScreenshotTakesTheHeightItIsGiven) {
    struct Case {
        // Appended right after the quoted picture path, so a non-empty value must begin with a
        // space.
        const char* args;
        int width, height;
    };
    const Case cases[] = {
        {"", 540, 960},                                                 // 9:16 by default
        {" --screenshot-width 390 --screenshot-height 844", 390, 844},  // a tall phone
        {" --screenshot-height 1260", 540, 1260},                       // 9:21 at the default width
    };
    for (const Case& c : cases) {
        const std::filesystem::path shot = tmp.path() / "tall.png";
        // The cases share one path; without the removal, a run that wrote nothing could pass on
        // the picture of the case before.
        std::filesystem::remove(shot);
        const RunResult run = RunGame("--headless --frames 2 --screenshot " + Quote(shot) + c.args + Data());
        ASSERT_EQ(run.status, 0) << c.args << run.output;
        int w = 0, h = 0, n = 0;
        // stbi_info reads the size without decoding the pixels and returns 1 when it knows the
        // format, so a missing or broken file stops the test here.
        ASSERT_EQ(stbi_info(shot.string().c_str(), &w, &h, &n), 1) << c.args;
        EXPECT_EQ(w, c.width) << c.args;
        EXPECT_EQ(h, c.height) << c.args;
        // The output has to give the size too, for the second case as "(390 x 844)".
        EXPECT_NE(run.output.find("(" + std::to_string(c.width) + " x " + std::to_string(c.height) + ")"),
                  std::string::npos)
            << run.output;
    }
    // A height is a number of pixels, and only with a picture to take.
    for (const char* bad : {" --screenshot-height 0", " --screenshot-height tall"}) {
        // "0" is a number but no usable height, and "tall" is no number; both must fail with a
        // message that names the option.
        const RunResult run =
            RunGame("--headless --frames 2 --screenshot " + Quote(tmp.path() / "x.png") + bad + Data());
        EXPECT_NE(run.status, 0) << bad;
        EXPECT_NE(run.output.find("--screenshot-height"), std::string::npos) << run.output;
    }
    // The same height that worked above is refused here, because no --screenshot goes with it.
    const RunResult alone = RunGame("--headless --frames 2 --screenshot-height 844" + Data());
    EXPECT_NE(alone.status, 0);
}

TEST_F(MainTest, ASpeedThatIsNotAFiniteNumberIsRefused) {
    // The usual C and C++ number parsers accept "nan" and "inf", so a check that the text parses
    // is not enough. "0" is finite and is refused all the same.
    for (const char* speed : {"nan", "inf", "-inf", "0"}) {
        const RunResult run = RunGame(std::string("--headless --frames 2 --speed ") + speed + Data());
        EXPECT_NE(run.status, 0) << speed;
        EXPECT_NE(run.output.find("--speed"), std::string::npos) << run.output;
        // The summary of a finished run contains "frames,", as in ": 3 frames,", so its absence
        // shows that the options were refused before any summary was printed.
        EXPECT_EQ(run.output.find("frames,"), std::string::npos) << "the run must not start: " << run.output;
    }
}

TEST_F(MainTest, ADataDirectoryThatIsAFileIsRefusedInOneLine) {
    // The path exists but is a file, so a check for mere existence would let it through.
    tmp.Write("plain-file", "x");
    const RunResult run = RunGame("--headless --frames 2 --data-dir " + Quote(tmp.path() / "plain-file"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.output), 1u) << run.output;
    EXPECT_NE(run.output.find("plain-file"), std::string::npos) << run.output;
}

TEST_F(MainTest, TheAutoplayWinsTheLevelsAskedForAndWritesTheReport) {
    const std::filesystem::path csv = tmp.path() / "report.csv";
    const RunResult run = RunGame("--headless --autoplay --levels 2 --report " + Quote(csv) + Data());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("total    2/2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("state hash "), std::string::npos) << run.output;
    std::ifstream in(csv);
    std::string header;
    // If the report is missing, getline leaves `header` empty and the comparison below fails. The
    // exact match fixes the names and the order of the columns.
    std::getline(in, header);
    EXPECT_EQ(header, "level,result,game_seconds,gold_earned,upgrades_bought");
}

// A player's console gets warnings, errors and the summaries; every line
// (the hammer's press line of each held frame, markup as written) goes to
// juicebelt.log in the data directory; --verbose shows info lines too, and a
// pipe never gets colour markup.
TEST_F(MainTest, TheConsoleShowsWarningsAndSummariesAndTheLogFileKeepsEveryLine) {
    // This run's log is read back from the same data directory below, after the process has ended
    // and its file is complete.
    const RunResult quiet = RunGame("--headless --autoplay --levels 1" + Data());
    EXPECT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_EQ(quiet.output.find("[info]"), std::string::npos) << quiet.output;
    EXPECT_LT(Lines(quiet.output), 30u) << quiet.output;
    EXPECT_NE(quiet.output.find("total    1/1"), std::string::npos) << quiet.output;
    std::ifstream in(tmp.path() / "data" / "juicebelt.log");
    std::size_t lines = 0, markup = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
        // The comparison adds 1 for a line that holds markup, however many tags are in it.
        markup += line.find("<color=") != std::string::npos;
    }
    // More than 100 lines in the file against fewer than 30 on the console shows that lines were
    // held back from the console and not lost.
    EXPECT_GT(lines, 100u);
    EXPECT_GT(markup, 0u) << "the file keeps lines as written";

    // A data directory of its own keeps this run apart from the saves and the log of the quiet
    // one.
    const RunResult verbose =
        RunGame("--headless --autoplay --levels 1 --verbose --data-dir " + Quote(tmp.path() / "v"));
    EXPECT_EQ(verbose.status, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("[info]"), std::string::npos);
    EXPECT_EQ(verbose.output.find("<color="), std::string::npos) << "stripped in a pipe";
    // Escape followed by "[" begins a terminal control sequence, so colour tags must not have been
    // turned into those either.
    EXPECT_EQ(verbose.output.find("\x1b["), std::string::npos) << "no terminal codes in a pipe";
}

TEST_F(MainTest, AutoplayOptionsAreRefusedWithOneLineWhenTheyMakeNoSense) {
    // The list covers a level count that is zero or no number, then --record, --report and
    // --levels without --autoplay, then pairs that contradict each other: recording while
    // replaying, and autoplay with a save reset.
    for (const char* args : {"--levels 0 --autoplay", "--levels many --autoplay", "--record r.txt", "--report r.csv",
                             "--levels 2", "--autoplay --record a.txt --replay b.txt", "--autoplay --reset-save"}) {
        const RunResult run = RunGame(std::string("--headless ") + args + Data());
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_EQ(Lines(run.output), 1u) << args << ": " << run.output;
    }
}

TEST_F(MainTest, SeedsOutsideTheUnsignedRangeAreRefusedNotWrapped) {
    // 18446744073709551616 is 2^64, one past the largest unsigned 64-bit value, and would wrap to
    // 0; "-1" would wrap to 2^64 - 1. "1e3" and "+5" are refused as well, though a lenient parser
    // could read them.
    for (const char* seed : {"-1", "18446744073709551616", "99999999999999999999", "1e3", "", "+5"}) {
        // The single quotes make the empty seed reach the program as an argument of its own;
        // unquoted, the option after it would be taken as the seed.
        const RunResult run = RunGame(std::string("--headless --frames 1 --seed '") + seed + "'" + Data());
        EXPECT_NE(run.status, 0) << seed << ": " << run.output;
        EXPECT_NE(run.output.find("--seed"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("frames,"), std::string::npos) << "the run must not start: " << run.output;
    }
    // 2^64 - 1 is the last value that fits, so the limit itself must be accepted.
    const RunResult top = RunGame("--headless --frames 1 --seed 18446744073709551615" + Data());
    EXPECT_EQ(top.status, 0) << top.output;
}

TEST_F(MainTest, AReportNamingTheRecordOrReplayFileIsRefusedAndTheFileKept) {
    tmp.Write("run.replay", "kept");
    // "sub" has to exist for "sub/../run.replay" to resolve, which gives a second spelling of the
    // same file. Comparing the two paths as text would miss that they are one.
    std::filesystem::create_directories(tmp.path() / "sub");
    const std::string file = Quote(tmp.path() / "run.replay");
    const std::string same = Quote(tmp.path() / "sub" / ".." / "run.replay");
    for (const std::string& args :
         {"--autoplay --record " + file + " --report " + same, "--replay " + file + " --report " + file,
          "--replay " + same + " --report " + file}) {
        const RunResult run = RunGame("--headless " + args + Data());
        EXPECT_EQ(run.status, 1) << args << ": " << run.output;
        EXPECT_EQ(Lines(run.output), 1u) << args << ": " << run.output;
        EXPECT_NE(run.output.find("--report"), std::string::npos) << run.output;
        // Read anew after each run: opening the report for writing would have emptied the file, so
        // the old text shows the refusal came first.
        std::ifstream in(tmp.path() / "run.replay");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "kept") << args;
    }
}

// A report or record that cannot be written is an error line naming the
// file and a non-zero exit, never a silent success.
TEST_F(MainTest, AReportOrRecordThatCannotBeWrittenFailsTheRun) {
    // On Linux /dev/full opens normally and then fails writes as a full disk does, so an error
    // check at opening alone would not notice it.
    if (!std::filesystem::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full device here";
    for (const char* args : {"--report /dev/full", "--record /dev/full"}) {
        const RunResult run = RunGame(std::string("--headless --autoplay --levels 1 ") + args + Data());
        EXPECT_NE(run.status, 0) << args << ": " << run.output;
        EXPECT_NE(run.output.find("/dev/full"), std::string::npos) << args << ": " << run.output;
    }
}

TEST_F(MainTest, ResetSaveMovesTheSavesAsideInOneLineAndStartsANewGame) {
    // The three runs share one data directory: the first makes good saves, the second meets the
    // spoiled PlayerInfo.xml, and the third resets both files.
    ASSERT_EQ(RunGame("--headless --frames 2" + Data()).status, 0);
    tmp.Write("data/PlayerInfo.xml", "not a save");
    const RunResult broken = RunGame("--headless --frames 2" + Data());
    EXPECT_NE(broken.output.find("the game cannot start"), std::string::npos) << broken.output;
    const RunResult run = RunGame("--headless --frames 2 --reset-save" + Data());
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t at = run.output.find("progress reset: moved PlayerInfo.xml to ");
    ASSERT_NE(at, std::string::npos) << run.output;
    // The search goes on from `at`, so the goods save must be named after the player save.
    EXPECT_NE(run.output.find("GoodsInfo.xml to ", at), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("cannot start"), std::string::npos) << run.output;
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path() / "data")) {
        // rfind with position 0 can match at the very start only, which makes it a prefix test;
        // the bool adds 1 per match.
        kept += e.path().filename().string().rfind("PlayerInfo.xml.broken-", 0) == 0;
    }
    EXPECT_EQ(kept, 1);
    // The old file was moved away, so a PlayerInfo.xml here is the one the new game wrote.
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / "data" / "PlayerInfo.xml"));
}

TEST_F(MainTest, WithADisplayItOpensTheWindowAndScreenshotsWhatItShows) {
    // Static, so the server starts when this line is first reached and lasts until the test
    // program ends.
    static testing_display::XvfbDisplay display;
    if (!display.Ready() || !display.Private()) GTEST_SKIP() << "no private X server: " << display.Why();
    const std::filesystem::path shot = tmp.path() / "window.png";
    // This `env` leaves the display variables in place, unlike the default, so that the game can
    // open its window.
    const RunResult run =
        RunGame("--scene Scenes/Demo --frames 20 --screenshot " + Quote(shot) + Data(), "env -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("window: 20 steps"), std::string::npos) << run.output;
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels, so a pixel takes 4 bytes whatever the file stores.
    unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    // The demo scene's ground: green at the bottom middle.
    const unsigned char* p = px + (static_cast<std::size_t>(h - 20) * w + w / 2) * 4;
    EXPECT_GT(p[1], p[0]);
    EXPECT_GT(p[1], p[2]);
    stbi_image_free(px);
}

}  // namespace
