// The world's clock: frame count, game time (scaled) and real time, counted
// in integer nanosecond ticks. Each frame's times come from the frame count
// within a run of equal steps (the same dt and time scale), not from a sum of
// float steps, so waits and timers never drift however long a game runs.
// The world advances it once per frame (World::Step) and reads it out.
#pragma once

#include <cstdint>

namespace host {

class WorldClock {
public:
    // Starts the next frame of `dt` seconds (before scaling) at the time scale.
    void Advance(double dt);
    float Scale() const { return scale_; }
    void SetScale(float scale) { scale_ = scale < 0 ? 0 : scale; }  // game time per real time, 0 or more

    std::uint64_t Frame() const { return frame_; }
    std::int64_t GameTicks() const { return gameTicks_; }
    std::int64_t RealTicks() const { return realTicks_; }
    std::int64_t DeltaTicks() const { return deltaTicks_; }
    float DeltaTime() const { return deltaTime_; }

    // Seconds as ticks, rounded; 0 for anything not above 0.
    static std::int64_t SecondsToTicks(double seconds);
    // For waits and timer durations given as float: the decimal the float
    // stands for (0.1f is 0.1 s), so long waits and loops do not drift.
    static std::int64_t FloatSecondsToTicks(float seconds);

private:
    std::uint64_t frame_ = 0;
    std::int64_t gameTicks_ = 0, realTicks_ = 0;
    // Run of equal steps: ticks at its start and frames into it.
    std::int64_t runStartGame_ = 0, runStartReal_ = 0;
    std::uint64_t runFrames_ = 0;
    double runDt_ = -1;
    float runScale_ = 1;
    float scale_ = 1;
    float deltaTime_ = 0;
    std::int64_t deltaTicks_ = 0;
};

}  // namespace host
