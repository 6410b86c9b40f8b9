// The SDL sound output, through its pull function (no audio device here):
// the buffer SDL asks for is filled from the host's mixer, or with silence;
// the device opens under SDL's dummy driver, and a driver that cannot start
// gives one warning and leaves the game silent.
#include "backend/sdl_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/audio/audio.h"
#include "host/testing/test_world.h"

namespace {

using backend::SdlAudio;
using host::Audio;

// The samples are signed 16-bit values, and the returned string holds the bytes of a whole WAV
// file, ready to be stored as a test asset.
std::string MonoWav(const std::vector<std::int16_t>& samples, unsigned rate) {
    host::SoundClip clip;
    clip.sampleRate = static_cast<int>(rate);
    clip.channels = 1;
    clip.samples = samples;
    return host::WavBytes(clip);
}

class SdlAudioTest : public ::testing::Test {
protected:
    SdlAudioTest() { tw.UseTempAssets(); }
    // Audio's state is static and outlives the fixture, so an output or sound left by one test
    // would reach the next without this reset.
    ~SdlAudioTest() override { Audio::Reset(); }
    // Each float starts at -5, outside the normal -1 to 1 range, so a sample that the callback
    // leaves unwritten fails the comparison. The length is passed in bytes, not in frames or
    // floats.
    static std::vector<float> Pull(std::size_t frames) {
        std::vector<float> out(frames * SdlAudio::kChannels, -5.0f);
        SdlAudio::Pull(nullptr, reinterpret_cast<std::uint8_t*>(out.data()),
                       static_cast<int>(out.size() * sizeof(float)));
        return out;
    }
    host::testing::TestWorld tw;
};

TEST_F(SdlAudioTest, PullFillsTheDeviceBufferFromTheMixer) {
    tw.Asset("Sounds/a.wav", MonoWav({16384, -16384}, 44100));
    Audio::OpenOutput(44100, SdlAudio::kChannels);
    Audio::Play("Sounds/a");
    // 16384 / 32768 = 0.5, and the mono sample goes to both channels. The clip has two frames, so
    // the third one pulled is silence.
    EXPECT_EQ(Pull(3), (std::vector<float>{0.5f, 0.5f, -0.5f, -0.5f, 0.0f, 0.0f}));
}

TEST_F(SdlAudioTest, PullGivesSilenceWhileTheOutputIsClosed) {
    const std::vector<float> out = Pull(16);
    EXPECT_EQ(out, std::vector<float>(32, 0.0f));
}

TEST_F(SdlAudioTest, PullGivesSilenceWhenTheOutputHasAnotherChannelCount) {
    tw.Asset("Sounds/a.wav", MonoWav({16384, 16384}, 44100));
    // One channel here against the kChannels that Pull asks for; the clip is loud, so zeros can't
    // come from its content.
    Audio::OpenOutput(44100, 1);
    Audio::Play("Sounds/a");
    EXPECT_EQ(Pull(2), std::vector<float>(4, 0.0f));
}

TEST_F(SdlAudioTest, TheDeviceOpensUnderTheDummyDriverAndClosesTheOutputWithIt) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudio audio;
    ASSERT_TRUE(audio.Open()) << (tw.Warnings().empty() ? "" : tw.Warnings().front());
    EXPECT_TRUE(Audio::OutputOpen());
    EXPECT_GE(audio.SampleRate(), 1000);
    EXPECT_TRUE(audio.Open()) << "opening again keeps the device";
    audio.Close();
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_FALSE(Audio::OutputOpen());
    EXPECT_TRUE(tw.Warnings().empty());
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SdlAudioTest, ADriverThatCannotStartGivesOneWarningAndSilence) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudio audio;
    EXPECT_FALSE(audio.Open());
    // The second failure must return false again without adding to the warnings counted next.
    EXPECT_FALSE(audio.Open());
    ASSERT_EQ(tw.Warnings().size(), 1u);
    EXPECT_NE(tw.Warnings()[0].find("no sound"), std::string::npos) << tw.Warnings()[0];
    EXPECT_FALSE(Audio::OutputOpen());
    Audio::Play("Sounds/a");
    EXPECT_EQ(Audio::PlayCount(), 1u) << "the game goes on, counted and silent";
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
