// The page's frame clock: turns the wall time between two animation frames
// into fixed simulation steps. Each frame adds wallSeconds (clamped to
// 0..0.25 s; not finite: 0) times the speed to an accumulator and takes out
// as many whole steps as it holds, at most max(8, ceil(2 * speed)) - the
// rest of a long stall is dropped, not caught up later. Paused: no steps and
// an empty accumulator, so coming back does not rush. Pure arithmetic.
#pragma once

#include <cstdint>

namespace web_front {

class FrameClock {
public:
    static constexpr double kMaxWallSeconds = 0.25;
    static constexpr int kMinStepCap = 8;

    // stepSeconds > 0 and speed > 0, both finite (else 1/60 and 1).
    FrameClock(double stepSeconds, double speed);

    // The steps to run for a frame `wallSeconds` after the last one.
    int Advance(double wallSeconds);

    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    int StepCap() const { return cap_; }
    double Accumulated() const { return accumulator_; }
    std::uint64_t DroppedSteps() const { return dropped_; }

private:
    double step_;
    double speed_;
    int cap_;
    double accumulator_ = 0;
    bool paused_ = false;
    std::uint64_t dropped_ = 0;
};

}  // namespace web_front
