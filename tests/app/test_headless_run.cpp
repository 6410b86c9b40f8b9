// Headless runs of the juicebelt program (--headless, as the retired plain
// runner ran), as the built binary: a refused option or an unusable path
// gives one error line naming it and a non-zero exit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/testing/test_world.h"
#include "run_binary.h"

namespace {

using app_test::Lines;
using app_test::Quote;
using app_test::RunResult;

// Starts the built program as a separate process and judges it from outside, by the exit status
// and output in RunResult. The arguments travel as one string, so paths go through Quote before
// they are joined in. Each test points --data-dir into its own temporary directory, and the
// failure tests look for the text that names the cause as well as the status.
RunResult RunRunner(const std::string& args) { return app_test::RunBinary(JB_JUICEBELT_BINARY, "--headless " + args); }

class HeadlessMainTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so files written here by one test are not
    // seen by another.
    host::testing::TempDir tmp;
};

// The counterpart to the refusals: the same kind of command with nothing wrong in it has to
// succeed.
TEST_F(HeadlessMainTest, AGoodRunExitsWithZero) {
    const RunResult run = RunRunner("--frames 2 --data-dir " + Quote(tmp.path()));
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(HeadlessMainTest, AFrameRateThatIsNotAFiniteNumberIsRefused) {
    // The C library's number parsing accepts all these spellings, so a successful parse is not
    // enough to rule them out. NaN also makes comparisons such as fps <= 0 false, so a plain range
    // check can let it through.
    for (const char* fps : {"nan", "-nan", "inf", "NaN"}) {
        const RunResult run = RunRunner(std::string("--frames 2 --fps ") + fps + " --data-dir " + Quote(tmp.path()));
        EXPECT_NE(run.status, 0) << fps;
        EXPECT_NE(run.output.find("--fps"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("frames,"), std::string::npos) << "the run must not start: " << run.output;
    }
}

TEST_F(HeadlessMainTest, ATemplateThatDoesNotParseIsReportedOnceWithoutASecondMisleadingLine) {
    // The scene name is a path under the asset root without its ending: Scenes/Bad stands for
    // Scenes/Bad.tpl.json. The file exists, so a "no scene template" line would send the reader
    // looking for the wrong fault.
    tmp.Write("assets/Scenes/Bad.tpl.json", "{ not json");
    const RunResult run =
        RunRunner("--assets " + Quote(tmp.path() / "assets") + " --scene Scenes/Bad --data-dir " + Quote(tmp.path()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.output), 1u) << run.output;
    EXPECT_NE(run.output.find("Scenes/Bad"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no scene template"), std::string::npos) << run.output;
}

TEST_F(HeadlessMainTest, ARefusedScenePathIsReportedOnceWithoutASecondMisleadingLine) {
    // The path climbs out of the asset root, so the answer must be a refusal and not a report of a
    // missing scene.
    const RunResult run = RunRunner("--scene ../outside --data-dir " + Quote(tmp.path()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.output), 1u) << run.output;
    EXPECT_NE(run.output.find("refused"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no scene template"), std::string::npos) << run.output;
}

TEST_F(HeadlessMainTest, AMissingSceneIsNamedWithTheAssetRoot) {
    const RunResult run = RunRunner("--scene Scenes/Nowhere --data-dir " + Quote(tmp.path()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.output), 1u) << run.output;
    EXPECT_NE(run.output.find("no scene template \"Scenes/Nowhere\""), std::string::npos) << run.output;
}

TEST_F(HeadlessMainTest, AMissingAssetRootIsNamed) {
    // Never created. A scene lookup under it would fail too, so the output must name the root and
    // not blame the scene.
    const std::filesystem::path missing = tmp.path() / "no-assets";
    const RunResult run = RunRunner("--assets " + Quote(missing) + " --data-dir " + Quote(tmp.path()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.output), 1u) << run.output;
    EXPECT_NE(run.output.find(missing.string()), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no scene template"), std::string::npos) << run.output;
}

TEST_F(HeadlessMainTest, ADataDirectoryThatIsAFileIsRefused) {
    const std::filesystem::path file = tmp.path() / "plain-file";
    // An ordinary file now occupies the path, so no directory can be made there.
    tmp.Write("plain-file", "x");
    const RunResult run = RunRunner("--frames 2 --data-dir " + Quote(file));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.output), 1u) << run.output;
    EXPECT_NE(run.output.find(file.string()), std::string::npos) << run.output;
}

}  // namespace
