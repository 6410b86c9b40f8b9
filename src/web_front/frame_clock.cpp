// The page's frame clock; see frame_clock.h.
#include "web_front/frame_clock.h"

#include <algorithm>
#include <cmath>

namespace web_front {

FrameClock::FrameClock(double stepSeconds, double speed)
    : step_(std::isfinite(stepSeconds) && stepSeconds > 0 ? stepSeconds : 1.0 / 60.0),
      speed_(std::isfinite(speed) && speed > 0 ? speed : 1.0),
      cap_(std::max(kMinStepCap, static_cast<int>(std::ceil(2 * speed_)))) {}

int FrameClock::Advance(double wallSeconds) {
    if (paused_) {
        accumulator_ = 0;
        return 0;
    }
    const double wall = std::isfinite(wallSeconds) ? std::clamp(wallSeconds, 0.0, kMaxWallSeconds) : 0.0;
    accumulator_ += wall * speed_;
    // A frame of exactly one step (1/60 s at 60 Hz) must give one step,
    // although 1/60 * 60 / 60 may come out a hair below 1 in floating point.
    const double whole = std::floor(accumulator_ / step_ + 1e-6);
    if (whole < 1) return 0;
    int steps = whole > static_cast<double>(cap_) ? cap_ + 1 : static_cast<int>(whole);
    accumulator_ = std::max(0.0, accumulator_ - whole * step_);
    if (steps > cap_) {
        dropped_ += static_cast<std::uint64_t>(whole) - static_cast<std::uint64_t>(cap_);
        steps = cap_;
    }
    return steps;
}

void FrameClock::SetPaused(bool paused) {
    paused_ = paused;
    accumulator_ = 0;
}

}  // namespace web_front
