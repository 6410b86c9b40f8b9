// The game's made sounds: each clip is, sample for sample, the WAV file the
// game shipped before it made them (pinned by the FNV-1a hash and size of
// those files), and the game's paths play them with no file in the assets.
#include "game/made_sounds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "game/component_catalogue.h"
#include "host/audio/audio.h"
#include "host/testing/test_world.h"

namespace {

std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// The shipped WAV files' hashes and sizes (16-bit mono 22050 Hz).
struct Pinned {
    const char* path;
    std::uint64_t fnv;
    std::size_t bytes;
};
constexpr Pinned kPinned[] = {
    {"Sounds/Crush", 0x82733497126e5b04ull, 12392},   {"Sounds/Obstacle", 0x91f31c33310c266full, 19888},
    {"Sounds/CupFull", 0xd5bc1e56d9b43180ull, 26504}, {"Sounds/Win", 0x2c4b83ea4cf949d6ull, 44144},
    {"Sounds/Loss", 0xb98780f26232c968ull, 44144},    {"Sounds/Click", 0x71ff4fe043d09d90ull, 2248},
    {"Sounds/Music", 0x18974eb31b8e609aull, 282284}};

TEST(MadeSounds, EachClipIsTheShippedFileSampleForSample) {
    ASSERT_EQ(std::size(kPinned), game::kMadeSoundCount);
    for (std::size_t i = 0; i < game::kMadeSoundCount; ++i) {
        const game::MadeSound& s = game::kMadeSounds[i];
        SCOPED_TRACE(s.path);
        EXPECT_STREQ(s.path, kPinned[i].path);
        const std::string wav = host::WavBytes(s.make());
        EXPECT_EQ(wav.size(), kPinned[i].bytes);
        EXPECT_EQ(Fnv1a64(wav), kPinned[i].fnv);
    }
}

TEST(MadeSounds, TheGamesPathsLoadThemWithoutAFile) {
    host::testing::TestWorld tw;
    tw.UseTempAssets();  // an asset root with no Sounds/ at all
    game::RegisterGameComponents();
    for (const game::MadeSound& s : game::kMadeSounds) {
        SCOPED_TRACE(s.path);
        const auto clip = host::Audio::LoadClip(s.path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sampleRate, game::kMadeSoundRate);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_EQ(clip->samples, s.make().samples);
    }
    EXPECT_TRUE(tw.Errors().empty()) << tw.Errors().front();
    host::Audio::Reset();
}

}  // namespace
