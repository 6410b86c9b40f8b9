// Routines and timers of the world. A routine's record names its owner; its
// coroutine frame is destroyed when it finishes or is stopped, but never
// while its own step is running (then right after the step returns).
#include <algorithm>
#include <cmath>

#include "host/log.h"
#include "host/world.h"

namespace host {

namespace detail {
void ArmWait(Routine::Handle h, WaitState::Kind kind, float seconds) {
    auto& p = h.promise();
    World* w = p.world != nullptr ? p.world : World::Current();
    WaitState& ws = p.wait;
    ws = WaitState{};
    ws.kind = kind;
    if (w == nullptr) return;
    ws.minFrame = w->frame_ + 1;
    if (kind == WaitState::GameTime) ws.wake = w->gameTicks_ + World::FloatSecondsToTicks(seconds);
    if (kind == WaitState::RealTime) ws.wake = w->realTicks_ + World::FloatSecondsToTicks(seconds);
}
}  // namespace detail

namespace {
constexpr std::int64_t kTickTolerance = 1000;  // 1 µs: frame times summed in double and rounded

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

std::int64_t World::FloatSecondsToTicks(float seconds) { return SecondsToTicks(ShortestDecimal(seconds)); }

RoutineHandle World::StartRoutine(Component* owner, std::string_view name, Routine routine) {
    if (!routine) return {};
    if (owner == nullptr || owner->object_ == nullptr) return {};
    SceneObject* o = owner->object_;
    if (!o->activeInHierarchy_ || o->destroyPending_ || owner->destroyPending_) {
        log::Error("routine \"" + std::string(name) + "\" not started: \"" + o->Name() + "\" is inactive", o);
        return {};  // the Routine's destructor frees the frame
    }
    if (!name.empty()) StopRoutine(owner, name);
    Routine::Handle h = routine.Release();
    h.promise().world = this;
    RoutineRecord rec;
    rec.id = nextRoutineId_++;
    rec.owner = owner;
    rec.ownerId = owner->id_;
    rec.name.assign(name.data(), name.size());
    rec.handle = h;
    routines_.push_back(std::move(rec));
    const RoutineHandle out{routines_.back().id};
    ResumeRecord(routines_.size() - 1);
    return out;
}

void World::ResumeRecord(std::size_t index) {
    Routine::Handle h = routines_[index].handle;
    routines_[index].stepping = true;
    ++steppingDepth_;
    h.resume();  // may start routines: routines_ may reallocate
    --steppingDepth_;
    RoutineRecord& r = routines_[index];
    r.stepping = false;
    if (h.done()) {
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& e) {
                const std::string hook = "routine \"" + r.name + "\"";
                LogHookError(SlotTable::Alive(r.ownerId) ? r.owner : nullptr, hook.c_str(), e.what());
            } catch (...) {
                log::Error("routine \"" + r.name + "\" failed: unknown error");
            }
        }
        RoutineRecord& rr = routines_[index];
        rr.handle.destroy();
        rr.handle = {};
        if (rr.state == RoutineRecord::Running) rr.state = RoutineRecord::Done;
    } else if (r.state == RoutineRecord::Stopped) {
        r.handle.destroy();  // it stopped itself, or was stopped during its step
        r.handle = {};
    }
}

void World::StopRecord(std::size_t index) {
    RoutineRecord& r = routines_[index];
    if (r.state != RoutineRecord::Running) return;
    r.state = RoutineRecord::Stopped;
    if (!r.stepping && r.handle) {
        Routine::Handle h = r.handle;
        r.handle = {};
        h.destroy();  // locals' destructors run now
    }
}

void World::StopRoutine(Component* owner, std::string_view name) {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        const RoutineRecord& r = routines_[i];
        if (r.owner == owner && r.state == RoutineRecord::Running && r.name == name && SlotTable::Alive(r.ownerId)) {
            StopRecord(i);
        }
    }
}

void World::StopRoutine(RoutineHandle handle) {
    if (!handle) return;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].id == handle.id) {
            StopRecord(i);
            return;
        }
    }
}

void World::StopAllRoutines(Component* owner) {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].owner == owner && routines_[i].state == RoutineRecord::Running) StopRecord(i);
    }
}

bool World::IsRoutineRunning(const Component* owner, std::string_view name) const {
    for (const auto& r : routines_) {
        if (r.owner == owner && r.state == RoutineRecord::Running && r.name == name && SlotTable::Alive(r.ownerId)) {
            return true;
        }
    }
    return false;
}

bool World::IsRoutineRunning(RoutineHandle handle) const {
    for (const auto& r : routines_) {
        if (r.id == handle.id) return r.state == RoutineRecord::Running;
    }
    return false;
}

std::size_t World::RunningRoutineCount() const {
    std::size_t n = 0;
    for (const auto& r : routines_) n += r.state == RoutineRecord::Running ? 1 : 0;
    return n;
}

void World::RunRoutines() {
    // Index loop, re-reading the size and the record after every call out: a
    // step or a condition may start routines (their first wait is due next
    // frame at the earliest, so they do not run twice) and grow the list.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        {
            RoutineRecord& r = routines_[i];
            if (r.state != RoutineRecord::Running || !r.handle) continue;
            if (!SlotTable::Alive(r.ownerId)) {
                StopRecord(i);
                continue;
            }
            // Queued for destruction (the component or its object): the
            // routine never resumes again; it is stopped with its owner.
            const SceneObject* o = r.owner->object_;
            if (r.owner->destroyPending_ || !o->activeInHierarchy_ || o->destroyPending_) continue;
        }
        detail::WaitState& w = routines_[i].handle.promise().wait;  // lives in the coroutine frame
        if (frame_ < w.minFrame) continue;
        bool due = false;
        switch (w.kind) {
            case detail::WaitState::None:
            case detail::WaitState::NextFrame: due = true; break;
            case detail::WaitState::GameTime: due = gameTicks_ + kTickTolerance >= w.wake; break;
            case detail::WaitState::RealTime: due = realTicks_ + kTickTolerance >= w.wake; break;
            case detail::WaitState::Until: due = TestCondition(i); break;
        }
        if (due) ResumeRecord(i);
    }
    Compact();
}

bool World::TestCondition(std::size_t index) {
    // The condition lives in the coroutine frame and may stop its own routine
    // (deactivating the object, say): it counts as the routine's step, so the
    // frame is destroyed only after the condition has returned.
    const detail::WaitState& w = routines_[index].handle.promise().wait;
    routines_[index].stepping = true;
    ++steppingDepth_;
    bool due = false;
    std::string failure;
    try {
        due = w.pred(w.predCtx);
    } catch (const std::exception& e) {
        failure = e.what();
        if (failure.empty()) failure = "error";
    } catch (...) {
        failure = "unknown error";
    }
    --steppingDepth_;
    RoutineRecord& r = routines_[index];
    r.stepping = false;
    if (!failure.empty() && r.state == RoutineRecord::Running) {
        const std::string hook = "routine \"" + r.name + "\" condition";
        LogHookError(SlotTable::Alive(r.ownerId) ? r.owner : nullptr, hook.c_str(), failure.c_str());
        StopRecord(index);
        return false;
    }
    if (r.state != RoutineRecord::Running) {
        if (r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
        return false;
    }
    return due;
}

void World::Compact() {
    if (steppingDepth_ != 0) return;
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(),
                       [](const RoutineRecord& r) { return r.state != RoutineRecord::Running && !r.handle; }),
        routines_.end());
}

// ---------------------------------------------------------------------------
// timers

TimerHandle World::StartTimer(Component* owner, TimerOptions options) {
    auto t = std::make_unique<TimerRecord>();
    t->id = nextTimerId_++;
    t->owner = owner;
    t->bound = owner != nullptr;
    if (owner != nullptr) t->ownerId = owner->id_;
    t->options = std::move(options);
    t->length = FloatSecondsToTicks(t->options.duration);
    t->periodStart = t->options.realTime ? realTicks_ : gameTicks_;
    t->firstFrame = frame_ + 1;
    const std::uint64_t id = t->id;
    timers_.push_back(std::move(t));
    return TimerHandle(this, id);
}

std::size_t World::ActiveTimerCount() const {
    std::size_t n = 0;
    for (const auto& t : timers_) n += (!t->done && !t->cancelled) ? 1 : 0;
    return n;
}

World::TimerRecord* World::FindTimer(std::uint64_t id) {
    for (auto& t : timers_) {
        if (t->id == id) return t.get();
    }
    return nullptr;
}

const World::TimerRecord* World::FindTimer(std::uint64_t id) const {
    for (const auto& t : timers_) {
        if (t->id == id) return t.get();
    }
    return nullptr;
}

void World::RunTimers() {
    // Records have stable addresses; timers started by a callback wait for
    // the next frame (only the first n are visited).
    const std::size_t n = timers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        TimerRecord* t = timers_[i].get();
        if (t->done || t->cancelled || t->paused || frame_ < t->firstFrame) continue;
        if (t->bound && !SlotTable::Alive(t->ownerId)) {
            t->cancelled = true;  // its owner is gone: never called again
            continue;
        }
        // Owner queued for destruction: nothing is called; the timer ends
        // with it at the end of the frame (or goes on if it is kept after all).
        if (t->bound && (t->owner->destroyPending_ || t->owner->object_->destroyPending_)) continue;
        const std::int64_t now = TimerNow(*t);
        const std::int64_t length = t->length;
        const std::int64_t elapsed = now - t->periodStart;
        Component* owner = t->bound ? t->owner : nullptr;
        const SlotId ownerId = t->ownerId;
        const bool bound = t->bound;
        if (t->options.onUpdate) {
            const float secs = static_cast<float>(static_cast<double>(std::min(elapsed, length)) * 1e-9);
            auto& cb = t->options.onUpdate;
            Invoke(owner, "timer update", [&] { cb(secs); });
            if (t->done || t->cancelled) continue;
            if (bound && !SlotTable::Alive(ownerId)) {
                t->cancelled = true;
                continue;
            }
        }
        if (elapsed + kTickTolerance < length) continue;
        if (t->options.loop) {
            t->periodStart = length > 0 ? t->periodStart + length : now;
        } else {
            t->done = true;
        }
        if (t->options.onComplete) {
            auto& cb = t->options.onComplete;
            Invoke(owner, "timer completion", [&] { cb(); });
        }
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const std::unique_ptr<TimerRecord>& t) { return t->done || t->cancelled; }),
                  timers_.end());
}

void TimerHandle::Cancel() const {
    if (world_ == nullptr) return;
    if (auto* t = world_->FindTimer(id_)) t->cancelled = true;
}

void TimerHandle::Pause() const {
    if (world_ == nullptr) return;
    auto* t = world_->FindTimer(id_);
    if (t == nullptr || t->paused || t->done || t->cancelled) return;
    t->paused = true;
    t->pausedAt = world_->TimerNow(*t);
}

void TimerHandle::Resume() const {
    if (world_ == nullptr) return;
    auto* t = world_->FindTimer(id_);
    if (t == nullptr || !t->paused) return;
    t->paused = false;
    t->periodStart += world_->TimerNow(*t) - t->pausedAt;
}

bool TimerHandle::IsDone() const {
    if (world_ == nullptr) return true;
    const auto* t = world_->FindTimer(id_);
    return t == nullptr || t->done || t->cancelled || (t->bound && !SlotTable::Alive(t->ownerId));
}

bool TimerHandle::IsCancelled() const {
    if (world_ == nullptr) return false;
    const auto* t = world_->FindTimer(id_);
    if (t == nullptr) return false;  // finished and dropped, or never existed
    return t->cancelled || (t->bound && !SlotTable::Alive(t->ownerId));
}

bool TimerHandle::IsPaused() const {
    if (world_ == nullptr) return false;
    const auto* t = world_->FindTimer(id_);
    return t != nullptr && t->paused;
}

float TimerHandle::Elapsed() const {
    if (world_ == nullptr) return 0;
    const auto* t = world_->FindTimer(id_);
    if (t == nullptr) return 0;
    const std::int64_t now = t->paused ? t->pausedAt : world_->TimerNow(*t);
    return static_cast<float>(static_cast<double>(now - t->periodStart) * 1e-9);
}

float TimerHandle::Remaining() const {
    if (world_ == nullptr) return 0;
    const auto* t = world_->FindTimer(id_);
    if (t == nullptr) return 0;
    const float r = t->options.duration - Elapsed();
    return r > 0 ? r : 0;
}

}  // namespace host
