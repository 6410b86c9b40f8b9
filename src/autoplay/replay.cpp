// Pointer logs: text form, checked reader, replay, and the state hash.
#include "autoplay/replay.h"

#include <cmath>
#include <cstring>

#include "data/data_center.h"
#include "framework/value_forms.h"
#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/io/storage.h"

namespace autoplay {

namespace {

// The writer and the reader share these two constants, so a log opens with exactly what the reader
// asks for. Raising the number makes the reader refuse logs written with the old one.
constexpr const char* kMagic = "juicebelt-replay";
constexpr int kFormat = 1;

// ParsePointerLog matches these same words, so a new phase has to be added in both places. A value
// outside the enum gives "?", which the reader refuses.
const char* PhaseName(host::PointerPhase p) {
    switch (p) {
        case host::PointerPhase::Down: return "down";
        case host::PointerPhase::Move: return "move";
        case host::PointerPhase::Up: return "up";
    }
    return "?";
}

// Splits at runs of blanks (space, tab, CR).
std::vector<std::string_view> Words(std::string_view line) {
    // The words are views into the caller's text and live no longer than it does. None is empty,
    // so the parser may look at w[0][0] once it knows there is a word.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Turns the words of one line into numbers and puts the source name and line number in front of
// each error. It holds a view of the source name, so that text must outlive it.
class LineReader {
public:
    LineReader(std::string_view source, std::size_t line) : source_(source), line_(line) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw host::GameError(std::string(source_) + ":" + std::to_string(line_) + ": " + what);
    }
    // Decimal digits only, any value up to 2^64 - 1 (every seed a run can
    // record); a larger number is refused, never wrapped.
    std::uint64_t Unsigned(std::string_view word, const char* what) const {
        if (word.empty() || word.size() > 20) Fail(std::string("not a ") + what + ": " + fw::Quoted(word));
        std::uint64_t v = 0;
        for (char c : word) {
            if (c < '0' || c > '9') Fail(std::string("not a ") + what + ": " + fw::Quoted(word));
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Tests before multiplying, because unsigned arithmetic would wrap silently. With v =
            // 1844674407370955161 a next digit 5 still fits and gives 2^64 - 1, while a 6 lowers
            // the limit to 1844674407370955160 and fails.
            if (v > (UINT64_MAX - digit) / 10) Fail(std::string(what) + " out of range: " + fw::Quoted(word));
            v = v * 10 + digit;
        }
        return v;
    }
    // Catches the parser's own error and raises it again with the file and line. Fail never
    // returns, so the catch branch needs no value.
    float Float(std::string_view word, const char* what) const {
        try {
            return fw::ParseFloat(word);
        } catch (const host::GameError&) {
            Fail(std::string("not a ") + what + ": " + fw::Quoted(word));
        }
    }

private:
    std::string_view source_;
    std::size_t line_;
};

// The hash is carried on through h, so the order of the calls is part of the result. The product
// wraps modulo 2^64, which is defined for unsigned values.
void Mix(std::uint64_t& h, const void* bytes, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
}

// Takes the bytes out by shifting instead of reading memory, so the hash doesn't depend on the
// machine's byte order: 258 is mixed as 2, 1 and six zeros.
void MixInt(std::uint64_t& h, std::int64_t v) {
    unsigned char b[8];
    const auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    Mix(h, b, 8);
}

// The closing zero byte keeps neighbouring texts apart: without it "ab" then "c" would hash like
// "a" then "bc".
void MixText(std::uint64_t& h, std::string_view s) {
    Mix(h, s.data(), s.size());
    const unsigned char zero = 0;
    Mix(h, &zero, 1);
}

// Rounding hides tiny float differences: 1.2341 and 1.2344 both become 1234. NaN and the
// infinities have no integer to round to, so they share one fixed marker.
std::int64_t Thousandths(float v) {
    if (!std::isfinite(v)) return INT64_MIN;
    return static_cast<std::int64_t>(std::llround(static_cast<double>(v) * 1000.0));
}

// Inactive objects and their children are hashed too. Sibling order counts, so the same objects in
// another order give another hash.
void MixObject(std::uint64_t& h, const host::SceneObject& o) {
    MixText(h, o.Name());
    const unsigned char active = o.ActiveSelf() ? 1 : 0;
    Mix(h, &active, 1);
    const host::Vec3 p = o.Position();
    MixInt(h, Thousandths(p.x));
    MixInt(h, Thousandths(p.y));
    MixInt(h, Thousandths(p.z));
    for (const host::SceneObject* c : o.Children()) MixObject(h, *c);
}

}  // namespace

std::string FormatPointerLog(const PointerLog& log) {
    std::string out = std::string(kMagic) + " " + std::to_string(kFormat) + "\n";
    out += "seed " + std::to_string(log.seed) + "\n";
    // A header line must have exactly one value, so an empty version is written as "-" and the
    // reader turns it back into an empty text.
    out += "version " + (log.version.empty() ? std::string("-") : log.version) + "\n";
    out += "fps " + fw::DoubleToText(log.fps) + "\n";
    out += "frames " + std::to_string(log.frames) + "\n";
    out += "# frame phase x y\n";
    for (const RecordedEvent& e : log.events) {
        out += std::to_string(e.frame) + " " + PhaseName(e.event.phase) + " " + fw::FloatToText(e.event.position.x) +
               " " + fw::FloatToText(e.event.position.y) + "\n";
    }
    return out;
}

// Goes through the text line by line in one pass: first the format line, then the header lines in
// any order, then the events. Each fault throws at once, so the caller gets a complete log or
// none.
PointerLog ParsePointerLog(std::string_view text, std::string_view source) {
    PointerLog log;
    bool magic = false, seed = false, version = false, fps = false, frames = false;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const LineReader r(source, lineNo);
        // Runs before comments are skipped, so a NUL byte is refused even in a comment line.
        if (line.find('\0') != std::string_view::npos) r.Fail("a NUL byte in the line");
        const std::vector<std::string_view> w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        if (!magic) {
            if (w.size() != 2 || w[0] != kMagic)
                r.Fail(std::string("not a pointer log (expected \"") + kMagic + " " + std::to_string(kFormat) + "\")");
            if (r.Unsigned(w[1], "format version") != kFormat) {
                r.Fail("unknown format version " + std::string(w[1]) + " (this game reads " + std::to_string(kFormat) +
                       ")");
            }
            magic = true;
            continue;
        }
        const bool header = w[0] == "seed" || w[0] == "version" || w[0] == "fps" || w[0] == "frames";
        if (header) {
            if (w.size() != 2) r.Fail("\"" + std::string(w[0]) + "\" takes one value");
            if (!log.events.empty()) r.Fail("header line \"" + std::string(w[0]) + "\" after the events");
            // Picks the flag that belongs to this key, so one check finds duplicates for all four.
            // The version flag serves just that purpose: a log without a version is accepted.
            bool& seen = w[0] == "seed" ? seed : w[0] == "version" ? version : w[0] == "fps" ? fps : frames;
            if (seen) r.Fail("\"" + std::string(w[0]) + "\" given twice");
            seen = true;
            if (w[0] == "seed") log.seed = r.Unsigned(w[1], "seed");
            if (w[0] == "version") log.version = w[1] == "-" ? std::string() : std::string(w[1]);
            if (w[0] == "fps") {
                const float f = r.Float(w[1], "frame rate");
                // Written as a negated range so that NaN, which fails both comparisons, is refused
                // as well.
                if (!(f >= 1 && f <= 1000)) r.Fail("frame rate out of range 1..1000: " + std::string(w[1]));
                log.fps = f;
            }
            if (w[0] == "frames") {
                log.frames = r.Unsigned(w[1], "frame count");
                if (log.frames > kMaxReplayFrames) {
                    r.Fail("frame count " + std::string(w[1]) + " is above the cap of " +
                           std::to_string(kMaxReplayFrames) + " frames");
                }
            }
            continue;
        }
        // A misspelt header key also ends up here: "sed 42" has two words, not four, and is
        // reported as a bad event.
        if (w.size() != 4) r.Fail("expected \"<frame> <down|move|up> <x> <y>\", got " + fw::Quoted(line));
        // The frame count has to be known by now, because each event is checked against it below.
        if (!seed || !fps || !frames) r.Fail("an event before the header (seed, fps and frames) is complete");
        RecordedEvent e;
        e.frame = r.Unsigned(w[0], "frame number");
        if (w[1] == "down") {
            e.event.phase = host::PointerPhase::Down;
        } else if (w[1] == "move") {
            e.event.phase = host::PointerPhase::Move;
        } else if (w[1] == "up") {
            e.event.phase = host::PointerPhase::Up;
        } else {
            r.Fail("unknown pointer phase " + fw::Quoted(w[1]) + " (down, move or up)");
        }
        e.event.position = {r.Float(w[2], "x position"), r.Float(w[3], "y position")};
        // Equal frames are allowed, and such events keep their file order. Replayer relies on the
        // rising order, since it looks no further than the next event.
        if (!log.events.empty() && e.frame < log.events.back().frame) {
            r.Fail("frame " + std::to_string(e.frame) + " comes after frame " +
                   std::to_string(log.events.back().frame));
        }
        // An event on the frame equal to the count is still accepted: with "frames 100", 100
        // passes and 101 fails.
        if (e.frame > log.frames) {
            r.Fail("frame " + std::to_string(e.frame) + " is past the run's end (frames " + std::to_string(log.frames) +
                   ")");
        }
        log.events.push_back(e);
    }
    // Reached when the text holds nothing but blank lines and comments, since other content would
    // already have failed or set the flag.
    if (!magic) throw host::GameError(std::string(source) + ": empty, not a pointer log");
    if (!seed || !fps || !frames) {
        throw host::GameError(std::string(source) + ":" + std::to_string(lineNo) +
                              ": the header lacks seed, fps or frames");
    }
    return log;
}

void WritePointerLog(const std::filesystem::path& path, const PointerLog& log) {
    host::WriteOutputFile(path, FormatPointerLog(log));
}

PointerLog ReadPointerLog(const std::filesystem::path& path) {
    std::string why;
    const std::optional<std::string> text = host::ReadFile(path, host::read_limit::kTextAsset, &why);
    if (!text) throw host::GameError("cannot read the pointer log \"" + path.string() + "\": " + why);
    return ParsePointerLog(*text, path.string());
}

// The comparison is "at or before", so an event whose frame has already gone by is queued late
// instead of blocking those behind it. The position never moves back, so a second run needs a new
// Replayer.
void Replayer::BeforeStep(host::World& world) {
    while (next_ < log_.events.size() && log_.events[next_].frame <= world.FrameCount()) {
        world.QueuePointer(log_.events[next_].event);
        ++next_;
    }
}

// Changing the order or form of anything mixed here changes every hash, so values stored earlier
// would no longer compare.
std::uint64_t StateHash(const host::World& world) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const data::DataCenter* dc = data::DataCenter::InstanceOrNull();
    MixInt(h, dc != nullptr ? dc->Gold : 0);
    MixText(h, dc != nullptr ? std::string_view(dc->SceneId) : std::string_view());
    MixInt(h, dc != nullptr ? dc->ShowId : 0);
    for (const host::SceneObject* root : world.Roots()) MixObject(h, *root);
    MixInt(h, static_cast<std::int64_t>(world.FrameCount()));
    return h;
}

// Fills from the last digit backwards and keeps leading zeros, so the text is always 16 long: 255
// gives fourteen zeros and "ff".
std::string HashText(std::uint64_t hash) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i) {
        s[static_cast<std::size_t>(i)] = digits[hash & 15];
        hash >>= 4;
    }
    return s;
}

}  // namespace autoplay
