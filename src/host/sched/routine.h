// Routines: C++20 coroutines run by the world on a component, between frames.
//
//   host::Routine Blink(MyComp* self) {
//       while (true) { self->Toggle(); co_await host::WaitSeconds(0.5f); }
//   }
//   comp->StartRoutine("Blink", Blink(comp));
//
// A routine's first step runs inside StartRoutine. Waits: seconds of game time
// (scaled), seconds of real time, the next frame, a condition. Every wait
// resumes on a later frame, 0 s included. Stopping a routine destroys its
// coroutine frame with its locals (after the step, if it stops itself).
// WARNING: a capturing lambda used as a coroutine must outlive the routine;
// prefer free functions or member functions taking what they need.
#pragma once

#include <cstddef>

#include <cstdint>
#include <exception>
#include <utility>

#include "host/sched/coro.h"

namespace host {

class World;

namespace detail {
struct WaitState {
    enum Kind : std::uint8_t { None, NextFrame, GameTime, RealTime, Until };
    Kind kind = None;
    std::int64_t wake = 0;       // ticks (ns) for GameTime / RealTime
    std::uint64_t minFrame = 0;  // never resume before this frame
    bool (*pred)(void*) = nullptr;
    void* predCtx = nullptr;
};
// Coroutine frames come from free lists by size class (main thread only, as
// routines are): a routine started again, such as a timer that restarts
// itself, reuses the frame memory of one that ended, so a steady frame
// allocates nothing. Under the address sanitizer frames come from the heap.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::WaitState wait;
        std::exception_ptr error;
        World* world = nullptr;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    explicit operator bool() const { return static_cast<bool>(h_); }
    Handle Release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

namespace detail {
// Fills the wait of the suspending routine from the world's clock.
void ArmWait(Routine::Handle h, WaitState::Kind kind, float seconds);
}  // namespace detail

// Waits `seconds` of game time (scaled by the world's time scale).
class WaitSeconds {
public:
    explicit WaitSeconds(float seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::ArmWait(h, detail::WaitState::GameTime, seconds_); }
    void await_resume() const noexcept {}

private:
    float seconds_;
};

// Waits `seconds` of real (unscaled) time.
class WaitRealSeconds {
public:
    explicit WaitRealSeconds(float seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::ArmWait(h, detail::WaitState::RealTime, seconds_); }
    void await_resume() const noexcept {}

private:
    float seconds_;
};

// Waits until the next frame's routine phase.
class NextFrame {
public:
    NextFrame() = default;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::ArmWait(h, detail::WaitState::NextFrame, 0); }
    void await_resume() const noexcept {}
};

// Waits until `pred()` holds, tested once per frame from the next frame on;
// does not wait at all when it holds already. The predicate lives in the
// routine's frame while it waits: no allocation.
template <class F>
class WaitUntil {
public:
    explicit WaitUntil(F pred) : pred_(std::move(pred)) {}
    bool await_ready() { return pred_(); }
    void await_suspend(Routine::Handle h) {
        detail::ArmWait(h, detail::WaitState::Until, 0);
        h.promise().wait.pred = [](void* p) { return static_cast<bool>((*static_cast<F*>(p))()); };
        h.promise().wait.predCtx = &pred_;
    }
    void await_resume() const noexcept {}

private:
    F pred_;
};

}  // namespace host
