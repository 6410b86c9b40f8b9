// The strategy players' parameters.
#include "autoplay/profiles.h"

#include <array>

namespace autoplay {

namespace {

// One row per player. The skilled player is the autoplay: a person's 150 ms
// reaction, never late, never blind. The novice reacts in about half a second,
// holds and lets go late and overlooks every other obstacle.
constexpr std::array kProfiles{
    Profile{.name = "skilled", .strategy = Strategy::Watchful, .reactionSeconds = 0.15},
    Profile{.name = "novice",
            .strategy = Strategy::Watchful,
            .reactionSeconds = 0.35,
            .reactionSpread = 0.2,
            .pressLate = 0.3,
            .releaseLate = 0.25,
            .missChance = 0.5f},
    Profile{.name = "hold always", .strategy = Strategy::HoldAlways, .reactionSeconds = 0.3, .reactionSpread = 0.2},
    Profile{.name = "tap only",
            .strategy = Strategy::TapOnly,
            .reactionSeconds = 0.3,
            .reactionSpread = 0.2,
            .tapEvery = 0.35},
};

// The autoplay of the program and the tests: the skilled player who now and then watches the video.
constexpr Profile kAutoplay{
    .name = "skilled", .strategy = Strategy::Watchful, .reactionSeconds = 0.15, .videoChance = 0.25f};

}  // namespace

std::span<const Profile> Profiles() { return kProfiles; }

const Profile* FindProfile(std::string_view name) {
    for (const Profile& p : kProfiles) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

const Profile& SkilledProfile() { return kAutoplay; }

}  // namespace autoplay
