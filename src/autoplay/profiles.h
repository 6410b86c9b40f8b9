// The strategy players' profiles: every parameter of every named player in
// one table, so a balance run and a test name a player by its text and a
// designer tunes it in one place. A profile says how a person plays a level
// run (the main page is played alike by all: buy what the gold covers, start).
//
// Rule for callers: a profile only shapes when the player's pointer events
// happen; it never lets the player see or do more than a person could.
#pragma once

#include <span>
#include <string_view>

namespace autoplay {

enum class Strategy {
    Watchful,    // holds the touch area, lets go before an obstacle comes under the hammer
    HoldAlways,  // presses at the start of the run and never lets go
    TapOnly,     // taps the touch area again and again, never holds
};

struct Profile {
    std::string_view name;
    Strategy strategy = Strategy::Watchful;
    double reactionSeconds = 0.15;  // age of the snapshot decisions are made from
    double reactionSpread = 0;      // each press, release or tap comes up to this much later again (uniform)
    double pressLate = 0;           // a watchful player presses this much after the belt is clear
    double releaseLate = 0;         // ... and lets go this much after it saw an obstacle coming
    float missChance = 0;           // chance that an obstacle goes unnoticed (decided once per obstacle)
    double tapEvery = 0.4;          // a tapping player's seconds between two taps (before the spread)
    float videoChance = 0;          // chance per main-page visit to watch the rewarded video
};

// The named profiles, in the report's order: "skilled", "novice", "hold always", "tap only".
std::span<const Profile> Profiles();
// The profile of that name, or null.
const Profile* FindProfile(std::string_view name);
// The autoplay player of `juicebelt --autoplay` and the tests: "skilled", with the video now and then.
const Profile& SkilledProfile();

}  // namespace autoplay
