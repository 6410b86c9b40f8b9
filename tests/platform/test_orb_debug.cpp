// OrbDebug: the tagged line, the levels of every operation, the context
// object and the stack-trace suffix.
#include <gtest/gtest.h>

#include <string>

#include "host/core/log.h"
#include "host/testing/test_world.h"
#include "platform/orb_debug.h"

namespace {

using host::LogLevel;
using platform::OrbDebug;

TEST(OrbDebug, TaggedLineWithoutStackTrace) {
    host::ScopedLogCapture cap;
    // A null stack trace leaves only the suffix out; the spaces and line breaks after the message
    // stay. The colour does not appear in the captured text.
    OrbDebug::Log("Ad is playing!", "FFCC00", nullptr);
    ASSERT_EQ(cap.sink.lines.size(), 1u);
    EXPECT_EQ(cap.sink.lines[0].level, LogLevel::Info);
    EXPECT_EQ(cap.sink.lines[0].text, "[Orb] Ad is playing! \n \n");
    EXPECT_EQ(cap.sink.lines[0].object, "");
}

TEST(OrbDebug, LevelsOfEveryOperation) {
    host::ScopedLogCapture cap;
    // Two lines, to show that the trace is appended with its own line break unchanged.
    const std::string trace = "at A\nat B";
    OrbDebug::Log("m", "FFCC00", trace);
    OrbDebug::Info("m", "FFCC00", trace);
    OrbDebug::Log2("m", "228B22", trace);
    OrbDebug::LogError("m", trace);
    OrbDebug::LogGreen("m", trace);
    OrbDebug::LogWarning("m", trace);
    OrbDebug::Error("m", trace);
    // In the order of the calls above. LogError writes at Info level despite its name; only
    // LogWarning and Error use other levels.
    const LogLevel levels[] = {LogLevel::Info, LogLevel::Info,    LogLevel::Info, LogLevel::Info,
                               LogLevel::Info, LogLevel::Warning, LogLevel::Error};
    ASSERT_EQ(cap.sink.lines.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(cap.sink.lines[i].level, levels[i]) << i;
        EXPECT_EQ(cap.sink.lines[i].text, "[Orb] m \n \nat A\nat B") << i;
    }
}

TEST(OrbDebug, LogErrorWritesWhatLogWithItsColourWrites) {
    host::ScopedLogCapture cap;
    // The colour that LogError stands for is the one given on the next line. The number 42 also
    // shows that a message need not be a string.
    OrbDebug::LogError(42, nullptr);
    OrbDebug::Log(42, "FF0008", nullptr);
    ASSERT_EQ(cap.sink.lines.size(), 2u);
    EXPECT_EQ(cap.sink.lines[0].level, cap.sink.lines[1].level);
    EXPECT_EQ(cap.sink.lines[0].text, cap.sink.lines[1].text);
    EXPECT_EQ(cap.sink.lines[0].text, "[Orb] 42 \n \n");
}

TEST(OrbDebug, MessagesOfAnyValueAndNone) {
    host::ScopedLogCapture cap;
    // A null message becomes empty text, so the space after the tag and the space before the line
    // break stand side by side.
    OrbDebug::Error(nullptr);
    // The stack-trace argument accepts other values too: the 7 follows directly after the last
    // line break.
    OrbDebug::LogWarning(1.5, 7);
    EXPECT_EQ(cap.sink.Texts(LogLevel::Error), std::vector<std::string>{"[Orb]  \n \n"});
    EXPECT_EQ(cap.sink.Texts(LogLevel::Warning), std::vector<std::string>{"[Orb] 1.5 \n \n7"});
}

// An empty component, needed to pass a component instead of a scene object as the context.
class Ads : public host::Component {};

TEST(OrbDebug, LogWithContextAttachesThePlainMessage) {
    host::testing::TestWorld tw;
    host::SceneObject* o = tw->CreateObject("Platform");
    auto* c = o->AddComponent<Ads>();
    // With a context object the text is written as it is, without tag or suffix, and "{0}" is not
    // treated as a placeholder.
    OrbDebug::Log("plain {0}", o);
    // For a component, the line carries the name of the object that owns it, here "Platform".
    OrbDebug::Log(std::string("from component"), c);
    const auto& lines = tw.log().lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "plain {0}");
    EXPECT_EQ(lines[0].object, "Platform");
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[1].text, "from component");
    EXPECT_EQ(lines[1].object, "Platform");
}

TEST(OrbDebug, OutLogMessage) {
    std::string out = "old";
    // The result replaces the old content and is not appended to it. A null trace still yields the
    // line break that comes before a trace.
    OrbDebug::OutLogMessage(nullptr, out);
    EXPECT_EQ(out, "\n");
    OrbDebug::OutLogMessage("trace", out);
    EXPECT_EQ(out, "\ntrace");
}

}  // namespace
