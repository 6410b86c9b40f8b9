// Log fan-out to the installed sinks; console by default. No allocation once warm.
#include "host/core/log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "host/core/scene.h"

namespace host {

namespace {
// Passes each log line to the installed sinks in the order they were added, or to a default
// console when there are none. Info, Warning and Error go through Write, which fills a LogLine and
// a copy of the sink list, both reused between calls unless a sink logs from inside its own Write.
// The console sink filters by level and sends the text through Render, which cuts it into pieces
// and drops or translates the markup it knows. The shared state lives in function-local statics,
// created on first use.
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
    // Reached only by a value outside the three enumerators.
    return "info";
}
}  // namespace

namespace {
// The order behind the console's threshold: with least at Warning (1), info (0) is dropped and
// error (2) is shown.
int Rank(LogLevel level) { return level == LogLevel::Info ? 0 : level == LogLevel::Warning ? 1 : 2; }

// substr stops at the end of s, so a text shorter than the prefix compares unequal instead of
// throwing.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A colour value of a <color=...> tag as 0xRRGGBB, or -1.
long ColourValue(std::string_view v) {
    if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"') v = v.substr(1, v.size() - 2);
    // Length 7 is # with six digits; at length 9 the last two characters are passed over unread.
    // "#00FF00" gives 0x00ff00.
    if (!v.empty() && v.front() == '#' && (v.size() == 7 || v.size() == 9)) {
        long rgb = 0;
        for (std::size_t i = 1; i < 7; ++i) {
            const int d = HexDigit(v[i]);
            if (d < 0) return -1;
            rgb = rgb * 16 + d;
        }
        return rgb;
    }
    static constexpr struct {
        std::string_view name;
        long rgb;
    } kNames[] = {{"red", 0xff0000},     {"green", 0x00ff00}, {"blue", 0x0000ff},   {"yellow", 0xffff00},
                  {"white", 0xffffff},   {"black", 0x000000}, {"orange", 0xffa500}, {"cyan", 0x00ffff},
                  {"magenta", 0xff00ff}, {"grey", 0x808080},  {"gray", 0x808080}};
    // Names match exactly, lower case included: "red" is found, "Red" ends at -1 and its tag stays
    // in the text.
    for (const auto& n : kNames) {
        if (n.name == v) return n.rgb;
    }
    return -1;
}

// Calls out(piece) for the pieces of `text` as shown with `markup`; no
// allocation. Returns whether terminal codes were written (a reset follows).
template <class Out>
bool Render(std::string_view text, Markup markup, Out&& out) {
    if (markup == Markup::Keep) {
        out(text);
        return false;
    }
    bool styled = false;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') continue;
        const std::size_t end = text.find('>', i);
        // With no closing bracket left there can be no further tag; the rest goes out as text
        // after the loop.
        if (end == std::string_view::npos) break;
        const std::string_view tag = text.substr(i + 1, end - i - 1);
        char code[32];
        code[0] = '\0';
        bool known = true;
        if (StartsWith(tag, "color=")) {
            const long rgb = ColourValue(tag.substr(6));
            if (rgb < 0) {
                known = false;
            } else {
                // 0xffa500 becomes 255;165;0. The longest such code is 19 characters and a
                // terminator, which fits the 32 bytes.
                std::snprintf(code, sizeof code, "\x1b[38;2;%ld;%ld;%ldm", (rgb >> 16) & 0xff, (rgb >> 8) & 0xff,
                              rgb & 0xff);
            }
        } else if (tag == "/color") {
            // 39 restores just the default foreground, so bold and italic stay on.
            std::snprintf(code, sizeof code, "\x1b[39m");
        } else if (tag == "b") {
            std::snprintf(code, sizeof code, "\x1b[1m");
        } else if (tag == "/b") {
            std::snprintf(code, sizeof code, "\x1b[22m");
        } else if (tag == "i") {
            std::snprintf(code, sizeof code, "\x1b[3m");
        } else if (tag == "/i") {
            // Size tags have no terminal code: they count as known with code left empty, and so
            // vanish in both Strip and Terminal.
            std::snprintf(code, sizeof code, "\x1b[23m");
        } else if (!(StartsWith(tag, "size=") || tag == "/size")) {
            known = false;
        }
        // An unknown tag stays in the text because from does not move. The scan resumes right
        // after its '<', so in "a < b <b>x" the stray bracket does not hide the real tag.
        if (!known) continue;
        out(text.substr(from, i - from));
        if (markup == Markup::Terminal && code[0] != '\0') {
            out(std::string_view(code));
            styled = true;
        }
        // from marks the first character not yet passed on, and i rests on the '>' for the loop to
        // step over. "<b>hi</b>" under Strip yields an empty piece, "hi" and another empty piece.
        from = end + 1;
        i = end;
    }
    out(text.substr(from));
    return styled;
}
}  // namespace

std::string RenderMarkup(std::string_view text, Markup markup) {
    std::string s;
    if (Render(text, markup, [&](std::string_view piece) { s.append(piece); })) s += "\x1b[0m";
    return s;
}

ConsoleOptions ConsoleSink::ForPlayer(bool verbose) {
    ConsoleOptions o;
    o.least = verbose ? LogLevel::Info : LogLevel::Warning;
    // Info goes to stdout and the rest to stderr; colour only where both are
    // terminals, so a pipe or file never gets terminal codes.
    o.markup = (isatty(STDOUT_FILENO) != 0 && isatty(STDERR_FILENO) != 0) ? Markup::Terminal : Markup::Strip;
    return o;
}

void ConsoleSink::Write(const LogLine& line) {
    if (Rank(line.level) < Rank(options_.least)) return;
    std::FILE* out = line.level == LogLevel::Info ? stdout : stderr;
    std::fprintf(out, "[%s] ", LevelTag(line.level));
    const bool styled = Render(line.text, options_.markup,
                               [&](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), out); });
    // The reset comes before the object name, so a tag left open in the text colours neither the
    // name nor the next line.
    if (styled) std::fputs("\x1b[0m", out);
    if (!line.object.empty()) std::fprintf(out, " (%s)", line.object.c_str());
    std::fputc('\n', out);
}

std::vector<std::string> CaptureSink::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        if (l.level == level) out.push_back(l.text);
    }
    return out;
}

// The whole text must be equal; a part of a line does not count.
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
        // The reused line may still hold the object name of the previous call.
        line.object.clear();
    }
    auto& sinks = Sinks();
    // The default console speaks only while the list is empty; installing any sink silences it.
    if (sinks.empty()) {
        DefaultConsole().Write(line);
        return;
    }
    // A copy: a sink may remove itself while writing.
    snapshot.assign(sinks.begin(), sinks.end());
    // A sink added during this loop first hears a later line. One removed during it may still be
    // called from the copy, so its object must outlive the loop.
    for (LogSink* s : snapshot) s->Write(line);
}
}  // namespace

void Write(LogLevel level, std::string_view text, const SceneObject* context) {
    WriteBuffers& b = Buffers();
    // A sink that logs arrives here while the outer call is still handing out b.line and walking
    // b.snapshot; filling those again would change the line for the remaining sinks and upset the
    // loop.
    if (b.busy) {
        LogLine line;
        std::vector<LogSink*> snapshot;
        WriteWith(line, snapshot, level, text, context);
        return;
    }
    // The destructor clears the flag even when a sink throws; otherwise later calls would keep
    // taking the allocating path.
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

// Duplicates are not checked: a sink added twice gets each line twice, and RemoveSink takes out
// both entries.
void AddSink(LogSink* sink) { Sinks().push_back(sink); }
void RemoveSink(LogSink* sink) {
    auto& s = Sinks();
    // A sink that is not installed leaves the list as it was.
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}
void ClearSinks() { Sinks().clear(); }

}  // namespace log
}  // namespace host
