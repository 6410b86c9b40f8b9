// Log fan-out to the installed sinks; console by default. No allocation once warm.
#include "host/core/log.h"

#include <algorithm>
#include <cstdio>

#include "host/core/scene.h"

namespace host {

namespace {
std::vector<LogSink*>& Sinks() {
    static std::vector<LogSink*> sinks;
    return sinks;
}
ConsoleSink& DefaultConsole() {
    static ConsoleSink console;
    return console;
}
const char* LevelTag(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}
}  // namespace

void ConsoleSink::Write(const LogLine& line) {
    std::FILE* out = line.level == LogLevel::Info ? stdout : stderr;
    if (line.object.empty()) {
        std::fprintf(out, "[%s] %s\n", LevelTag(line.level), line.text.c_str());
    } else {
        std::fprintf(out, "[%s] %s (%s)\n", LevelTag(line.level), line.text.c_str(), line.object.c_str());
    }
}

std::vector<std::string> CaptureSink::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        if (l.level == level) out.push_back(l.text);
    }
    return out;
}

bool CaptureSink::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.level == level && l.text == text; });
}

namespace log {

namespace {
// The line and the sink list being written, reused: once their buffers have
// grown to the longest line, logging allocates nothing (a hold of the hammer
// logs a line every frame). A sink that logs itself gets fresh buffers.
struct WriteBuffers {
    LogLine line;
    std::vector<LogSink*> snapshot;
    bool busy = false;
};
WriteBuffers& Buffers() {
    static WriteBuffers b;
    return b;
}

void WriteWith(LogLine& line, std::vector<LogSink*>& snapshot, LogLevel level, std::string_view text,
               const SceneObject* context) {
    line.level = level;
    line.text.assign(text.data(), text.size());
    if (context != nullptr) {
        line.object.assign(context->Name());
    } else {
        line.object.clear();
    }
    auto& sinks = Sinks();
    if (sinks.empty()) {
        DefaultConsole().Write(line);
        return;
    }
    // A copy: a sink may remove itself while writing.
    snapshot.assign(sinks.begin(), sinks.end());
    for (LogSink* s : snapshot) s->Write(line);
}
}  // namespace

void Write(LogLevel level, std::string_view text, const SceneObject* context) {
    WriteBuffers& b = Buffers();
    if (b.busy) {
        LogLine line;
        std::vector<LogSink*> snapshot;
        WriteWith(line, snapshot, level, text, context);
        return;
    }
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(b.busy);
    WriteWith(b.line, b.snapshot, level, text, context);
}

void Info(std::string_view text, const SceneObject* context) { Write(LogLevel::Info, text, context); }
void Warning(std::string_view text, const SceneObject* context) { Write(LogLevel::Warning, text, context); }
void Error(std::string_view text, const SceneObject* context) { Write(LogLevel::Error, text, context); }

void AddSink(LogSink* sink) { Sinks().push_back(sink); }
void RemoveSink(LogSink* sink) {
    auto& s = Sinks();
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}
void ClearSinks() { Sinks().clear(); }

}  // namespace log
}  // namespace host
