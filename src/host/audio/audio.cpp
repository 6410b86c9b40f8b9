// The audio facility: WAV reading, the clip cache, the voices and the mixer.
#include "host/audio/audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

#include "host/core/error.h"
#include "host/core/log.h"
#include "host/io/app.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"

namespace host {

// --- WAV --------------------------------------------------------------------

namespace {

// Decodes and encodes 16-bit PCM WAV data, caches decoded clips by path and mixes playing voices
// into an output's buffer. A request on the main thread gets its clip through the cache, then
// takes the mutex and points a voice at it. The mixing calls take the same mutex, move each voice
// along and free those that end. Voices hold raw pointers into the cache, so code that drops a
// clip must clear the voices first. Voices start only after OpenOutput, which sets the rate their
// step is worked out from.
std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The index is not checked here: the caller must know that at + 1 lies inside the view. Going
// through unsigned char keeps bytes from 0x80 up from sign-extending. The low byte comes first, so
// 0x34 0x12 gives 0x1234.
std::uint16_t U16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8);
}

// Lets the parser refuse in one expression: the reason is stored only if the caller passed a
// string for it, and the empty optional goes straight back.
std::optional<SoundClip> Fail(std::string* fault, const std::string& why) {
    if (fault != nullptr) *fault = why;
    return std::nullopt;
}

}  // namespace

std::string WavBytes(const SoundClip& clip) {
    std::string b;
    // Shifts and masks put the low byte first whatever the byte order of the machine.
    const auto put16 = [&b](unsigned v) {
        b.push_back(static_cast<char>(v & 0xff));
        b.push_back(static_cast<char>((v >> 8) & 0xff));
    };
    const auto put32 = [&put16](std::uint32_t v) {
        put16(v & 0xffff);
        put16(v >> 16);
    };
    const auto channels = static_cast<std::uint32_t>(clip.channels);
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate);
    const auto bytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    b.reserve(44 + bytes);
    b += "RIFF";
    // The RIFF size leaves out the 8 bytes up to and including itself. One stereo frame is 4 data
    // bytes, so the field holds 40 in a file of 48.
    put32(36 + bytes);
    b += "WAVEfmt ";
    // Size of the format fields alone, from the PCM tag to the bits per sample: 2 + 2 + 4 + 4 + 2
    // + 2.
    put32(16);
    put16(1);  // PCM
    put16(channels);
    put32(rate);
    put32(rate * channels * 2);  // bytes per second
    put16(channels * 2);         // bytes per frame
    put16(16);
    b += "data";
    put32(bytes);
    for (std::int16_t s : clip.samples) put16(static_cast<std::uint16_t>(s));
    return b;
}

// Walks the chunks with `at` as a cursor that never passes `end`; the unsigned `end - at` would
// wrap if it did. The format fields wait in `clip` until the "data" chunk, which finishes the
// walk, so chunks after the samples are not looked at.
std::optional<SoundClip> ParseWav(std::string_view bytes, std::string* fault) {
    constexpr std::uint16_t kPcm = 1, kExtensible = 0xFFFE;
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return Fail(fault, "not a RIFF/WAVE file");
    // Widened to 64 bits before the addition: a size of 0xFFFFFFFF would wrap to 7 in 32 bits and
    // slip past the next check. Bytes beyond the RIFF size are accepted but not read.
    const std::uint64_t riffEnd = std::uint64_t{U32(bytes, 4)} + 8;
    if (riffEnd > bytes.size()) return Fail(fault, "the RIFF size runs past the end of the file");
    // The cursor starts at 12, so a smaller end would make the first `end - at` wrap to a huge
    // number.
    if (riffEnd < 12) return Fail(fault, "the RIFF size leaves no room for \"WAVE\"");
    const std::size_t end = static_cast<std::size_t>(riffEnd);
    SoundClip clip;
    bool haveFormat = false;
    std::size_t at = 12;
    while (true) {
        // A chunk header takes 8 bytes. With fewer left, even 1 to 7 stray ones, the walk is over
        // without samples, and the message names the chunk that is still missing.
        if (end - at < 8) return Fail(fault, haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = U32(bytes, at + 4);
        at += 8;
        // Compared with what is left rather than by adding to `at`, as the sum could overflow
        // where size_t has 32 bits.
        if (size > end - at) return Fail(fault, "chunk \"" + std::string(id) + "\" runs past the end of the file");
        if (id == "fmt ") {
            if (haveFormat) return Fail(fault, "two \"fmt \" chunks");
            if (size < 16) return Fail(fault, "the \"fmt \" chunk is shorter than 16 bytes");
            std::uint16_t format = U16(bytes, at);
            const std::uint16_t channels = U16(bytes, at + 2);
            const std::uint32_t rate = U32(bytes, at + 4);
            const std::uint32_t byteRate = U32(bytes, at + 8);
            const std::uint16_t blockAlign = U16(bytes, at + 12);
            const std::uint16_t bits = U16(bytes, at + 14);
            if (format == kExtensible) {
                // The real format is the first two bytes of the sub-format GUID.
                if (size < 40) return Fail(fault, "the extensible \"fmt \" chunk is shorter than 40 bytes");
                // The GUID starts 24 bytes in: after the 16 common bytes come the extension size
                // (2), the valid bits (2) and the channel mask (4).
                format = U16(bytes, at + 24);
            }
            if (format != kPcm) return Fail(fault, "format " + std::to_string(format) + " is not PCM");
            if (bits != 16) return Fail(fault, std::to_string(bits) + " bits per sample (16 are read)");
            if (channels != 1 && channels != 2) return Fail(fault, std::to_string(channels) + " channels (1 or 2)");
            if (rate < 1000 || rate > 192000) return Fail(fault, "sample rate " + std::to_string(rate) + " Hz");
            // 44100 Hz stereo must give 4 and 176400. The product is reached only when blockAlign
            // has matched, so it is at most 192000 * 4 and cannot overflow.
            if (blockAlign != channels * 2u || byteRate != rate * blockAlign)
                return Fail(fault, "block size and byte rate do not match the format");
            clip.sampleRate = static_cast<int>(rate);
            clip.channels = channels;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return Fail(fault, "the \"data\" chunk comes before the \"fmt \" chunk");
            // The format check leaves 1 or 2 channels, so this is 2 or 4 and never a zero divisor.
            // A stereo chunk of 6 bytes is refused below, being one and a half frames.
            const std::size_t block = static_cast<std::size_t>(clip.channels) * 2;
            if (size == 0) return Fail(fault, "the \"data\" chunk holds no samples");
            if (size % block != 0) return Fail(fault, "the \"data\" chunk ends inside a sample frame");
            clip.samples.resize(size / 2);
            for (std::size_t i = 0; i < clip.samples.size(); ++i)
                clip.samples[i] = static_cast<std::int16_t>(U16(bytes, at + 2 * i));
            return clip;
        }
        // Chunks are padded to an even size; the pad byte may be missing at the very end.
        at += size;
        if ((size & 1u) != 0 && at < end) ++at;
    }
}

// --- the facility -------------------------------------------------------------

namespace {

// One playing clip and its place in it. The position keeps a fraction so that a clip of another
// rate can be read between its frames: 22050 Hz on a 44100 Hz output has step 0.5, so each clip
// frame lasts two output frames.
struct Voice {
    const SoundClip* clip = nullptr;  // owned by the clip cache; null: free
    double pos = 0;                   // in clip frames
    double step = 1;                  // clip frames per output frame
    float volume = 1;
    bool loop = false;  // the music: starts over at its end
};

// The one instance behind the static methods. The clip map needs no lock because the mixer reaches
// clips only through the voices' pointers. `open` is set and cleared together with `live`, which
// lets the main thread test for an output without locking.
struct State {
    // Shared with the output's thread, under `mutex`.
    std::mutex mutex;
    std::array<Voice, Audio::kMaxVoices> voices;
    Voice music;                 // its own voice: never taken by a sound
    bool live = false;           // an output is open
    // The rate is 0 until the first OpenOutput. It is used as a divisor only after `live` has been
    // checked, and `live` is set together with a rate of at least 1000.
    int rate = 0, channels = 1;  // the output's, or the last one's
    // Main thread only.
    bool open = false;
    // A null value records a miss or a broken clip, so the path is not tried again. The
    // transparent comparison finds a string_view without building a string.
    std::map<std::string, std::shared_ptr<const SoundClip>, std::less<>> clips;
    std::string clipsRoot;                                        // the asset root the cache was filled from
    std::map<std::string, Audio::ClipMaker, std::less<>> makers;  // kept across Reset
    std::map<std::string, std::size_t, std::less<>> counts;
    std::size_t total = 0;
    enum { Unread, On, Off } soundOn = Unread;                                // the store's "SoundOn", read once
    enum { MusicUnread, MusicOnState, MusicOffState } musicOn = MusicUnread;  // "MusicOn", read once
    std::string musicPath;                                                    // the tune asked for (empty: none)
    float musicVolume = 1;
};

// NOTE: never destroyed, so an output thread still pulling while the program
// ends finds a live mutex and empty voices rather than freed memory.
State& S() {
    static State* s = new State;
    return *s;
}

// Apart from StopAll so that opening and closing can clear the voices and change the output's
// fields under one lock; std::mutex must not be locked twice by the same thread.
void StopAllLocked(State& s) {
    for (Voice& v : s.voices) v.clip = nullptr;
    s.music.clip = nullptr;
}

void StopAll(State& s) {
    std::lock_guard<std::mutex> lock(s.mutex);
    StopAllLocked(s);
}

// Adds one voice into `out` (frames x channels); false when it has ended.
bool MixVoice(Voice& v, float* out, std::size_t frames, int channels) {
    // The caller holds the mutex and has checked that the clip is not null.
    const SoundClip& c = *v.clip;
    const std::size_t length = c.Frames();
    const std::int16_t* smp = c.samples.data();
    constexpr float kScale = 1.0f / 32768.0f;
    // Volume and the int16 scale fold into one factor: a sample of -32768 at volume 0.5 adds -0.5.
    const float gain = v.volume * kScale;
    for (std::size_t i = 0; i < frames; ++i) {
        if (v.pos >= static_cast<double>(length)) {
            // A clip maker may give a clip without frames. Even a looping voice has to end on it,
            // as there is no sample to read.
            if (!v.loop || length == 0) return false;
            v.pos -= static_cast<double>(length);
        }
        const std::size_t a = static_cast<std::size_t>(v.pos);
        // The neighbour to blend with; the last frame is its own neighbour, so nothing past the
        // samples is read. Position 2.25 gives a = 2, b = 3 and t = 0.25: three quarters of frame
        // 2 and one quarter of frame 3.
        const std::size_t b = a + 1 < length ? a + 1 : a;
        const float t = static_cast<float>(v.pos - static_cast<double>(a));
        float left, right;
        if (c.channels == 1) {
            left = right = static_cast<float>(smp[a]) + (static_cast<float>(smp[b]) - static_cast<float>(smp[a])) * t;
        } else {
            left =
                static_cast<float>(smp[2 * a]) + (static_cast<float>(smp[2 * b]) - static_cast<float>(smp[2 * a])) * t;
            right = static_cast<float>(smp[2 * a + 1]) +
                    (static_cast<float>(smp[2 * b + 1]) - static_cast<float>(smp[2 * a + 1])) * t;
        }
        // A stereo clip folds to mono as the mean of its sides, so two full-scale sides stay at
        // full scale. On a stereo output a mono clip goes whole into both sides.
        if (channels == 1) {
            out[i] += gain * (c.channels == 1 ? left : 0.5f * (left + right));
        } else {
            out[2 * i] += gain * left;
            out[2 * i + 1] += gain * right;
        }
        v.pos += v.step;
    }
    // Tells the end in the same buffer that reaches it, so the slot is free for the next Play
    // rather than one pull later.
    return v.loop || v.pos < static_cast<double>(length);
}

// Fills `out` (frames x s.channels); the caller holds s.mutex.
void MixLocked(State& s, float* out, std::size_t frames) {
    const std::size_t values = frames * static_cast<std::size_t>(s.channels);
    // Cleared first because the voices only add. The early returns below then leave silence, and
    // since they skip MixVoice no position moves while paused.
    std::fill(out, out + values, 0.0f);
    if (!s.live || app::AudioPaused()) return;
    bool any = false;
    if (s.music.clip != nullptr) {
        any = true;
        if (!MixVoice(s.music, out, frames, s.channels)) s.music.clip = nullptr;
    }
    for (Voice& v : s.voices) {
        if (v.clip == nullptr) continue;
        any = true;
        if (!MixVoice(v, out, frames, s.channels)) v.clip = nullptr;
    }
    if (!any) return;
    // Limited after the whole sum, so loud voices can still cancel: 0.8 + 0.7 - 0.6 comes out as
    // 0.9, where limiting at each step would give 0.4.
    for (std::size_t i = 0; i < values; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace

// The answer is kept after the first read, so Play can ask every time without going to the store.
// Any nonzero integer counts as on.
bool Audio::SoundOn() {
    State& s = S();
    if (s.soundOn == State::Unread) s.soundOn = prefs::GetInt(kSoundOnKey, 1) != 0 ? State::On : State::Off;
    return s.soundOn == State::On;
}

// The store is written first: if that throws, the kept switch and the voices stay as they were.
void Audio::SetSoundOn(bool on) {
    State& s = S();
    prefs::SetInt(kSoundOnKey, on ? 1 : 0);
    s.soundOn = on ? State::On : State::Off;
    if (!on) {
        // The sounds stop; the music has its own switch.
        std::lock_guard<std::mutex> lock(s.mutex);
        for (Voice& v : s.voices) v.clip = nullptr;
    }
}

bool Audio::MusicOn() {
    State& s = S();
    if (s.musicOn == State::MusicUnread) {
        s.musicOn = prefs::GetInt(kMusicOnKey, 1) != 0 ? State::MusicOnState : State::MusicOffState;
    }
    return s.musicOn == State::MusicOnState;
}

// StartMusic reads the switch just set, so one call serves both directions. Switching off drops
// the voice's clip, so switching on again starts the tune from its beginning.
void Audio::SetMusicOn(bool on) {
    State& s = S();
    prefs::SetInt(kMusicOnKey, on ? 1 : 0);
    s.musicOn = on ? State::MusicOnState : State::MusicOffState;
    StartMusic();
}

// The request is kept even when no output is open or music is off; OpenOutput and SetMusicOn start
// it later from the stored path and volume.
void Audio::PlayMusic(std::string_view resourcePath, float volume) {
    State& s = S();
    s.musicPath = std::string(resourcePath);
    // std::clamp would pass a NaN through, as its comparisons are all false. Infinity becomes 0 as
    // well, not 1.
    s.musicVolume = std::clamp(std::isfinite(volume) ? volume : 0.f, 0.f, 1.f);
    StartMusic();
}

// With an empty path StartMusic finds no clip to want and clears the music voice.
void Audio::StopMusic() {
    State& s = S();
    s.musicPath.clear();
    StartMusic();
}

bool Audio::MusicPlaying() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.music.clip != nullptr;
}

// Works out the clip that should be playing, or null, then makes the voice match. LoadClip comes
// before the lock because it may read a file, which would hold up the mixer, and may call StopAll,
// which takes the same mutex.
void Audio::StartMusic() {
    State& s = S();
    std::shared_ptr<const SoundClip> clip;
    // At volume 0 there is no voice at all, so raising the volume later starts the tune from its
    // beginning.
    if (s.open && !s.musicPath.empty() && MusicOn() && s.musicVolume > 0) clip = LoadClip(s.musicPath);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!clip || !s.live) {
        s.music.clip = nullptr;
        return;
    }
    if (s.music.clip == clip.get()) {
        s.music.volume = s.musicVolume;  // already playing: go on where it is
        return;
    }
    // A raw pointer is enough: the local shared_ptr goes at return, but the cache entry keeps the
    // clip alive until the voices have been cleared.
    s.music.clip = clip.get();
    s.music.pos = 0;
    // A 44100 Hz tune on a 48000 Hz output moves 0.91875 clip frames for each output frame.
    s.music.step = static_cast<double>(clip->sampleRate) / static_cast<double>(s.rate);
    s.music.volume = s.musicVolume;
    s.music.loop = true;
}

// Tries the cache, then the file, then the path's maker. The maker stands in only for a file that
// is not there: one that fails to read or parse gives null and does not fall back. Callers must
// not hold the mutex, as a changed root locks it to stop the voices.
std::shared_ptr<const SoundClip> Audio::LoadClip(std::string_view resourcePath) {
    State& s = S();
    const std::string& root = Resources::Root().native();
    if (root != s.clipsRoot) {
        // Voices point into the cache: silence them before it empties.
        StopAll(s);
        s.clips.clear();
        s.clipsRoot = root;
    }
    // The entry found may be null, which answers a known miss without touching the disk or logging
    // again.
    if (auto it = s.clips.find(resourcePath); it != s.clips.end()) return it->second;
    bool refused = false;
    const std::optional<std::filesystem::path> file = Resources::Resolve(resourcePath, ".wav", refused);
    if (refused) return nullptr;  // logged by Resolve; not cached, so every request says so
    std::shared_ptr<const SoundClip> clip;
    if (file) {
        std::string why;
        if (std::optional<std::string> bytes = ReadFile(*file, read_limit::kSound, &why)) {
            if (std::optional<SoundClip> parsed = ParseWav(*bytes, &why)) {
                clip = std::make_shared<const SoundClip>(std::move(*parsed));
            }
        }
        if (!clip) {
            log::Error("sound \"" + std::string(resourcePath) + "\" (" + file->string() + ") cannot be played: " + why);
        }
    } else if (auto maker = s.makers.find(resourcePath); maker != s.makers.end()) {
        // Runs without the mutex held, so a slow maker does not stall the output's thread.
        SoundClip made = maker->second();
        // The mixer divides by the channels and steps by the rate: hold a made
        // clip to what the WAV reader lets through.
        if ((made.channels == 1 || made.channels == 2) && made.sampleRate >= 1000 && made.sampleRate <= 192000 &&
            made.samples.size() % static_cast<std::size_t>(made.channels) == 0) {
            clip = std::make_shared<const SoundClip>(std::move(made));
        } else {
            log::Error("sound \"" + std::string(resourcePath) + "\" cannot be played: its maker gave " +
                       std::to_string(made.channels) + " channels at " + std::to_string(made.sampleRate) + " Hz");
        }
    }
    // Stored even when null, which is what limits a broken file to one error line while the cache
    // stands.
    s.clips.emplace(std::string(resourcePath), clip);
    return clip;
}

void Audio::RegisterClipMaker(std::string_view resourcePath, ClipMaker make) {
    State& s = S();
    // A new path gets a null maker here, so its first real registration differs from the slot and
    // goes on to the cache check.
    ClipMaker& slot = s.makers[std::string(resourcePath)];
    if (slot == make) return;  // registered again at another start: the made clip stays
    slot = make;
    // A clip already made or missed for the path gives way to the new maker;
    // a voice may still point at it, so the voices stop first.
    if (auto it = s.clips.find(resourcePath); it != s.clips.end()) {
        StopAll(s);
        s.clips.erase(it);
    }
}

// Counts the request before looking at the output, the volume or the clip, so a call that ends up
// silent for one of those reasons still counts.
void Audio::Play(std::string_view resourcePath, float volume) {
    if (!SoundOn()) return;
    State& s = S();
    ++s.total;
    auto it = s.counts.find(resourcePath);
    // The key string is built only the first time a path is played; later calls find it by view.
    if (it == s.counts.end()) it = s.counts.emplace(std::string(resourcePath), 0).first;
    ++it->second;
    if (!s.open) return;
    if (!(volume > 0)) return;  // silent, NaN included
    volume = std::min(volume, 1.0f);
    // Loaded before the lock, for the same reasons as in StartMusic.
    const std::shared_ptr<const SoundClip> clip = LoadClip(resourcePath);
    if (!clip) return;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.live) return;
    Voice* slot = nullptr;
    // The first free slot wins. If none is free, the loop ends with the voice that has the largest
    // position, in clip frames. The first pass always sets `slot`, so it is not null afterwards.
    for (Voice& v : s.voices) {
        if (v.clip == nullptr) {
            slot = &v;
            break;
        }
        if (slot == nullptr || v.pos > slot->pos) slot = &v;
    }
    // `loop` is left alone: only the music voice ever sets it, so it stays false in these slots.
    slot->clip = clip.get();
    slot->pos = 0;
    slot->step = static_cast<double>(clip->sampleRate) / static_cast<double>(s.rate);
    slot->volume = volume;
}

// Both arguments are checked before anything changes, so a throw leaves an output that is already
// open as it was. Opening again stops the voices, whose steps were worked out for the earlier
// rate.
void Audio::OpenOutput(int sampleRate, int channels) {
    if (channels != 1 && channels != 2) throw GameError("audio output: " + std::to_string(channels) + " channels");
    if (sampleRate < 1000 || sampleRate > 384000)
        throw GameError("audio output: sample rate " + std::to_string(sampleRate) + " Hz");
    State& s = S();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        StopAllLocked(s);
        s.rate = sampleRate;
        s.channels = channels;
        s.live = true;
        s.open = true;
    }
    // Outside the block above, as StartMusic locks the mutex itself.
    StartMusic();  // the tune asked for before the output opened
}

// The cache and the tune's path stay, so the next OpenOutput starts the tune again, from its
// beginning.
void Audio::CloseOutput() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    StopAllLocked(s);
    s.live = false;
    s.open = false;
}

bool Audio::OutputOpen() { return S().open; }

int Audio::OutputChannels() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.channels;
}

void Audio::Mix(float* out, std::size_t frames) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    MixLocked(s, out, frames);
}

void Audio::Mix(std::int16_t* out, std::size_t frames) {
    // Through a float buffer on the stack, a chunk at a time, under one lock.
    constexpr std::size_t kChunk = 256;
    // Room for two channels, the most OpenOutput accepts.
    std::array<float, kChunk * 2> buffer;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::size_t channels = static_cast<std::size_t>(s.channels);
    // 600 frames go through as 256, 256 and 88. Holding the lock throughout keeps the channel
    // count from changing between chunks, which would break the layout of `out`.
    while (frames > 0) {
        const std::size_t n = std::min(frames, kChunk);
        MixLocked(s, buffer.data(), n);
        // Scaled by 32767 because 1.0 times 32768 would not fit an int16. MixLocked has limited
        // the values to -1..1, so the results stay within -32767..32767.
        for (std::size_t i = 0; i < n * channels; ++i)
            out[i] = static_cast<std::int16_t>(std::lround(buffer[i] * 32767.0f));
        out += n * channels;
        frames -= n;
    }
}

// Counts sounds only; the music voice lies outside the array and answers through MusicPlaying.
int Audio::PlayingVoices() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    int n = 0;
    for (const Voice& v : s.voices) n += v.clip != nullptr ? 1 : 0;
    return n;
}

std::size_t Audio::PlayCount() { return S().total; }

// Uses find rather than operator[], so asking about a path that was never played adds no entry.
std::size_t Audio::PlayCount(std::string_view resourcePath) {
    const State& s = S();
    const auto it = s.counts.find(resourcePath);
    return it == s.counts.end() ? 0 : it->second;
}

// Closing comes first: the voices must let go of their clips before the cache frees them. Both
// switches go back to unread, so the next question reads the store again.
void Audio::Reset() {
    CloseOutput();
    State& s = S();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.channels = 1;
    }
    s.clips.clear();
    s.clipsRoot.clear();
    s.counts.clear();
    s.total = 0;
    s.soundOn = State::Unread;
    s.musicOn = State::MusicUnread;
    s.musicPath.clear();
    s.musicVolume = 1;
}

}  // namespace host
