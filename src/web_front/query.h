// The browser page's options, read from the page address's query string
// ("autoplay=1&levels=3&seed=7&speed=4&mute=1", without the "?"). Keys:
//   autoplay=1|0   the autoplay player plays through pointer events
//   levels=N|all   with autoplay: stop playing after N won levels (1..100000)
//   seed=N         the world's random source (0..2^64-1)
//   speed=X        game seconds per wall second, finite, 0.1..64
//   mute=1|0       no sound output
//   reducedMotion=1|0  fewer particles and little shake (the page adds it
//                  when the browser's prefers-reduced-motion asks)
//   verbose=1|0    info lines in the browser's console too (by default
//                  warnings and errors only, as the desktop player's console)
// Rule a caller must know: parsing never fails as a whole. Unknown keys are
// ignored; a key whose value is bad keeps its default and adds one line to
// `errors` (the caller logs them). Keys and values are URL-decoded ("%20",
// "+"); a repeated key takes its last value; a leading "?" is skipped. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace web_front {

struct PageOptions {
    static constexpr double kMinSpeed = 0.1;
    static constexpr double kMaxSpeed = 64;
    static constexpr int kMaxLevels = 100000;

    bool autoplay = false;
    int levels = 0;  // 0: every level of the tables
    std::uint64_t seed = 1;
    double speed = 1;
    bool mute = false;
    bool reducedMotion = false;
    bool verbose = false;
};

PageOptions ParseQuery(std::string_view query, std::vector<std::string>& errors);

// "%41+b" -> "A b"; a "%" not followed by two hex digits stays as it is.
std::string UrlDecode(std::string_view text);

}  // namespace web_front
