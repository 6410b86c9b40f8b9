// Log lines: fan-out to the installed sinks, a sink that logs or removes
// itself, and no allocation per line once warm (also inside a steady frame).
#include "host/core/log.h"

#include <gtest/gtest.h>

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
        lastSize = line.text.size();
        lastObject.assign(line.object);
    }
};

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
    EXPECT_EQ(a.lastObject, "");
    host::log::Warning("again", o);
    EXPECT_EQ(b.lastObject, "Hammer");
}

// Logs a line of its own from inside Write, once, then removes itself.
struct EchoSink : host::LogSink {
    std::string got;
    void Write(const host::LogLine& line) override {
        got += line.text + ";";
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
    host::log::AddSink(&echo);
    host::log::Info("first with a text longer than any short-string buffer");
    host::log::Info("second");
    EXPECT_EQ(echo.got, "first with a text longer than any short-string buffer;echo;");
    EXPECT_EQ(counter.lines, 3);
    EXPECT_EQ(counter.lastSize, 6u);
}

TEST(Log, WritingALineAllocatesNothingOnceWarm) {
    CountingSink sink;
    ScopedSink s(&sink);
    host::World world;
    host::SceneObject* o = world.CreateObject("a scene object with a long name, past any inline buffer");
    const std::string text(200, 'x');
    host::log::Info(text, o);  // warm: the buffers grow to the longest line
    host::testing::AllocationCounter count;
    for (int i = 0; i < 100; ++i) {
        host::log::Info(text, o);
        host::log::Warning("长按");
        host::log::Error(std::string_view(text).substr(0, 20), o);
    }
    EXPECT_EQ(count.Allocations(), 0u);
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
    for (int i = 0; i < 10; ++i) world.Step(1.0 / 60);
    host::testing::AllocationCounter count;
    for (int i = 0; i < 60; ++i) world.Step(1.0 / 60);
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_EQ(sink.lines, 8 * 70) << "ticks from the first frame on";
}

}  // namespace
