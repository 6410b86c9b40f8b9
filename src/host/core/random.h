// The world's seeded random source (xoshiro128**). The same seed gives the
// same sequence on every platform, so a headless run replays exactly.
#pragma once

#include <cstdint>

namespace host {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x5eed) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint32_t NextU32();
    // Integer in [lo, hi) (hi excluded); lo when hi <= lo.
    int Range(int lo, int hi);
    // Float in [lo, hi] (both included).
    float Range(float lo, float hi);
    // Float in [0, 1].
    float Value();

private:
    std::uint32_t s_[4];
};

}  // namespace host
