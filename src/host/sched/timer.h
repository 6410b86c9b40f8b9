// Timers of the world: a duration, a completion callback and a per-frame
// update callback (elapsed seconds), looping or not, counting game or real
// time, bound to a component: when the component's object is destroyed the
// timer ends without calling anything. Timers advance in the timer phase of
// the frame; a timer started during a frame first advances in the next one.
#pragma once

#include <cstdint>
#include <functional>

namespace host {

class Scheduler;

class TimerHandle {
public:
    TimerHandle() = default;
    TimerHandle(Scheduler* scheduler, std::uint64_t id) : sched_(scheduler), id_(id) {}
    explicit operator bool() const { return id_ != 0; }

    void Cancel() const;
    void Pause() const;
    void Resume() const;
    bool IsDone() const;       // completed (one-shot), cancelled or owner gone
    bool IsCancelled() const;  // cancelled, or owner gone
    bool IsPaused() const;
    float Elapsed() const;  // seconds into the current period
    float Remaining() const;
    std::uint64_t id() const { return id_; }

private:
    Scheduler* sched_ = nullptr;
    std::uint64_t id_ = 0;
};

struct TimerOptions {
    float duration = 0;
    std::function<void()> onComplete;
    std::function<void(float)> onUpdate;
    bool loop = false;
    bool realTime = false;
};

}  // namespace host
