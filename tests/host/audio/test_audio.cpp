// The audio facility: the WAV reader's checks, the null output (counted,
// silent, nothing loaded), the mixer (samples, resampling, channels, volume,
// voices), pause with the app, the sound switch in the settings store, the
// clip cache and the "no allocation once warm" promise.
#include "host/audio/audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/io/app.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

namespace {

using host::Audio;

// Writes the low byte first, the order RIFF files use. Bits above the lowest 16 are dropped, so
// 0x12345 is stored as 45 23.
void Put16(std::string& b, unsigned v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>((v >> 8) & 0xff));
}
void Put32(std::string& b, std::uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}

// The defaults describe a consistent mono 16-bit PCM format, so a test that changes one field gets
// a file with just that oddity. In the two derived fields only a negative number means "work it
// out"; zero is written as given.
struct WavSpec {
    unsigned format = 1, channels = 1, rate = 22050, bits = 16;
    int blockAlign = -1, byteRate = -1;  // -1: what the format gives
};

std::string FmtChunk(const WavSpec& w) {
    // Multiplies before dividing: stereo 16-bit gives 2 * 16 / 8 = 4 bytes a frame. A block size
    // set by hand also feeds the derived byte rate below, so those two still agree with each
    // other.
    const unsigned block = w.blockAlign >= 0 ? static_cast<unsigned>(w.blockAlign) : w.channels * w.bits / 8;
    std::string b = "fmt ";
    Put32(b, 16);
    Put16(b, w.format);
    Put16(b, w.channels);
    Put32(b, w.rate);
    Put32(b, w.byteRate >= 0 ? static_cast<unsigned>(w.byteRate) : w.rate * block);
    Put16(b, block);
    Put16(b, w.bits);
    return b;
}

// Stores two bytes a sample whatever bit depth the format chunk claims. The size is therefore even
// and the chunk needs no pad byte.
std::string DataChunk(const std::vector<std::int16_t>& samples) {
    std::string b = "data";
    Put32(b, static_cast<std::uint32_t>(samples.size() * 2));
    for (std::int16_t s : samples) Put16(b, static_cast<std::uint16_t>(s));
    return b;
}

// The RIFF size counts the four bytes of "WAVE" and the chunks, but not the eight bytes before
// them. Four mono samples give 4 + 24 + 16 = 44 in a file of 52 bytes.
std::string Riff(const std::string& chunks) {
    std::string b = "RIFF";
    Put32(b, static_cast<std::uint32_t>(4 + chunks.size()));
    return b + "WAVE" + chunks;
}

std::string Wav(const std::vector<std::int16_t>& samples, const WavSpec& w = {}) {
    return Riff(FmtChunk(w) + DataChunk(samples));
}

TEST(ParseWav, ReadsMonoSamplesAndTheFormat) {
    std::string fault;
    const auto clip = host::ParseWav(Wav({0, 1000, -32768, 32767}), &fault);
    ASSERT_TRUE(clip) << fault;
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_EQ(clip->channels, 1);
    // The two extremes show that the bytes are joined as signed 16-bit values, with no clamping or
    // loss of sign.
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{0, 1000, -32768, 32767}));
    EXPECT_EQ(clip->Frames(), 4u);
}

TEST(ParseWav, ReadsStereoFramesInterleaved) {
    WavSpec w;
    w.channels = 2;
    w.rate = 44100;
    const auto clip = host::ParseWav(Wav({1, 2, 3, 4}, w));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->Frames(), 2u);
}

TEST(ParseWav, SkipsOtherChunksWithTheirPadByte) {
    std::string list = "LIST";
    // The size field says 3 although four bytes follow, because RIFF leaves the pad byte out of
    // the count. A reader that stepped by 3 would look for the next chunk one byte early.
    Put32(list, 3);
    list += "abc";
    list.push_back('\0');  // pad to even
    const auto clip = host::ParseWav(Riff(list + FmtChunk({}) + DataChunk({7, 8})));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{7, 8}));
}

TEST(ParseWav, ReadsTheExtensibleFormatWhenItIsPcm) {
    std::string fmt = "fmt ";
    // The 40 bytes are the 16 of the plain format, 2 for the extension size and the 22 of the
    // extension itself: 2 valid bits, 4 channel mask, 16 GUID.
    Put32(fmt, 40);
    Put16(fmt, 0xFFFE);
    Put16(fmt, 1);
    Put32(fmt, 22050);
    Put32(fmt, 44100);
    Put16(fmt, 2);
    Put16(fmt, 16);
    Put16(fmt, 22);  // extension size
    Put16(fmt, 16);  // valid bits
    Put32(fmt, 4);   // channel mask
    Put16(fmt, 1);   // sub-format: PCM, then the rest of the GUID
    // These 14 bytes are filler and not the standard tail of the PCM GUID, yet the clip must be
    // accepted.
    fmt += std::string(14, '\x01');
    const auto clip = host::ParseWav(Riff(fmt + DataChunk({5})));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, std::vector<std::int16_t>{5});
}

// One row of the refusal table: a label for the test's trace, the file's bytes, and text that must
// occur somewhere in the reported fault.
struct BrokenWav {
    const char* what;
    std::string bytes;
    const char* fault;  // a part of the fault's words
};

// Most rows keep the rest of the file consistent, so that the named check is the one that refuses
// it. Keep that when adding a row, or an earlier check may answer with other words.
std::vector<BrokenWav> BrokenWavs() {
    const std::string good = Wav({1, 2, 3, 4});
    std::vector<BrokenWav> cases;
    cases.push_back({"empty", "", "not a RIFF/WAVE file"});
    cases.push_back({"another RIFF kind", "RIFF\x04\0\0\0AVI ", "not a RIFF/WAVE file"});
    {
        std::string b = good;
        // Byte 4 is the low byte of the RIFF size. It goes from 44 to 255, while only 44 bytes
        // follow the size field.
        b[4] = '\xff';  // RIFF size far beyond the file
        cases.push_back({"RIFF size past the end", b, "RIFF size runs past the end"});
    }
    // The explicit length of 15 is needed because the literal contains zero bytes, at which a
    // plain C string would end. A RIFF size of 0 cannot even cover the word "WAVE".
    cases.push_back({"RIFF size below its own header", std::string("RIFF\0\0\0\0WAVE\0\0\xff", 15), "leaves no room"});
    cases.push_back({"cut inside the data", good.substr(0, good.size() - 2), "RIFF size runs past the end"});
    {
        std::string b = good.substr(0, good.size() - 2);
        // The RIFF size drops from 44 to 42 and fits the shortened file again, so the outer check
        // passes. The data chunk still claims 8 bytes with 6 left. Changing one byte is enough, as
        // 44 - 2 needs no borrow.
        b[4] = static_cast<char>(b[4] - 2);  // RIFF size agrees, the data chunk's does not
        cases.push_back({"data chunk past the end", b, "chunk \"data\" runs past the end"});
    }
    {
        std::string fmt = "fmt ";
        Put32(fmt, 8);
        fmt += std::string(8, '\0');
        cases.push_back({"short fmt", Riff(fmt + DataChunk({1})), "shorter than 16 bytes"});
    }
    {
        WavSpec w;
        // With 32 bits the block size becomes 4 and the byte rate 88200, which agree with each
        // other. The format code is then the only ground for refusal.
        w.format = 3;
        w.bits = 32;
        cases.push_back({"float samples", Wav({1, 2}, w), "is not PCM"});
    }
    {
        WavSpec w;
        w.bits = 8;
        cases.push_back({"8-bit samples", Wav({1, 2}, w), "8 bits per sample"});
    }
    {
        WavSpec w;
        w.channels = 3;
        cases.push_back({"three channels", Wav({1, 2, 3}, w), "3 channels"});
    }
    {
        WavSpec w;
        // Block size and byte rate both come out as 0 here, so the channel count has to be refused
        // before anything is divided by the block size.
        w.channels = 0;
        cases.push_back({"no channels", Wav({1}, w), "0 channels"});
    }
    {
        WavSpec w;
        w.rate = 500;
        cases.push_back({"rate too low", Wav({1}, w), "sample rate 500 Hz"});
    }
    {
        WavSpec w;
        w.rate = 0;
        cases.push_back({"rate zero", Wav({1}, w), "sample rate 0 Hz"});
    }
    {
        WavSpec w;
        // The byte rate is derived from this 4 and agrees with it, at 88200. What fails is the
        // block size itself, since mono 16-bit needs 2.
        w.blockAlign = 4;
        cases.push_back({"block size wrong", Wav({1, 2}, w), "do not match"});
    }
    {
        WavSpec w;
        // The block size stays right at 2, so the byte rate should be 22050 * 2 = 44100 and only
        // that field is wrong.
        w.byteRate = 12;
        cases.push_back({"byte rate wrong", Wav({1, 2}, w), "do not match"});
    }
    cases.push_back({"data before fmt", Riff(DataChunk({1}) + FmtChunk({})), "comes before"});
    cases.push_back({"no data", Riff(FmtChunk({})), "no \"data\" chunk"});
    // Both chunks are absent here, and the fault must name the format chunk, not the data chunk.
    cases.push_back({"no fmt", Riff(""), "no \"fmt \" chunk"});
    cases.push_back({"empty data", Riff(FmtChunk({}) + DataChunk({})), "holds no samples"});
    cases.push_back({"two fmt", Riff(FmtChunk({}) + FmtChunk({}) + DataChunk({1})), "two \"fmt \" chunks"});
    {
        WavSpec w;
        w.channels = 2;
        std::string data = "data";
        // A stereo 16-bit frame takes 4 bytes. The 6 bytes are all present and even in number, so
        // neither the bounds check nor padding hides the half frame.
        Put32(data, 6);  // one and a half frames
        data += std::string(6, '\0');
        cases.push_back({"half a frame", Riff(FmtChunk(w) + data), "ends inside a sample frame"});
    }
    return cases;
}

TEST(WavBytes, WritesWhatParseWavReadsBack) {
    for (int channels : {1, 2}) {
        host::SoundClip clip;
        clip.sampleRate = 11025;
        clip.channels = channels;
        // Six samples divide evenly into six mono or three stereo frames, so the same list is
        // valid on both rounds of the loop.
        clip.samples = {0, 1, -1, 32767, -32768, 1234};
        const std::string bytes = host::WavBytes(clip);
        // The header is 12 bytes of RIFF and WAVE, 24 of format chunk and 8 of data chunk header,
        // which makes 44. Six samples add 12.
        EXPECT_EQ(bytes.size(), 44u + 12u);
        std::string fault;
        const auto back = host::ParseWav(bytes, &fault);
        ASSERT_TRUE(back) << fault;
        EXPECT_EQ(back->sampleRate, 11025);
        EXPECT_EQ(back->channels, channels);
        EXPECT_EQ(back->samples, clip.samples);
    }
}

TEST(ParseWav, RefusesEachBrokenFileNamingItsFault) {
    for (const BrokenWav& c : BrokenWavs()) {
        SCOPED_TRACE(c.what);
        std::string fault;
        EXPECT_FALSE(host::ParseWav(c.bytes, &fault));
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
}

TEST(ParseWav, RefusesEveryCutOfAGoodFile) {
    const std::string good = Wav({1, 2, 3, 4, 5});
    // The RIFF size still describes the whole file, so each shorter prefix has to fail, from the
    // empty one to the one lacking just its last byte. The whole file is left out of the loop
    // because it is valid.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::string fault;
        EXPECT_FALSE(host::ParseWav(good.substr(0, n), &fault)) << n;
        EXPECT_FALSE(fault.empty()) << n;
    }
}

// Audio is used through static calls, so its state outlives a single test. The fixture gives each
// test its own asset folder and clears that state afterwards.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() { tw.UseTempAssets(); }
    // This body runs before the member tw is destroyed, so Audio is reset while the test world
    // still exists.
    ~AudioTest() override { Audio::Reset(); }
    // Takes the path as Play and LoadClip do, without the extension, and adds ".wav" for the file.
    void Clip(const std::string& path, const std::vector<std::int16_t>& samples, const WavSpec& w = {}) {
        tw.Asset(path + ".wav", Wav(samples, w));
    }
    std::vector<float> Pull(std::size_t frames) {
        // The fill of -5 lies outside the mixer's range of -1 to 1, so a sample that Mix leaves
        // unwritten shows up in a comparison. The buffer holds frames times channels, while Mix is
        // told only the frames.
        std::vector<float> out(frames * static_cast<std::size_t>(Audio::OutputChannels()), -5.0f);
        Audio::Mix(out.data(), frames);
        return out;
    }
    static bool Silent(const std::vector<float>& v) {
        // The comparison is exact: the smallest leftover signal counts as sound, and so does a
        // NaN. An empty buffer counts as silent.
        for (float x : v)
            if (x != 0.0f) return false;
        return true;
    }
    host::testing::TestWorld tw;
};

TEST_F(AudioTest, WithoutAnOutputPlayIsCountedAndNothingIsLoaded) {
    // Reading this file would log an error, so the empty error list below shows that it was not
    // opened.
    tw.Asset("Sounds/bad.wav", "not a wav");
    Audio::Play("Sounds/bad");
    Audio::Play("Sounds/bad");
    Audio::Play("Sounds/other");
    EXPECT_EQ(Audio::PlayCount(), 3u);
    EXPECT_EQ(Audio::PlayCount("Sounds/bad"), 2u);
    EXPECT_EQ(Audio::PlayCount("Sounds/none"), 0u);
    EXPECT_EQ(Audio::PlayingVoices(), 0);
    EXPECT_TRUE(tw.Errors().empty()) << "the broken file was never read";
    EXPECT_TRUE(Silent(Pull(8)));
}

TEST_F(AudioTest, MixGivesTheClipsSamplesOnBothChannels) {
    Clip("a", {16384, -16384, 8192});
    Audio::OpenOutput(22050, 2);
    Audio::Play("a");
    EXPECT_EQ(Audio::PlayingVoices(), 1);
    const std::vector<float> out = Pull(4);
    // Samples are divided by 32768, so 16384 becomes 0.5, and the mono value goes to left and
    // right. The fourth frame lies past the clip's end and is zero.
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0.5f, -0.5f, -0.5f, 0.25f, 0.25f, 0.0f, 0.0f}));
    EXPECT_EQ(Audio::PlayingVoices(), 0) << "the voice ends with its clip";
}

TEST_F(AudioTest, AClipOfHalfTheOutputRateIsStretchedWithInterpolation) {
    WavSpec w;
    w.rate = 11025;
    Clip("a", {0, 16384}, w);
    Audio::OpenOutput(22050, 1);
    Audio::Play("a");
    const std::vector<float> out = Pull(5);
    // Each output frame moves half a clip frame, through positions 0, 0.5, 1, 1.5 and 2. Position
    // 0.5 gives the mean of 0 and 0.5. Position 1.5 has no next frame to blend with and holds the
    // last one; at 2 the clip is over.
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.5f, 0.0f}));
}

TEST_F(AudioTest, AStereoClipIntoAMonoOutputIsAveraged) {
    WavSpec w;
    w.channels = 2;
    Clip("a", {16384, 0}, w);
    Audio::OpenOutput(22050, 1);
    Audio::Play("a");
    // The single frame has 0.5 on the left and 0 on the right, and their mean is 0.25. Adding them
    // would give 0.5.
    EXPECT_EQ(Pull(2), (std::vector<float>{0.25f, 0.0f}));
}

TEST_F(AudioTest, VoicesAddUpAndTheSumIsClipped) {
    Clip("a", {24576, -24576});
    Audio::OpenOutput(22050, 1);
    Audio::Play("a");
    Audio::Play("a");
    // Each voice gives 24576 / 32768 = 0.75. Two make 1.5, which is cut to 1, and the negative
    // side likewise to -1.
    EXPECT_EQ(Pull(2), (std::vector<float>{1.0f, -1.0f}));
}

TEST_F(AudioTest, VolumeScalesAVoiceAndIsClampedToOne) {
    Clip("a", {16384});
    Audio::OpenOutput(22050, 1);
    Audio::Play("a", 0.5f);
    EXPECT_EQ(Pull(1), std::vector<float>{0.25f});
    Audio::Play("a", 7.0f);
    EXPECT_EQ(Pull(1), std::vector<float>{0.5f});
    Audio::Play("a", 0.0f);
    // NaN compares false with everything, so a plain range check can let it through. Like volume
    // 0, it must start no voice. The earlier voices ended with their one-frame clip, so the count
    // has to be exactly 0.
    Audio::Play("a", std::nanf(""));
    EXPECT_EQ(Audio::PlayingVoices(), 0);
}

TEST_F(AudioTest, TheIntegerMixIsFullScale) {
    Clip("a", {16384, -32768});
    Audio::OpenOutput(22050, 1);
    Audio::Play("a");
    std::vector<std::int16_t> out(600, 99);
    Audio::Mix(out.data(), out.size());
    EXPECT_EQ(out[0], 16384);
    // Full scale on the way out is 32767, so -1.0 becomes -32767, not -32768. By the same scale
    // 0.5 gives 16383.5, which rounds to the 16384 above.
    EXPECT_EQ(out[1], -32767);
    EXPECT_EQ(out[599], 0) << "every chunk is written";
}

TEST_F(AudioTest, WithEveryVoiceBusyTheOneThatPlayedLongestGivesWay) {
    Clip("long", std::vector<std::int16_t>(100, 1000));
    Clip("new", std::vector<std::int16_t>(100, 2000));
    Audio::OpenOutput(22050, 1);
    Audio::Play("long");
    Pull(10);  // the first voice is now 10 frames in
    for (int i = 1; i < Audio::kMaxVoices; ++i) Audio::Play("long");
    Audio::Play("new");
    EXPECT_EQ(Audio::PlayingVoices(), Audio::kMaxVoices);
    // After 95 frames the newer voices still have 5 frames to go. At index 92 the sum is fifteen
    // old voices and the new one, 17000, which relies on kMaxVoices being 16. With a later voice
    // evicted it would be 14 * 1000 + 2000 = 16000.
    const std::vector<float> out = Pull(95);
    // Had a later voice given way, the first would have ended 90 frames in.
    EXPECT_EQ(out[92], (15 * 1000 + 2000) / 32768.0f);
    EXPECT_EQ(Audio::PlayingVoices(), Audio::kMaxVoices);
}

TEST_F(AudioTest, WhileTheAppIsPausedMixIsSilentAndVoicesHoldTheirPlace) {
    Clip("a", {8192, 16384});
    Audio::OpenOutput(22050, 1);
    Audio::Play("a");
    host::app::SetAudioPaused(true);
    // The pull made during the pause must not use up the clip. After resuming, playback starts at
    // the first sample, 0.25, and not two frames further on.
    EXPECT_EQ(Pull(2), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(Audio::PlayingVoices(), 1);
    host::app::SetAudioPaused(false);
    EXPECT_EQ(Pull(2), (std::vector<float>{0.25f, 0.5f}));
}

TEST_F(AudioTest, SoundIsOnWhenTheSettingsStoreHasNoSwitch) {
    EXPECT_TRUE(Audio::SoundOn());
    EXPECT_FALSE(host::prefs::HasKey(Audio::kSoundOnKey)) << "reading writes nothing";
}

TEST_F(AudioTest, TheSwitchIsReadFromTheSettingsStore) {
    host::prefs::SetInt(Audio::kSoundOnKey, 0);
    EXPECT_FALSE(Audio::SoundOn());
}

TEST_F(AudioTest, SoundOffIsKeptAcrossRuns) {
    Audio::SetSoundOn(false);
    // The key is spelled out here instead of using kSoundOnKey, so changing the constant's text
    // fails the test; saved settings depend on that name. The default of 1 shows that the 0 was
    // really stored.
    EXPECT_EQ(host::prefs::GetInt("SoundOn", 1), 0);
    // Reset and Reload come before the next read, so that the answer has to come from the saved
    // settings and not from what Audio or the store held in memory.
    Audio::Reset();
    host::prefs::Reload();
    EXPECT_FALSE(Audio::SoundOn());
    Audio::SetSoundOn(true);
    EXPECT_TRUE(Audio::SoundOn());
}

TEST_F(AudioTest, WithSoundOffPlayDoesNothingNotEvenCount) {
    Clip("a", {16384});
    Audio::OpenOutput(22050, 1);
    Audio::SetSoundOn(false);
    Audio::Play("a");
    // This differs from playing without an output, where the request is still counted.
    EXPECT_EQ(Audio::PlayCount(), 0u);
    EXPECT_EQ(Audio::PlayingVoices(), 0);
    EXPECT_TRUE(Silent(Pull(1)));
}

TEST_F(AudioTest, SwitchingSoundOffStopsWhatPlays) {
    Clip("a", {16384, 16384});
    Audio::OpenOutput(22050, 1);
    Audio::Play("a");
    Audio::SetSoundOn(false);
    EXPECT_EQ(Audio::PlayingVoices(), 0);
    EXPECT_TRUE(Silent(Pull(2)));
}

TEST_F(AudioTest, ClosingTheOutputStopsEveryVoice) {
    Clip("a", {16384, 16384});
    Audio::OpenOutput(22050, 1);
    Audio::Play("a");
    Audio::CloseOutput();
    EXPECT_FALSE(Audio::OutputOpen());
    EXPECT_EQ(Audio::PlayingVoices(), 0);
    EXPECT_TRUE(Silent(Pull(2)));
    // Pull sizes its buffer by this number, so it has to stay usable after the output is closed.
    EXPECT_EQ(Audio::OutputChannels(), 1) << "the last output's";
}

TEST_F(AudioTest, AnOutputOfThreeChannelsOrAnOddRateIsRefused) {
    EXPECT_THROW(Audio::OpenOutput(22050, 3), host::GameError);
    EXPECT_THROW(Audio::OpenOutput(0, 2), host::GameError);
    EXPECT_FALSE(Audio::OutputOpen());
}

TEST_F(AudioTest, ABrokenClipGivesOneErrorLineNamingItAndPlaysNothing) {
    tw.Asset("Sounds/bad.wav", Riff(FmtChunk({})));
    Audio::OpenOutput(22050, 1);
    Audio::Play("Sounds/bad");
    Audio::Play("Sounds/bad");
    // Two plays give one error line, so a failed load must be remembered and not tried again on
    // the next request.
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("sound \"Sounds/bad\""), std::string::npos) << tw.Errors()[0];
    EXPECT_NE(tw.Errors()[0].find("no \"data\" chunk"), std::string::npos) << tw.Errors()[0];
    EXPECT_EQ(Audio::PlayingVoices(), 0);
}

TEST_F(AudioTest, AClipAboveTheSizeLimitIsNotRead) {
    // One byte above the limit. The zeros are no valid WAV either, which is why the message is
    // checked: it must be the size that is refused, not the content.
    tw.Asset("big.wav", std::string(host::read_limit::kSound + 1, '\0'));
    EXPECT_EQ(Audio::LoadClip("big"), nullptr);
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("larger than the limit"), std::string::npos) << tw.Errors()[0];
}

TEST_F(AudioTest, AMissingClipIsSilentAndLogsNothing) {
    Audio::OpenOutput(22050, 1);
    Audio::Play("Sounds/none");
    EXPECT_EQ(Audio::LoadClip("Sounds/none"), nullptr);
    EXPECT_TRUE(tw.Errors().empty());
    // The request counts even though no file exists, and a missing clip is no error, unlike a
    // broken one.
    EXPECT_EQ(Audio::PlayCount("Sounds/none"), 1u);
}

TEST_F(AudioTest, ARefusedPathIsReportedOnEveryRequest) {
    EXPECT_EQ(Audio::LoadClip("../a"), nullptr);
    EXPECT_EQ(Audio::LoadClip("../a"), nullptr);
    // Unlike a broken file, a refused path is not remembered as already reported, so each of the
    // two requests adds its own line.
    EXPECT_EQ(tw.Errors().size(), 2u);
}

TEST_F(AudioTest, AClipIsReadOnceAndTheCacheFollowsTheAssetRoot) {
    Clip("a", {1});
    const auto first = Audio::LoadClip("a");
    ASSERT_NE(first, nullptr);
    // The same pointer, not just equal samples, shows that the second request came from the cache.
    EXPECT_EQ(Audio::LoadClip("a"), first);
    host::testing::TempDir other;
    other.Write("a.wav", Wav({2}));
    // The path "a" now means another file. Its sample is 2 where the cached clip has 1, so a cache
    // that ignored the change of root would be noticed.
    host::Resources::SetRoot(other.path());
    const auto second = Audio::LoadClip("a");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->samples, std::vector<std::int16_t>{2});
}

TEST_F(AudioTest, AWarmPlayAndEveryMixAllocateNothing) {
    Clip("a", std::vector<std::int16_t>(64, 100));
    Audio::OpenOutput(44100, 2);
    Audio::Play("a");  // loads and counts the path once
    std::vector<float> out(2 * 256);
    // Counting starts after the output is open, the clip is loaded and the buffer is allocated. At
    // 44100 Hz the 64 clip frames last 128 output frames, so voices end within each pull of 256
    // and the loop covers starting and finishing them.
    host::testing::AllocationCounter count;
    for (int i = 0; i < 40; ++i) {
        Audio::Play("a");
        Audio::Mix(out.data(), 256);
    }
    EXPECT_EQ(count.Allocations(), 0u);
}

TEST_F(AudioTest, AnotherThreadMayMixWhilePlayRuns) {
    Clip("a", std::vector<std::int16_t>(200, 100));
    Audio::OpenOutput(22050, 2);
    std::atomic<bool> stop{false};
    std::atomic<int> pulls{0};
    // The thread borrows stop, pulls and the loaded clip by reference or through Audio, so it has
    // to be joined before the test returns and the fixture resets Audio.
    std::thread output([&] {
        std::vector<float> out(2 * 64);
        while (!stop.load()) {
            Audio::Mix(out.data(), 64);
            for (float x : out) {
                if (x < -1.0f || x > 1.0f) ADD_FAILURE() << "out of range";
            }
            ++pulls;
        }
    });
    for (int i = 0; i < 2000; ++i) Audio::Play("a");
    while (pulls.load() < 10) std::this_thread::yield();
    // The flag is set only after ten pulls have been made, so the test cannot pass without the
    // other thread having mixed. Joining before the count is read leaves no mixing under way.
    stop = true;
    output.join();
    EXPECT_EQ(Audio::PlayCount("a"), 2000u);
}

// Music: one looping tune on its own voice and switch.
TEST_F(AudioTest, MusicLoopsSeamlesslyOnItsOwnVoiceAndStartsWhenTheOutputOpens) {
    Clip("tune", {16384, 8192, -8192});
    Audio::PlayMusic("tune");  // asked before the output opens (the page opens it at the first touch)
    EXPECT_FALSE(Audio::MusicPlaying());
    Audio::OpenOutput(22050, 1);
    EXPECT_TRUE(Audio::MusicPlaying());
    EXPECT_EQ(Audio::PlayingVoices(), 0) << "the music takes no sound voice";
    // Seven frames of a three-frame tune are two full rounds and one frame more, with no gap at
    // the seam. The next frame due is therefore the second one, 0.25.
    EXPECT_EQ(Pull(7), (std::vector<float>{0.5f, 0.25f, -0.25f, 0.5f, 0.25f, -0.25f, 0.5f}));
    Audio::PlayMusic("tune");  // asked again: goes on where it is
    // Had the second request restarted the tune, this would read 0.5, 0.25.
    EXPECT_EQ(Pull(2), (std::vector<float>{0.25f, -0.25f}));
    Audio::StopMusic();
    EXPECT_FALSE(Audio::MusicPlaying());
    EXPECT_TRUE(Silent(Pull(4)));
}

TEST_F(AudioTest, TheMusicSwitchIsKeptApartFromTheSoundSwitch) {
    Clip("tune", {16384});
    Clip("a", {8192});
    Audio::OpenOutput(22050, 1);
    Audio::PlayMusic("tune", 0.5f);
    Audio::SetSoundOn(false);
    EXPECT_TRUE(Audio::MusicPlaying()) << "sound off leaves the music";
    Audio::SetMusicOn(false);
    EXPECT_FALSE(Audio::MusicPlaying());
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(host::prefs::GetInt(Audio::kMusicOnKey, -1), 0);
    Audio::SetSoundOn(true);
    Audio::Play("a");
    // The tune at half volume would add another 0.25, so 0.25 alone shows that it is silent.
    EXPECT_EQ(Pull(1), (std::vector<float>{0.25f})) << "sounds play while the music is off";
    Audio::SetMusicOn(true);
    // No new PlayMusic call is made: the switch alone brings back the tune that was asked for,
    // with its volume. The sound has ended by now, so the next pull holds the music only.
    EXPECT_TRUE(Audio::MusicPlaying());
    EXPECT_EQ(Pull(1), (std::vector<float>{0.25f}));  // the tune at half volume
}

// --- clip makers --------------------------------------------------------------

int g_made = 0;  // how often MadeTone ran
// The count in g_made lets a test tell a cached clip from one made afresh.
host::SoundClip MadeTone() {
    ++g_made;
    host::SoundClip c;
    c.sampleRate = 22050;
    c.channels = 1;
    c.samples = {16384, -16384};
    return c;
}
// Calls MadeTone and so raises g_made as well. A test that counts has to read the number before
// this maker runs.
host::SoundClip MadeOtherTone() {
    host::SoundClip c = MadeTone();
    c.samples = {8192, 8192};
    return c;
}

TEST_F(AudioTest, AMadeClipPlaysWhereNoFileIsAndIsMadeOnce) {
    g_made = 0;
    Audio::RegisterClipMaker("Made/tone", MadeTone);
    Audio::RegisterClipMaker("Made/tone", MadeTone);  // a second start registers again
    Audio::OpenOutput(22050, 1);
    Audio::Play("Made/tone");
    EXPECT_EQ(Pull(2), (std::vector<float>{0.5f, -0.5f}));
    Audio::Play("Made/tone");
    EXPECT_EQ(Pull(2), (std::vector<float>{0.5f, -0.5f}));
    // The count is checked before the other maker is registered, since that one would raise it
    // too.
    EXPECT_EQ(g_made, 1) << "cached like a file's clip";
    // Registering a different maker must drop the clip already made, or the next play would still
    // give 0.5, -0.5.
    Audio::RegisterClipMaker("Made/tone", MadeOtherTone);
    Audio::Play("Made/tone");
    EXPECT_EQ(Pull(2), (std::vector<float>{0.25f, 0.25f})) << "a new maker replaces the made clip";
    EXPECT_TRUE(tw.Errors().empty());
    Audio::RegisterClipMaker("Made/tone", MadeTone);
}

TEST_F(AudioTest, AFileAtTheMadeClipsPathIsPlayedInstead) {
    Audio::RegisterClipMaker("Made/filed", MadeTone);
    Clip("Made/filed", {-8192});
    const auto clip = Audio::LoadClip("Made/filed");
    ASSERT_NE(clip, nullptr);
    // One sample of -8192 can only come from the file, as the maker gives two samples of 16384 and
    // -16384.
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{-8192}));
}

// The fields are sample rate, channels and samples. Each of these four makers breaks one rule: no
// channels, more than two, a rate of 0, or three samples in stereo, which is a frame and a half.
// The three-channel clip holds one whole frame, so only its channel count is at fault.
host::SoundClip MadeNoChannels() { return {22050, 0, {1, 2}}; }
host::SoundClip MadeThreeChannels() { return {22050, 3, {1, 2, 3}}; }
host::SoundClip MadeNoRate() { return {0, 1, {1, 2}}; }
host::SoundClip MadeHalfFrame() { return {22050, 2, {1, 2, 3}}; }

TEST_F(AudioTest, AMadeClipTheMixerCannotStepIsRefusedWithOneLine) {
    const struct {
        const char* path;
        Audio::ClipMaker make;
    } cases[] = {{"Made/no-channels", MadeNoChannels},
                 {"Made/three-channels", MadeThreeChannels},
                 {"Made/no-rate", MadeNoRate},
                 {"Made/half-frame", MadeHalfFrame}};
    Audio::OpenOutput(22050, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The error list grows over the whole loop, so each case is measured against its length at
        // the start. Play and LoadClip both ask for the clip, yet only one line may be added.
        const std::size_t before = tw.Errors().size();
        Audio::RegisterClipMaker(c.path, c.make);
        Audio::Play(c.path);
        EXPECT_EQ(Audio::LoadClip(c.path), nullptr);
        EXPECT_EQ(Audio::PlayingVoices(), 0);
        const std::vector<std::string> errors = tw.Errors();
        ASSERT_EQ(errors.size(), before + 1);
        EXPECT_NE(errors.back().find(std::string("sound \"") + c.path + "\" cannot be played"), std::string::npos)
            << errors.back();
    }
}

}  // namespace
