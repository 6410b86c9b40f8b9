// Recorded pointer input and its replay, and the state hash that tells two
// runs apart. A run is a function of its seed and its pointer input: the
// world steps at a fixed rate with a seeded random source, so feeding the
// same events at the same frames over a fresh data directory gives the same
// run, and the same hash at its end.
//
// The log file (text, one item a line, '#' starts a comment line):
//   juicebelt-replay 1          format and its version (first line)
//   seed 42                     the world's random seed
//   version 1.1.0               the game version that recorded it
//   fps 60                      simulation steps per game second
//   frames 12345                frames the run lasted (the replay runs as many;
//                               at most kMaxReplayFrames)
//   <frame> <phase> <x> <y>     one pointer event: queued before that frame
//                               was stepped (the frame count then), phase
//                               down | move | up, x and y in screen pixels
// Events are in frame order. Numbers use a '.' point whatever the locale.
//
// Rule for callers: ReadPointerLog raises host::GameError on any fault,
// naming the file and the line ("replay.txt:7: ..."); nothing half-read is
// returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/systems/input.h"

namespace host {
class World;
}

namespace autoplay {

// The most frames a replay runs: the program's cap on --frames, so a log
// cannot ask for a run that goes on until killed.
constexpr std::uint64_t kMaxReplayFrames = 100000000;

struct RecordedEvent {
    std::uint64_t frame = 0;  // the world's frame count when it was queued
    host::PointerEvent event;
};

struct PointerLog {
    std::uint64_t seed = 1;
    std::string version;
    double fps = 60;
    std::uint64_t frames = 0;
    std::vector<RecordedEvent> events;
};

// The file's text, and the reader (`source` names the file in errors).
std::string FormatPointerLog(const PointerLog& log);
PointerLog ParsePointerLog(std::string_view text, std::string_view source);
void WritePointerLog(const std::filesystem::path& path, const PointerLog& log);
PointerLog ReadPointerLog(const std::filesystem::path& path);

// Feeds a log's events to a world at their frames.
class Replayer {
public:
    explicit Replayer(const PointerLog& log) : log_(log) {}
    // Queues every event recorded for the world's current frame count; call
    // before each World::Step.
    void BeforeStep(host::World& world);
    bool Done() const { return next_ >= log_.events.size(); }
    std::size_t Fed() const { return next_; }

private:
    const PointerLog& log_;
    std::size_t next_ = 0;
};

// FNV-1a (64 bit) over, in this order: the gold, the level (the saved
// scene id's text), the shown level, then every scene object depth first
// from the roots in order (name bytes and a 0 byte, its own active flag as
// one byte, its world position x, y, z each rounded to a thousandth as a
// 64-bit integer), and last the frame count. Integers are hashed as 8 bytes,
// little end first. Without a published data center the first three are 0,
// "" and 0.
std::uint64_t StateHash(const host::World& world);
// The hash as 16 hexadecimal digits.
std::string HashText(std::uint64_t hash);

}  // namespace autoplay
