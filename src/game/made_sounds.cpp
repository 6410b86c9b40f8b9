// The game's made sounds: a few synthesis pieces (tones gliding in pitch,
// bells, filtered noise, loop notes wrapping round the end) and the recipe
// of each sound. Moved here from the asset tool unchanged, so the clips are
// sample for sample those of the WAV files the game used to ship.
#include "game/made_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

namespace {

constexpr int kRate = kMadeSoundRate;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

// xorshift32: the same numbers on every machine, unlike <random>'s distributions.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 1) {}
    double Next() {  // -1..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

Samples Silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0); }

double Time(std::size_t i) { return static_cast<double>(i) / kRate; }

// A sine whose frequency glides exponentially from f0 to f1 over the clip,
// under an exponential decay of `decay` per second, added at `gain` from `at` s.
void AddTone(Samples& out, double at, double seconds, double f0, double f1, double decay, double gain) {
    const std::size_t start = static_cast<std::size_t>(at * kRate);
    const std::size_t n = static_cast<std::size_t>(seconds * kRate);
    double phase = 0;
    for (std::size_t i = 0; i < n && start + i < out.size(); ++i) {
        const double t = Time(i);
        const double f = f0 * std::pow(f1 / f0, t / seconds);
        phase += 2 * kPi * f / kRate;
        out[start + i] += gain * std::exp(-decay * t) * std::sin(phase);
    }
}

// A bell-like note: a few harmonics, the higher ones dying sooner.
void AddBell(Samples& out, double at, double seconds, double f, double gain) {
    AddTone(out, at, seconds, f, f, 6, gain);
    AddTone(out, at, seconds, 2 * f, 2 * f, 10, gain * 0.35);
    AddTone(out, at, seconds, 3 * f, 3 * f, 16, gain * 0.15);
}

// A 2 ms rise at the start and a 10 ms fall at the end, so no clip starts or
// stops with a click; then scaled so the loudest sample sits at `peak`.
void Finish(Samples& s, double peak) {
    const std::size_t rise = kRate / 500, fall = kRate / 100;
    for (std::size_t i = 0; i < rise && i < s.size(); ++i) s[i] *= static_cast<double>(i) / rise;
    for (std::size_t i = 0; i < fall && i < s.size(); ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / fall;
    double top = 0;
    for (double v : s) top = std::max(top, std::fabs(v));
    if (top > 0)
        for (double& v : s) v *= peak / top;
}

Samples Crush() {
    Samples s = Silence(0.28);
    Noise noise(0x5eed01);
    // Noise through a one-pole low-pass that closes as it decays: a wet squash.
    double low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = Time(i);
        const double cut = 0.55 * std::exp(-9 * t) + 0.05;
        low += cut * (noise.Next() - low);
        s[i] += 0.9 * std::exp(-14 * t) * low;
    }
    AddTone(s, 0, 0.22, 110, 45, 18, 1.0);  // the thump, falling in pitch
    Finish(s, 0.85);
    return s;
}

Samples Obstacle() {
    Samples s = Silence(0.45);
    // Inharmonic partials, as a struck metal plate gives.
    const double base = 420;
    const double ratios[] = {1.0, 2.32, 3.87, 5.41, 6.93};
    const double decays[] = {7, 10, 14, 19, 25};
    for (int k = 0; k < 5; ++k)
        AddTone(s, 0, 0.45, base * ratios[k], base * ratios[k] * 0.995, decays[k], 1.0 / (k + 1));
    Noise noise(0x5eed02);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] += 0.8 * std::exp(-120 * Time(i)) * noise.Next();  // the hit
    Finish(s, 0.8);
    return s;
}

Samples CupFull() {
    Samples s = Silence(0.6);
    AddTone(s, 0, 0.6, 660, 1320, 4, 0.5);  // the rise under the notes
    AddBell(s, 0.00, 0.6, 880.0, 0.6);
    AddBell(s, 0.09, 0.5, 1108.7, 0.6);
    AddBell(s, 0.18, 0.42, 1318.5, 0.7);
    Finish(s, 0.75);
    return s;
}

Samples Win() {
    Samples s = Silence(1.0);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};  // C E G C, rising
    for (int k = 0; k < 4; ++k) {
        const double at = 0.12 * k;
        AddBell(s, at, 1.0 - at, notes[k], k == 3 ? 1.0 : 0.7);
    }
    Finish(s, 0.8);
    return s;
}

Samples Loss() {
    Samples s = Silence(1.0);
    const double notes[] = {392.0, 329.63, 261.63};  // G E C, falling, each sagging a little
    for (int k = 0; k < 3; ++k) {
        const double at = 0.25 * k;
        const double len = k == 2 ? 0.5 : 0.28;
        AddTone(s, at, len, notes[k], notes[k] * 0.94, 3, 0.8);
        AddTone(s, at, len, 2 * notes[k], 2 * notes[k] * 0.94, 6, 0.25);
    }
    Finish(s, 0.75);
    return s;
}

Samples Click() {
    Samples s = Silence(0.05);
    AddTone(s, 0, 0.05, 1800, 1500, 90, 1.0);
    Noise noise(0x5eed03);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] += 0.3 * std::exp(-300 * Time(i)) * noise.Next();
    Finish(s, 0.6);
    return s;
}

// A sine with a few harmonics under an exponential decay, added at `at` s
// and wrapped round the end of `out` (a loop's notes ring into its start).
void AddLoopNote(Samples& out, double at, double seconds, double f, double decay, double gain, int harmonics) {
    const std::size_t start = static_cast<std::size_t>(at * kRate);
    const std::size_t n = static_cast<std::size_t>(seconds * kRate);
    const std::size_t attack = kRate / 200;  // 5 ms: no click at the onset
    for (std::size_t i = 0; i < n; ++i) {
        const double t = Time(i);
        double v = 0;
        for (int h = 1; h <= harmonics; ++h) v += std::sin(2 * kPi * f * h * t) / (h * h);
        const double rise = i < attack ? static_cast<double>(i) / static_cast<double>(attack) : 1.0;
        out[(start + i) % out.size()] += gain * rise * std::exp(-decay * t) * v;
    }
}

Samples Music() {
    constexpr double kEighth = 0.2;  // 150 beats a minute
    Samples s = Silence(32 * kEighth);
    // Per bar: the bass root and the chord's tones for the arpeggio (Hz).
    struct Bar {
        double bass;
        double tones[4];
    };
    const Bar bars[] = {{130.81, {523.25, 659.25, 783.99, 659.25}},  // C
                        {110.00, {440.00, 523.25, 659.25, 523.25}},  // A minor
                        {87.31, {349.23, 440.00, 523.25, 440.00}},   // F
                        {98.00, {392.00, 493.88, 587.33, 783.99}}};  // G
    // The arpeggio's order over a bar's eight steps (indices into tones).
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    Noise noise(0x5eed04);
    for (int bar = 0; bar < 4; ++bar) {
        const double bar0 = bar * 8 * kEighth;
        const Bar& b = bars[bar];
        AddLoopNote(s, bar0, 0.7, b.bass, 5, 0.55, 3);
        AddLoopNote(s, bar0 + 4 * kEighth, 0.7, b.bass, 5, 0.45, 3);
        AddLoopNote(s, bar0 + 6 * kEighth, 0.35, b.bass * 1.5, 8, 0.25, 3);
        for (int step = 0; step < 8; ++step) {
            const double f = b.tones[pattern[step]];
            AddLoopNote(s, bar0 + step * kEighth, 0.45, f, 7, step % 2 == 0 ? 0.22 : 0.15, 2);
        }
        // The shaker on the off-beats: a short burst of noise.
        for (int step = 1; step < 8; step += 2) {
            const std::size_t at = static_cast<std::size_t>((bar0 + step * kEighth) * kRate);
            for (std::size_t i = 0; i < kRate / 25; ++i)
                s[(at + i) % s.size()] += 0.06 * std::exp(-90 * Time(i)) * noise.Next();
        }
    }
    // No fades: the loop's end runs into its start. Scaled to a quiet peak.
    double top = 0;
    for (double v : s) top = std::max(top, std::fabs(v));
    if (top > 0)
        for (double& v : s) v *= 0.7 / top;
    return s;
}

// A mono 16-bit clip at the game's rate, each sample clipped to -1..1.
host::SoundClip Clip(const Samples& s) {
    host::SoundClip clip;
    clip.sampleRate = kRate;
    clip.channels = 1;
    clip.samples.reserve(s.size());
    for (double v : s)
        clip.samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)));
    return clip;
}

template <Samples (*Make)()>
host::SoundClip Made() {
    return Clip(Make());
}

}  // namespace

const MadeSound kMadeSounds[kMadeSoundCount] = {{"Sounds/Crush", Made<Crush>, 0x82733497126e5b04ull, 12392},
                                                {"Sounds/Obstacle", Made<Obstacle>, 0x91f31c33310c266full, 19888},
                                                {"Sounds/CupFull", Made<CupFull>, 0xd5bc1e56d9b43180ull, 26504},
                                                {"Sounds/Win", Made<Win>, 0x2c4b83ea4cf949d6ull, 44144},
                                                {"Sounds/Loss", Made<Loss>, 0xb98780f26232c968ull, 44144},
                                                {"Sounds/Click", Made<Click>, 0x71ff4fe043d09d90ull, 2248},
                                                {"Sounds/Music", Made<Music>, 0x18974eb31b8e609aull, 282284}};

std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

bool MadeSoundMatchesItsFile(const MadeSound& s) {
    const std::string wav = host::WavBytes(s.make());
    return wav.size() == s.wavBytes && Fnv1a64(wav) == s.wavFnv1a;
}

void RegisterMadeSounds() {
    for (const MadeSound& s : kMadeSounds) host::Audio::RegisterClipMaker(s.path, s.make);
}

}  // namespace game
