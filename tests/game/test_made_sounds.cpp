// The game's made sounds: each clip is, byte for byte as a WAV file, the file
// the game shipped before it made them (game::kMadeSounds pins those files'
// FNV-1a hashes and sizes), and the game's paths play them with no file in
// the assets.
#include "game/made_sounds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "game/component_catalogue.h"
#include "host/audio/audio.h"
#include "host/testing/test_world.h"

namespace {

TEST(MadeSounds, EachClipIsTheShippedFileByteForByte) {
    for (const game::MadeSound& s : game::kMadeSounds) {
        SCOPED_TRACE(s.path);
        const std::string wav = host::WavBytes(s.make());
        EXPECT_EQ(wav.size(), s.wavBytes);
        EXPECT_EQ(game::Fnv1a64(wav), s.wavFnv1a);
        EXPECT_TRUE(game::MadeSoundMatchesItsFile(s));
    }
}

TEST(MadeSounds, TheHashTellsOneChangedByte) {
    EXPECT_EQ(game::Fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(game::Fnv1a64("a"), 0xaf63dc4c8601ec8cull);  // the published FNV-1a test value
    game::MadeSound wrong = game::kMadeSounds[0];
    ++wrong.wavFnv1a;
    EXPECT_FALSE(game::MadeSoundMatchesItsFile(wrong));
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
