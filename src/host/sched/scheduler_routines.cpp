// Routines of the scheduler (and its teardown). A routine's record names its owner; its coroutine
// frame is destroyed when it finishes or is stopped, but never while its own
// step is running (then right after the step returns). A routine waiting for
// a time sits in the due queue of its clock and costs nothing until it is
// due; next-frame and condition waits are visited every frame. A frame's due
// routines resume in start order.
#include <algorithm>

#include "host/core/log.h"
#include "host/core/world.h"
#include "host/sched/scheduler.h"

namespace host {

namespace detail {
void ArmWait(Routine::Handle h, WaitState::Kind kind, float seconds) {
    auto& p = h.promise();
    World* w = p.world != nullptr ? p.world : World::Current();
    WaitState& ws = p.wait;
    ws = WaitState{};
    ws.kind = kind;
    if (w == nullptr) return;
    ws.minFrame = w->FrameCount() + 1;
    if (kind == WaitState::GameTime) ws.wake = w->GameTicks() + WorldClock::FloatSecondsToTicks(seconds);
    if (kind == WaitState::RealTime) ws.wake = w->RealTicks() + WorldClock::FloatSecondsToTicks(seconds);
}
}  // namespace detail

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Clear() {
    for (auto& r : routines_) {
        if (r.handle) r.handle.destroy();
    }
    routines_.clear();
    timers_.clear();
    ownedWork_.clear();  // what is left is freed without its (gone) routines and timers
    freeRoutines_.clear();
    freeTimers_.clear();
    buriedTimers_.clear();
    routinesEveryFrame_.clear();
    timersEveryFrame_.clear();
    routinesGame_ = {};
    routinesReal_ = {};
    timersGame_ = {};
    timersReal_ = {};
}

Scheduler::OwnedWork* Scheduler::WorkOf(SlotId owner, bool create) {
    if (owner.slot >= ownedWork_.size()) {
        if (!create) return nullptr;
        ownedWork_.resize(owner.slot + 1);
    }
    OwnedWork& w = ownedWork_[owner.slot];
    if (w.gen != owner.gen) {
        if (!create) return nullptr;
        w = OwnedWork{owner.gen, kNoSlot, kNoSlot};
    }
    return &w;
}

void Scheduler::LinkRoutine(std::uint32_t slot) {
    OwnedWork* w = WorkOf(routines_[slot].ownerId, true);
    RoutineRecord& r = routines_[slot];
    r.prevOwned = kNoSlot;
    r.nextOwned = w->routines;
    if (w->routines != kNoSlot) routines_[w->routines].prevOwned = slot;
    w->routines = slot;
}

void Scheduler::UnlinkRoutine(std::uint32_t slot) {
    RoutineRecord& r = routines_[slot];
    if (r.prevOwned != kNoSlot) {
        routines_[r.prevOwned].nextOwned = r.nextOwned;
    } else if (OwnedWork* w = WorkOf(r.ownerId, false); w != nullptr && w->routines == slot) {
        w->routines = r.nextOwned;
    }
    if (r.nextOwned != kNoSlot) routines_[r.nextOwned].prevOwned = r.prevOwned;
    r.prevOwned = r.nextOwned = kNoSlot;
}

// The lists a frame's work passes through hold about one entry per record:
// sized with the records, so that a steady frame does not allocate when many
// waits come due at once.
void Scheduler::ReserveWork() {
    const auto grow = [](auto& v, std::size_t n) {
        if (v.capacity() < n) v.reserve(n + n / 2);
    };
    const std::size_t r = routines_.size() + 64, t = timers_.size() + 64, both = std::max(r, t);
    // These three trade buffers (MergeByStart): each can hold either kind's work.
    grow(routinesEveryFrame_, both);
    grow(timersEveryFrame_, both);
    grow(workScratch_, both);
    grow(dueScratch_, both);
    grow(freeRoutines_, r);
    grow(freeTimers_, t);
    grow(buriedTimers_, t);
    routinesGame_.Reserve(r);
    routinesReal_.Reserve(r);
    timersGame_.Reserve(t);
    timersReal_.Reserve(t);
}

RoutineHandle Scheduler::StartRoutine(Component* owner, std::string_view name, Routine routine) {
    if (!routine) return {};
    if (owner == nullptr || owner->object_ == nullptr) return {};
    SceneObject* o = owner->object_;
    if (!o->activeInHierarchy_ || o->destroyPending_ || owner->destroyPending_) {
        log::Error("routine \"" + std::string(name) + "\" not started: \"" + o->Name() + "\" is inactive", o);
        return {};  // the Routine's destructor frees the frame
    }
    if (!name.empty()) StopRoutine(owner, name);
    Routine::Handle h = routine.Release();
    h.promise().world = &world_;
    std::uint32_t slot;
    if (!freeRoutines_.empty()) {
        slot = freeRoutines_.back();
        freeRoutines_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(routines_.size());
        routines_.emplace_back();
        ReserveWork();
    }
    RoutineRecord& r = routines_[slot];
    r.seq = nextRoutineSeq_++;
    r.owner = owner;
    r.ownerId = owner->id_;
    r.name.assign(name.data(), name.size());
    r.handle = h;
    r.state = RoutineRecord::Running;
    r.filed = Filed::None;
    r.stepping = false;
    LinkRoutine(slot);
    const RoutineHandle out{MakeWorkId(slot, r.gen)};
    ResumeRecord(slot);
    return out;
}

void Scheduler::FreeRoutine(std::uint32_t slot) {
    RoutineRecord& r = routines_[slot];
    UnfileRoutine(r);
    r.seq = 0;
    r.gen = NextWorkGen(r.gen);
    r.owner = nullptr;
    r.name.clear();
    freeRoutines_.push_back(slot);
}

void Scheduler::UnfileRoutine(RoutineRecord& r) {
    if (r.filed == Filed::GameClock) routinesGame_.MarkStale();
    if (r.filed == Filed::RealClock) routinesReal_.MarkStale();
    r.filed = Filed::None;  // an every-frame entry is dropped when next visited
}

void Scheduler::FileRoutine(std::uint32_t slot) {
    RoutineRecord& r = routines_[slot];
    UnfileRoutine(r);
    const detail::WaitState& w = r.handle.promise().wait;
    const DueEntry e{w.wake - kTickTolerance, r.seq, slot, ++r.serial};
    if (w.kind == detail::WaitState::GameTime) {
        r.filed = Filed::GameClock;
        routinesGame_.Push(e);
    } else if (w.kind == detail::WaitState::RealTime) {
        r.filed = Filed::RealClock;
        routinesReal_.Push(e);
    } else {
        r.filed = Filed::EveryFrame;
        routinesEveryFrame_.push_back(e);
    }
}

bool Scheduler::RoutineEntryLive(const DueEntry& e) const {
    const RoutineRecord& r = routines_[e.slot];
    return r.seq == e.seq && r.serial == e.serial && r.filed != Filed::None && r.state == RoutineRecord::Running &&
           r.handle;
}

void Scheduler::ResumeRecord(std::uint32_t slot) {
    Routine::Handle h = routines_[slot].handle;
    routines_[slot].stepping = true;
    {
        const HookStack::Scope hook(hooks_, routines_[slot].owner, "routine");
        h.resume();  // may start routines: routines_ may reallocate
    }
    RoutineRecord& r = routines_[slot];
    r.stepping = false;
    if (h.done()) {
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& e) {
                const std::string hook = "routine \"" + r.name + "\"";
                HookStack::LogError(SlotTable::Alive(r.ownerId) ? r.owner : nullptr, hook.c_str(), e.what());
            } catch (...) {
                log::Error("routine \"" + r.name + "\" failed: unknown error");
            }
        }
        RoutineRecord& rr = routines_[slot];
        if (rr.state == RoutineRecord::Running) {
            rr.state = RoutineRecord::Done;
            UnlinkRoutine(slot);
        }
        rr.handle = {};
        FreeRoutine(slot);
        h.destroy();  // locals' destructors may call into the world: the record is settled first
    } else if (r.state == RoutineRecord::Stopped) {
        r.handle = {};  // it stopped itself, or was stopped during its step
        FreeRoutine(slot);
        h.destroy();
    } else {
        FileRoutine(slot);
    }
}

void Scheduler::StopRecord(std::uint32_t slot) {
    RoutineRecord& r = routines_[slot];
    if (r.seq == 0 || r.state != RoutineRecord::Running) return;
    r.state = RoutineRecord::Stopped;
    UnlinkRoutine(slot);
    UnfileRoutine(r);
    if (!r.stepping && r.handle) {
        Routine::Handle h = r.handle;
        r.handle = {};
        FreeRoutine(slot);
        h.destroy();  // locals' destructors run now
    }
}

void Scheduler::StopRoutine(Component* owner, std::string_view name) {
    if (owner == nullptr) return;
    // From the head again after every stop: a stopped frame's destructors
    // may stop or start more of the owner's routines.
    const OwnedWork* w = WorkOf(owner->id_, false);
    std::uint32_t s = w != nullptr ? w->routines : kNoSlot;
    while (s != kNoSlot) {
        if (routines_[s].name != name) {
            s = routines_[s].nextOwned;
            continue;
        }
        StopRecord(s);
        w = WorkOf(owner->id_, false);
        s = w != nullptr ? w->routines : kNoSlot;
    }
}

void Scheduler::StopRoutine(RoutineHandle handle) {
    std::uint32_t slot = 0, gen = 0;
    if (!SplitWorkId(handle.id, slot, gen) || slot >= routines_.size() || routines_[slot].gen != gen) return;
    StopRecord(slot);
}

void Scheduler::StopAllRoutines(Component* owner) {
    if (owner == nullptr) return;
    while (const OwnedWork* w = WorkOf(owner->id_, false)) {
        const std::uint32_t s = w->routines;
        if (s == kNoSlot) break;
        StopRecord(s);
        if (const OwnedWork* again = WorkOf(owner->id_, false); again != nullptr && again->routines == s) {
            UnlinkRoutine(s);  // not running, yet listed: never loop on it
        }
    }
}

bool Scheduler::IsRoutineRunning(const Component* owner, std::string_view name) const {
    if (owner == nullptr || owner->id_.slot >= ownedWork_.size()) return false;
    const OwnedWork& w = ownedWork_[owner->id_.slot];
    if (w.gen != owner->id_.gen) return false;
    for (std::uint32_t s = w.routines; s != kNoSlot; s = routines_[s].nextOwned) {
        const RoutineRecord& r = routines_[s];
        if (r.state == RoutineRecord::Running && r.name == name) return true;
    }
    return false;
}

bool Scheduler::IsRoutineRunning(RoutineHandle handle) const {
    std::uint32_t slot = 0, gen = 0;
    if (!SplitWorkId(handle.id, slot, gen) || slot >= routines_.size()) return false;
    const RoutineRecord& r = routines_[slot];
    return r.gen == gen && r.seq != 0 && r.state == RoutineRecord::Running;
}

std::size_t Scheduler::RunningRoutineCount() const {
    std::size_t n = 0;
    for (const auto& r : routines_) n += r.seq != 0 && r.state == RoutineRecord::Running ? 1 : 0;
    return n;
}

void Scheduler::RunRoutines() {
    // This frame's work: the every-frame waits and the timed waits now due,
    // in start order. A step or a condition may start routines (filed for a
    // later frame: they never run twice) or stop others (skipped).
    TakeFrameWork(routinesEveryFrame_, routinesGame_, world_.GameTicks(), routinesReal_, world_.RealTicks(),
                  dueScratch_, workScratch_);
    for (std::size_t i = 0; i < workScratch_.size(); ++i) {
        const DueEntry e = WorkEntry(workScratch_, i);
        if (!RoutineEntryLive(e)) continue;
        routines_[e.slot].filed = Filed::None;  // taken out: filed again below or after its step
        {
            const RoutineRecord& r = routines_[e.slot];
            if (!SlotTable::Alive(r.ownerId)) {
                StopRecord(e.slot);
                continue;
            }
            // Queued for destruction (the component or its object): the
            // routine never resumes again; it is stopped with its owner.
            const SceneObject* o = r.owner->object_;
            if (r.owner->destroyPending_ || !o->activeInHierarchy_ || o->destroyPending_) {
                FileRoutine(e.slot);
                continue;
            }
        }
        const detail::WaitState& w = routines_[e.slot].handle.promise().wait;  // lives in the coroutine frame
        if (world_.FrameCount() < w.minFrame) {
            FileRoutine(e.slot);
            continue;
        }
        if (w.kind == detail::WaitState::Until && !TestCondition(e.slot)) {
            if (routines_[e.slot].seq == e.seq && routines_[e.slot].state == RoutineRecord::Running) {
                FileRoutine(e.slot);
            }
            continue;
        }
        ResumeRecord(e.slot);
    }
    workScratch_.clear();
    const auto live = [this](const DueEntry& e) { return RoutineEntryLive(e); };
    routinesGame_.Prune(live);
    routinesReal_.Prune(live);
}

bool Scheduler::TestCondition(std::uint32_t slot) {
    // The condition lives in the coroutine frame and may stop its own routine
    // (deactivating the object, say): it counts as the routine's step, so the
    // frame is destroyed only after the condition has returned.
    const detail::WaitState& w = routines_[slot].handle.promise().wait;
    routines_[slot].stepping = true;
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
    RoutineRecord& r = routines_[slot];
    r.stepping = false;
    if (!failure.empty() && r.state == RoutineRecord::Running) {
        const std::string hook = "routine \"" + r.name + "\" condition";
        HookStack::LogError(SlotTable::Alive(r.ownerId) ? r.owner : nullptr, hook.c_str(), failure.c_str());
        StopRecord(slot);
        return false;
    }
    if (r.state != RoutineRecord::Running) {
        if (r.handle) {
            Routine::Handle h = r.handle;
            r.handle = {};
            FreeRoutine(slot);
            h.destroy();
        }
        return false;
    }
    return due;
}

}  // namespace host
