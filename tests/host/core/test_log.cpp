// Log lines: fan-out to the installed sinks, a sink that logs or removes
// itself, and no allocation per line once warm (also inside a steady frame).
#include "host/core/log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "host/core/world.h"
#include "host/testing/alloc_counter.h"

namespace {

// Counts lines and keeps the last text in a buffer of fixed capacity.
struct CountingSink : host::LogSink {
    int lines = 0;
    std::size_t lastSize = 0;
    std::string lastObject;
    void Write(const host::LogLine& line) override {
        ++lines;
        // Only the size is kept; copying the text would add the sink's own allocations to those
        // being counted.
        lastSize = line.text.size();
        // assign reuses the string's buffer, so once it has held the longest name, later lines
        // need no new memory.
        lastObject.assign(line.object);
    }
};

// Installed sinks are shared by the whole program, so a sink left behind would be called after its
// test has ended. Declare the sink before its ScopedSink: locals go in reverse order, and removal
// must come first.
struct ScopedSink {
    host::LogSink* sink;
    explicit ScopedSink(host::LogSink* s) : sink(s) { host::log::AddSink(s); }
    ~ScopedSink() { host::log::RemoveSink(sink); }
};

TEST(Log, LinesReachEveryInstalledSinkWithTheObjectName) {
    CountingSink a, b;
    ScopedSink sa(&a), sb(&b);
    host::World world;
    host::SceneObject* o = world.CreateObject("Hammer");
    host::log::Info("长按", o);
    host::log::Error("plain");
    EXPECT_EQ(a.lines, 2);
    EXPECT_EQ(b.lines, 2);
    // The second line has no object, so its empty name replaces "Hammer" from the first.
    EXPECT_EQ(a.lastObject, "");
    host::log::Warning("again", o);
    EXPECT_EQ(b.lastObject, "Hammer");
}

// Logs a line of its own from inside Write, once, then removes itself.
struct EchoSink : host::LogSink {
    std::string got;
    void Write(const host::LogLine& line) override {
        got += line.text + ";";
        // The nested line comes back to this sink as well; without this test it would log "echo"
        // without end.
        if (line.text != "echo") {
            host::log::Info("echo");
            host::log::RemoveSink(this);
        }
    }
};

TEST(Log, SinkMayLogAndRemoveItselfWhileWriting) {
    CountingSink counter;
    ScopedSink sc(&counter);
    EchoSink echo;
    // Installed without a ScopedSink because it takes itself out during its first line.
    host::log::AddSink(&echo);
    host::log::Info("first with a text longer than any short-string buffer");
    host::log::Info("second");
    // The nested line still arrives, since removal comes after it, but "second" does not.
    EXPECT_EQ(echo.got, "first with a text longer than any short-string buffer;echo;");
    // The counter gets the first line, the echo and the second line. The size checked next is that
    // of "second", six characters.
    EXPECT_EQ(counter.lines, 3);
    EXPECT_EQ(counter.lastSize, 6u);
}

TEST(Log, WritingALineAllocatesNothingOnceWarm) {
    CountingSink sink;
    ScopedSink s(&sink);
    host::World world;
    // The long name makes sure that copying the object's name is covered too, not only the text.
    host::SceneObject* o = world.CreateObject("a scene object with a long name, past any inline buffer");
    const std::string text(200, 'x');
    host::log::Info(text, o);  // warm: the buffers grow to the longest line
    host::testing::AllocationCounter count;
    for (int i = 0; i < 100; ++i) {
        host::log::Info(text, o);
        host::log::Warning("长按");
        // A string_view is cut without a copy, so the test adds no allocation of its own.
        host::log::Error(std::string_view(text).substr(0, 20), o);
    }
    EXPECT_EQ(count.Allocations(), 0u);
    // One warming line plus 100 rounds of three lines.
    EXPECT_EQ(sink.lines, 301);
}

// Logs a line on every tick, as a held press does.
struct LogsEveryTick : host::Component {
    void OnTick() override { host::log::Info("长按", &Object()); }
};

TEST(Log, SteadyFrameThatLogsEveryTickDoesNotAllocate) {
    CountingSink sink;
    ScopedSink s(&sink);
    host::World world;
    for (int i = 0; i < 8; ++i) world.CreateObject("Hammer")->AddComponent<LogsEveryTick>();
    // These frames let the buffers grow to their steady size before counting starts.
    for (int i = 0; i < 10; ++i) world.Step(1.0 / 60);
    host::testing::AllocationCounter count;
    for (int i = 0; i < 60; ++i) world.Step(1.0 / 60);
    EXPECT_EQ(count.Allocations(), 0u);
    // Eight components, each ticking in the 10 warming and the 60 counted frames: 560 lines.
    EXPECT_EQ(sink.lines, 8 * 70) << "ticks from the first frame on";
}

}  // namespace

// Colour markup on a console: kept, stripped, or terminal codes; text in
// angle brackets that is no markup stays.
struct MarkupCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    const char* text;
    host::Markup markup;
    const char* shown;
};
class MarkupTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupTest, RendersAsTheConsoleShowsIt) {
    EXPECT_EQ(host::RenderMarkup(GetParam().text, GetParam().markup), GetParam().shown);
}

// In the terminal case #FF0000 turns into 255;0;0, the closing tag restores the default colour and
// a full reset ends the text. Plain text gets no reset, and a tag with an unknown colour stays as
// written.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupTest,
    ::testing::Values(
        MarkupCase{"KeptAsWritten", "<color=#00FF00>won</color>", host::Markup::Keep, "<color=#00FF00>won</color>"},
        MarkupCase{"StrippedInAPipe", "<color=#00FF00>已达标胜利</color>", host::Markup::Strip, "已达标胜利"},
        MarkupCase{"NamedColourStripped", "UI:<color=red>Module Has Existed!</color> Name:x", host::Markup::Strip,
                   "UI:Module Has Existed! Name:x"},
        MarkupCase{"BoldItalicSizeStripped", "<b>a</b><i>b</i><size=20>c</size>", host::Markup::Strip, "abc"},
        MarkupCase{"TerminalColourWithReset", "<color=#FF0000>lost</color>!", host::Markup::Terminal,
                   "\x1b[38;2;255;0;0mlost\x1b[39m!\x1b[0m"},
        MarkupCase{"OtherAnglesStayText", "a <b c < 3 > 2 <color=nope>x", host::Markup::Strip,
                   "a <b c < 3 > 2 <color=nope>x"},
        MarkupCase{"AnOpenTagAtTheEndStays", "gold <color=#00FF00", host::Markup::Strip, "gold <color=#00FF00"},
        MarkupCase{"PlainTextUnchanged", "plain", host::Markup::Terminal, "plain"}),
    [](const ::testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

TEST(Log, APlayersConsoleHidesInfoUnlessVerboseAndNeverPrintsMarkupIntoAPipe) {
    // Built before the capture below swaps the streams; the last check reads the chosen markup
    // from here, so it holds both on a terminal and in a pipe.
    host::ConsoleOptions quiet = host::ConsoleSink::ForPlayer(false);
    EXPECT_EQ(quiet.least, host::LogLevel::Warning);
    EXPECT_EQ(host::ConsoleSink::ForPlayer(true).least, host::LogLevel::Info);
    // The test's output is no terminal under CTest.
    if (isatty(STDOUT_FILENO) == 0) {
        // Checked only without a terminal, so the test can also be run by hand.
        EXPECT_EQ(quiet.markup, host::Markup::Strip);
    }

    host::ConsoleSink console(quiet);
    ScopedSink s(&console);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    host::log::Info("press");
    host::log::Warning("<color=#FF0000>careful</color>");
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Empty for two reasons: the info line is below the least level, and the warning goes to
    // stderr.
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, quiet.markup == host::Markup::Strip ? "[warning] careful\n"
                                                       : "[warning] \x1b[38;2;255;0;0mcareful\x1b[39m\x1b[0m\n");
}
