// The world's clock: ticks from the frame count within a run of equal steps,
// and the conversions of seconds to ticks.
#include "host/core/world_clock.h"

#include <cmath>

namespace host {

namespace {

// The decimal a float was most likely written as: the one with the fewest
// significant digits that reads back as the same float (0.1f -> 0.1, 32.4f ->
// 32.4). Plain arithmetic, no text, so no locale.
double ShortestDecimal(float f) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double a = static_cast<double>(f);
    if (!(a > 0) || a > 1e12 || a < 1e-9) return a;
    const int lead = static_cast<int>(std::floor(std::log10(a)));  // power of ten of the first digit
    for (int digits = 1; digits <= 9; ++digits) {
        const int p = digits - 1 - lead;  // keep `digits` significant digits: scale by 10^p
        const double scale = kPow10[p < 0 ? -p : p];
        const double cand = p >= 0 ? std::round(a * scale) / scale : std::round(a / scale) * scale;
        if (static_cast<float>(cand) == f) return cand;
    }
    return a;
}

}  // namespace

std::int64_t WorldClock::SecondsToTicks(double seconds) {
    if (!(seconds > 0)) return 0;
    if (seconds > 9.0e9) return INT64_MAX / 2;
    return std::llround(seconds * 1e9);
}

std::int64_t WorldClock::FloatSecondsToTicks(float seconds) { return SecondsToTicks(ShortestDecimal(seconds)); }

void WorldClock::Advance(double dt) {
    const float scale = scale_;
    if (!(dt >= 0)) dt = 0;
    ++frame_;
    if (dt != runDt_ || scale != runScale_) {
        runStartGame_ = gameTicks_;
        runStartReal_ = realTicks_;
        runFrames_ = 0;
        runDt_ = dt;
        runScale_ = scale;
    }
    ++runFrames_;
    const std::int64_t prevGame = gameTicks_;
    realTicks_ = runStartReal_ + SecondsToTicks(static_cast<double>(runFrames_) * dt);
    gameTicks_ = runStartGame_ + SecondsToTicks(static_cast<double>(runFrames_) * dt * static_cast<double>(runScale_));
    deltaTicks_ = gameTicks_ - prevGame;
    deltaTime_ = static_cast<float>(static_cast<double>(deltaTicks_) * 1e-9);
}

}  // namespace host
