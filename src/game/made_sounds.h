// The game's sounds, made by code at run time instead of shipped as files:
// the short sounds of play and the music loop, synthesised from sine waves
// and noise. RegisterMadeSounds gives each its resource path ("Sounds/Crush",
// "Sounds/Music", ...) through host::Audio's clip makers, so every front end
// plays the same samples without a WAV in the asset package; the asset tool
// jb_make_sounds writes the same clips out as WAV files.
// The samples are the same on every machine: the noise is a fixed-seed
// generator of our own and the arithmetic is plain double maths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/audio/audio.h"

namespace game {

struct MadeSound {
    const char* path;  // resource path, e.g. "Sounds/Crush"
    host::SoundClip (*make)();
    // The WAV file of the clip (host::WavBytes) as the game shipped it before
    // it made its sounds: its FNV-1a hash and size. Every build checks its
    // clips against them (the native tests, the browser smoke program).
    std::uint64_t wavFnv1a;
    std::size_t wavBytes;
};

// 64-bit FNV-1a of `bytes`.
std::uint64_t Fnv1a64(std::string_view bytes);

// True when the clip `s` makes is, byte for byte, the WAV file it pins.
bool MadeSoundMatchesItsFile(const MadeSound& s);

// Every sound the game makes: Crush (a crushed fruit: a noise burst over a
// low thump), Obstacle (the hammer on a rock: a metallic clank), CupFull (a
// cup reaching its mark: a rising chime), Win (a short rising arpeggio), Loss
// (falling tones), Click (a button) and Music (a 6.4 s loop: four bars of C,
// A minor, F and G at 150 beats a minute - a plucked bass, a bell arpeggio
// and a soft shaker - whose note tails wrap round its end, so it repeats
// without a seam). All 16-bit mono at kMadeSoundRate.
inline constexpr int kMadeSoundRate = 22050;
inline constexpr std::size_t kMadeSoundCount = 7;
extern const MadeSound kMadeSounds[kMadeSoundCount];

// Registers every made sound with host::Audio (RegisterGameComponents calls
// it); harmless to call again.
void RegisterMadeSounds();

}  // namespace game
