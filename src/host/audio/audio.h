// Short sounds by resource path. Play starts a clip on a free voice; a mixer
// adds the playing voices into the buffer an output pulls with Mix (the
// window's audio device through src/backend/sdl_audio.h, later the browser's).
// Without an output (headless runs, tests) nothing is loaded and nothing is
// mixed: Play is only counted, so tests can check which sounds were set off.
//
//   host::Audio::Play("Sounds/Crush");        // <root>/Sounds/Crush.wav
//   host::Audio::Play("Sounds/Click", 0.5f);
//
// Rules: everything but Mix runs on the main thread; Mix runs on the output's
// thread (one thread at a time). The voices sit in a fixed array behind one
// mutex: Play holds it to fill a slot, Mix while it mixes one buffer (at most
// kMaxVoices voices), so neither side waits long and a warm Play (clip loaded,
// path counted once) does not allocate. Mix allocates nothing.
// Sound on/off is the settings store's integer "SoundOn" (absent: on), read
// on first use; while it is off Play does nothing, not even count. Switch it
// with SetSoundOn (the settings panel's sound switch does): a write to the
// key behind the facility's back is only seen after Reset. While host::app::AudioPaused()
// (the app is in the background) Mix gives silence and the voices hold their
// place; they go on when the app comes back.
// Clips are 16-bit PCM WAV files, mono or stereo, any rate (resampled to the
// output's); a broken file gives one error line naming it and plays nothing.
// A path may instead have a clip maker (RegisterClipMaker): code that makes
// the samples on the first load, so the game need not ship the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A decoded clip: interleaved 16-bit samples. Immutable once loaded.
struct SoundClip {
    int sampleRate = 0;
    int channels = 0;  // 1 or 2
    std::vector<std::int16_t> samples;
    std::size_t Frames() const { return channels == 0 ? 0 : samples.size() / static_cast<std::size_t>(channels); }
};

// Reads a RIFF/WAVE file held in `bytes`: PCM, 16 bits, 1 or 2 channels, a
// rate of 1000 to 192000 Hz, a "fmt " chunk before a non-empty "data" chunk,
// every size checked against the bytes there are (other chunks are skipped).
// None on any fault, with the fault in words in `fault` when given. Pure.
std::optional<SoundClip> ParseWav(std::string_view bytes, std::string* fault = nullptr);

// The clip as a RIFF/WAVE file: a 44-byte header (PCM, 16 bits, its rate and
// channels) and its samples, little-endian; what ParseWav reads back. Pure.
std::string WavBytes(const SoundClip& clip);

class Audio {
public:
    static constexpr int kMaxVoices = 16;
    static constexpr const char* kSoundOnKey = "SoundOn";
    static constexpr const char* kMusicOnKey = "MusicOn";

    // Starts the clip at `resourcePath` at `volume` (0..1; clamped). Sound
    // off: nothing. No output: counted only. A clip that is missing or broken
    // plays nothing (broken: one error line, on its first load). With every
    // voice busy, the voice that has played longest gives way.
    static void Play(std::string_view resourcePath, float volume = 1);

    // The settings store's switch; SetSoundOn writes it (GameError when the
    // write fails, like prefs::SetInt) and, when switching off, stops every
    // voice at once.
    static bool SoundOn();
    static void SetSoundOn(bool on);

    // Music: one looping tune on a voice of its own, beside the sounds and
    // with its own switch (the settings store's "MusicOn", default on; the
    // sound switch does not touch it). PlayMusic names the tune: it plays
    // while an output is open and music is on, starting over at its end;
    // asked again for the same tune it goes on where it is. StopMusic
    // forgets it. SetMusicOn writes the switch (GameError when the write
    // fails) and starts or stops the tune at once.
    static void PlayMusic(std::string_view resourcePath, float volume = 1);
    static void StopMusic();
    static bool MusicOn();
    static void SetMusicOn(bool on);
    static bool MusicPlaying();

    // The clip at the path (<root>/<path>.wav), read once and cached, misses
    // too; changing the asset root empties the cache. Where no such file is
    // there, the path's clip maker gives it. Null when missing or broken
    // (broken: one error line naming the path and the fault).
    static std::shared_ptr<const SoundClip> LoadClip(std::string_view resourcePath);

    // Code that makes the clip of `resourcePath` when the asset root has no
    // file for it: called on the first load (and again after the cache
    // empties), on the main thread. A made clip must have 1 or 2 channels, a
    // rate of 1000 to 192000 Hz and whole frames, else it is refused like a
    // broken file. Registering a path again replaces its maker; makers stay
    // across Reset (they are part of the program, like the catalogue).
    using ClipMaker = SoundClip (*)();
    static void RegisterClipMaker(std::string_view resourcePath, ClipMaker make);

    // --- the output (front ends) ---------------------------------------------
    // From OpenOutput until CloseOutput, Play loads and starts clips and Mix
    // gives them. `channels` is 1 or 2, `sampleRate` 1000..384000; other
    // values raise GameError. Closing stops every voice.
    // WARNING: stop the thread that calls Mix (close the device) before the
    // program ends or Reset runs; Mix must not run during static destruction.
    static void OpenOutput(int sampleRate, int channels);
    static void CloseOutput();
    static bool OutputOpen();
    // The open output's channel count, else the last one's (1 before any).
    static int OutputChannels();
    // Writes `frames` frames of OutputChannels() values, interleaved, the
    // playing voices summed and clipped to -1..1 (int16: full scale).
    // Silence when no output is open, when paused, or when nothing plays.
    static void Mix(float* out, std::size_t frames);
    static void Mix(std::int16_t* out, std::size_t frames);
    static int PlayingVoices();

    // --- counts (tests) -------------------------------------------------------
    // Play calls made while sound was on, in all and by path.
    static std::size_t PlayCount();
    static std::size_t PlayCount(std::string_view resourcePath);

    // Closes the output and forgets voices, clips and counts (tests).
    static void Reset();

private:
    static void StartMusic();  // (re)starts or stops the music voice as the state says
};

}  // namespace host
