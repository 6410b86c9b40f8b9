// Log lines of the runtime and the game: plain, warning and error, optionally
// attached to a scene object (its name is shown). Lines go to the sinks that
// are installed; with none, to the console. Texts are UTF-8 and passed through
// unchanged. Writing a line allocates nothing once warm (beyond what a sink
// does with it). Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

class SceneObject;

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
    std::string object;  // name of the attached scene object, empty when none
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogLine& line) = 0;
};

// Colour markup in log texts ("<color=#00FF00>won</color>", "<color=red>",
// "<b>", "<i>", "<size=20>"): kept as written, stripped, or turned into a
// terminal's colour and weight codes. Other text in angle brackets is text.
enum class Markup { Keep, Strip, Terminal };

// The text as a console with `markup` shows it (tests; the sink writes the
// same without building a string).
std::string RenderMarkup(std::string_view text, Markup markup);

struct ConsoleOptions {
    LogLevel least = LogLevel::Info;  // lines below this level are not shown
    Markup markup = Markup::Keep;
};

// Writes "[info] text", "[warning] text", "[error] text" (with " (object)" when
// attached) to stdout (info) / stderr (warnings, errors). By default every
// line, markup as written.
class ConsoleSink final : public LogSink {
public:
    ConsoleSink() = default;
    explicit ConsoleSink(ConsoleOptions options) : options_(options) {}
    void Write(const LogLine& line) override;

    // A player's console: warnings and errors (info too when verbose),
    // markup in colour on a terminal and stripped in a pipe or file.
    static ConsoleOptions ForPlayer(bool verbose);

private:
    ConsoleOptions options_;
};

// Keeps every line, for tests.
class CaptureSink final : public LogSink {
public:
    void Write(const LogLine& line) override { lines.push_back(line); }
    std::vector<LogLine> lines;
    // Texts of the lines of one level, in order.
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(LogLevel level, std::string_view text) const;
    void Clear() { lines.clear(); }
};

namespace log {
void Info(std::string_view text, const SceneObject* context = nullptr);
void Warning(std::string_view text, const SceneObject* context = nullptr);
void Error(std::string_view text, const SceneObject* context = nullptr);
void Write(LogLevel level, std::string_view text, const SceneObject* context = nullptr);

// Sinks are not owned. With no sink installed, a ConsoleSink is used.
void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
void ClearSinks();
}  // namespace log

// Installs a sink for its lifetime (tests: ScopedLogCapture cap; cap.sink.lines).
class ScopedLogCapture {
public:
    ScopedLogCapture() { log::AddSink(&sink); }
    ~ScopedLogCapture() { log::RemoveSink(&sink); }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CaptureSink sink;
};

}  // namespace host
