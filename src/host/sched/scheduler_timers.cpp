// Timers of the scheduler. A timer without an update callback waits in the due
// queue of its clock and costs nothing until its period ends; one with an
// update callback is visited every frame. A paused timer is filed nowhere.
// Ended timers (done, cancelled, owner gone) are freed after the timer phase,
// so a callback may end its own timer. A frame's due timers run in start order.
#include <algorithm>

#include "host/core/world.h"
#include "host/sched/scheduler.h"

namespace host {

// Keeps timers in reusable slots and runs them once a frame. StartTimer fills a record, links it
// into its owner's list and files an entry for it; RunTimers takes the frame's entries, calls the
// callbacks and files again whatever goes on. An entry left behind by a pause or a cancel is not
// searched for: it counts only while its numbers match the record. Ending a timer buries its
// record, and the slot becomes free after the frame's last callback. Handles carry slot and
// generation, so an old one finds nothing after that.
void Scheduler::LinkTimer(std::uint32_t slot) {
    OwnedWork* w = WorkOf(timers_[slot]->ownerId, true);
    TimerRecord& t = *timers_[slot];
    t.prevOwned = kNoSlot;
    t.nextOwned = w->timers;
    if (w->timers != kNoSlot) timers_[w->timers]->prevOwned = slot;
    w->timers = slot;
}

void Scheduler::UnlinkTimer(std::uint32_t slot) {
    TimerRecord& t = *timers_[slot];
    if (!t.bound) return;
    // Without a predecessor the slot is the head of its owner's list, so the head moves on to the
    // next timer.
    if (t.prevOwned != kNoSlot) {
        timers_[t.prevOwned]->nextOwned = t.nextOwned;
    } else if (OwnedWork* w = WorkOf(t.ownerId, false); w != nullptr && w->timers == slot) {
        w->timers = t.nextOwned;
    }
    if (t.nextOwned != kNoSlot) timers_[t.nextOwned]->prevOwned = t.prevOwned;
    t.prevOwned = t.nextOwned = kNoSlot;
}

TimerHandle Scheduler::StartTimer(Component* owner, TimerOptions options) {
    std::uint32_t slot;
    if (!freeTimers_.empty()) {
        slot = freeTimers_.back();
        freeTimers_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(timers_.size());
        timers_.push_back(std::make_unique<TimerRecord>());
        ReserveWork();
    }
    TimerRecord& t = *timers_[slot];
    // A nonzero seq marks the slot as in use; gen is left alone here because FreeBuriedTimers has
    // already advanced it for a reused slot.
    t.seq = nextTimerSeq_++;
    t.owner = owner;
    t.bound = owner != nullptr;
    t.ownerId = owner != nullptr ? owner->id_ : SlotId{};
    t.options = std::move(options);
    t.length = WorldClock::FloatSecondsToTicks(t.options.duration);
    t.periodStart = t.options.realTime ? world_.RealTicks() : world_.GameTicks();
    t.pausedAt = 0;
    // Started in frame 10, the timer may first advance in frame 11, even if RunTimers meets its
    // entry earlier.
    t.firstFrame = world_.FrameCount() + 1;
    t.paused = t.done = t.cancelled = t.buried = false;
    t.filed = Filed::None;
    if (t.bound) LinkTimer(slot);
    FileTimer(slot);
    return TimerHandle(this, MakeWorkId(slot, t.gen));
}

std::int64_t Scheduler::TimerNow(const TimerRecord& t) const {
    return t.options.realTime ? world_.RealTicks() : world_.GameTicks();
}

// Paused timers count too; ended ones drop out at once, before their slot is freed.
std::size_t Scheduler::ActiveTimerCount() const {
    std::size_t n = 0;
    for (const auto& t : timers_) n += (t->seq != 0 && !t->done && !t->cancelled) ? 1 : 0;
    return n;
}

Scheduler::TimerRecord* Scheduler::FindTimer(std::uint64_t id) {
    std::uint32_t slot = 0, gen = 0;
    if (!SplitWorkId(id, slot, gen) || slot >= timers_.size()) return nullptr;
    TimerRecord* t = timers_[slot].get();
    return t->gen == gen && t->seq != 0 ? t : nullptr;
}

const Scheduler::TimerRecord* Scheduler::FindTimer(std::uint64_t id) const {
    return const_cast<Scheduler*>(this)->FindTimer(id);
}

// The queue entry stays where it is. TimerEntryLive rejects it while filed is None, and after a
// new filing because the serial has moved on.
void Scheduler::UnfileTimer(TimerRecord& t) {
    if (t.filed == Filed::GameClock) timersGame_.MarkStale();
    if (t.filed == Filed::RealClock) timersReal_.MarkStale();
    t.filed = Filed::None;  // an every-frame entry is dropped when next visited
}

void Scheduler::FileTimer(std::uint32_t slot) {
    TimerRecord& t = *timers_[slot];
    UnfileTimer(t);
    if (t.paused || t.done || t.cancelled) return;
    // The tolerance matches the completion test in RunTimers. With start 1000, length 500 and
    // tolerance T the entry is due at 1500 - T; elapsed + T is then 500, which is not below the
    // length, so the timer completes instead of being filed again.
    const DueEntry e{t.periodStart + t.length - kTickTolerance, t.seq, slot, ++t.serial};
    if (t.options.onUpdate) {
        t.filed = Filed::EveryFrame;
        timersEveryFrame_.push_back(e);
    } else if (t.options.realTime) {
        t.filed = Filed::RealClock;
        timersReal_.Push(e);
    } else {
        t.filed = Filed::GameClock;
        timersGame_.Push(e);
    }
}

bool Scheduler::TimerEntryLive(const DueEntry& e) const {
    const TimerRecord& t = *timers_[e.slot];
    return t.seq == e.seq && t.serial == e.serial && t.filed != Filed::None;
}

void Scheduler::EndTimer(std::uint32_t slot, bool cancel) {
    TimerRecord& t = *timers_[slot];
    if (cancel) {
        t.cancelled = true;
    } else {
        t.done = true;
    }
    // A one-shot timer cancelled from its own completion callback arrives here twice. Burying it
    // again would put its slot on the free list twice and hand it to two timers.
    if (t.buried) return;
    UnlinkTimer(slot);
    UnfileTimer(t);
    t.buried = true;
    buriedTimers_.push_back(slot);
}

void Scheduler::CancelTimer(std::uint64_t id) {
    std::uint32_t slot = 0, gen = 0;
    if (FindTimer(id) != nullptr && SplitWorkId(id, slot, gen)) EndTimer(slot, true);
}

void Scheduler::CancelTimers(Component* owner) {
    // Reads the head afresh each round, since EndTimer unlinks it; the loop ends when the list is
    // empty.
    while (const OwnedWork* w = WorkOf(owner->id_, false)) {
        const std::uint32_t s = w->timers;
        if (s == kNoSlot) break;
        EndTimer(s, true);  // leaves the owner's list
        timers_[s]->owner = nullptr;
    }
}

void Scheduler::FreeBuriedTimers() {
    for (const std::uint32_t slot : buriedTimers_) {
        TimerRecord& t = *timers_[slot];
        t.options = TimerOptions{};  // the callbacks' captures go now
        t.owner = nullptr;
        t.seq = 0;
        // Handles to the ended timer stop matching from here on, even when the slot is reused.
        t.gen = NextWorkGen(t.gen);
        t.buried = false;
        freeTimers_.push_back(slot);
    }
    buriedTimers_.clear();
}

void Scheduler::RunTimers() {
    // This frame's work: the every-frame timers and the timers now due, in
    // start order. Records have stable addresses; timers started by a
    // callback are filed for the next frame.
    TakeFrameWork(timersEveryFrame_, timersGame_, world_.GameTicks(), timersReal_, world_.RealTicks(), dueScratch_,
                  workScratch_);
    for (std::size_t i = 0; i < workScratch_.size(); ++i) {
        const DueEntry e = WorkEntry(workScratch_, i);
        // An earlier callback of this frame may have cancelled or paused this timer after its
        // entry was taken.
        if (!TimerEntryLive(e)) continue;
        const std::uint32_t slot = e.slot;
        TimerRecord* t = timers_[slot].get();
        // Set directly, not through UnfileTimer: the entry has already left its queue, so there is
        // nothing to mark stale.
        t->filed = Filed::None;  // taken out: filed again below unless it ends
        if (world_.FrameCount() < t->firstFrame) {
            FileTimer(slot);
            continue;
        }
        // Must come before the next check, which reads through the owner pointer.
        if (t->bound && !SlotTable::Alive(t->ownerId)) {
            EndTimer(slot, true);  // its owner is gone: never called again
            continue;
        }
        // Owner queued for destruction: nothing is called; the timer ends
        // with it at the end of the frame (or goes on if it is kept after all).
        if (t->bound && (t->owner->destroyPending_ || t->owner->object_->destroyPending_)) {
            FileTimer(slot);
            continue;
        }
        const std::int64_t now = TimerNow(*t);
        const std::int64_t length = t->length;
        // Measured once before any callback, so the update and the completion test agree on the
        // same time.
        const std::int64_t elapsed = now - t->periodStart;
        Component* owner = t->bound ? t->owner : nullptr;
        const SlotId ownerId = t->ownerId;
        const bool bound = t->bound;
        if (t->options.onUpdate) {
            // The last update is capped at the period: with a length of 2 s and 2.3 s elapsed the
            // callback gets 2.
            const float secs = static_cast<float>(static_cast<double>(std::min(elapsed, length)) * 1e-9);
            auto& cb = t->options.onUpdate;
            world_.Invoke(owner, "timer update", [&] { cb(secs); });
            if (t->done || t->cancelled) continue;
            if (bound && !SlotTable::Alive(ownerId)) {
                EndTimer(slot, true);
                continue;
            }
        }
        if (elapsed + kTickTolerance < length) {
            FileTimer(slot);
            continue;
        }
        if (t->options.loop) {
            // Advancing by the length keeps loops from drifting: length 100, start 0, now 130
            // gives a new start of 100 and an end at 200. After a stall to 350 that end is already
            // past, so the timer catches up by one completion per frame. A zero length restarts at
            // now.
            t->periodStart = length > 0 ? t->periodStart + length : now;
        } else {
            // Ended before its callback, so IsDone is already true inside it; the record and the
            // callback live on until FreeBuriedTimers.
            EndTimer(slot, false);
        }
        if (t->options.onComplete) {
            auto& cb = t->options.onComplete;
            world_.Invoke(owner, "timer completion", [&] { cb(); });
        }
        // A callback that paused and resumed the timer has filed it already.
        if (!t->done && !t->cancelled && t->filed == Filed::None) FileTimer(slot);
    }
    workScratch_.clear();
    // Must wait until the loop is over, because it destroys the callbacks that the loop calls by
    // reference.
    FreeBuriedTimers();
    const auto live = [this](const DueEntry& e) { return TimerEntryLive(e); };
    timersGame_.Prune(live);
    timersReal_.Prune(live);
}

void TimerHandle::Cancel() const {
    if (sched_ != nullptr) sched_->CancelTimer(id_);
}

void TimerHandle::Pause() const {
    if (sched_ == nullptr) return;
    auto* t = sched_->FindTimer(id_);
    if (t == nullptr || t->paused || t->done || t->cancelled) return;
    t->paused = true;
    t->pausedAt = sched_->TimerNow(*t);
    sched_->UnfileTimer(*t);
}

void TimerHandle::Resume() const {
    if (sched_ == nullptr) return;
    auto* t = sched_->FindTimer(id_);
    if (t == nullptr || !t->paused) return;
    t->paused = false;
    // Moves the start by the time spent paused. Start 100, paused at 130, resumed at 180 gives a
    // start of 150, so 30 ticks have elapsed, as before the pause.
    t->periodStart += sched_->TimerNow(*t) - t->pausedAt;
    std::uint32_t slot = 0, gen = 0;
    Scheduler::SplitWorkId(id_, slot, gen);
    sched_->FileTimer(slot);
}

bool TimerHandle::IsDone() const {
    if (sched_ == nullptr) return true;
    const auto* t = sched_->FindTimer(id_);
    // The owner test covers the time between the owner's end and the RunTimers pass that notices
    // it.
    return t == nullptr || t->done || t->cancelled || (t->bound && !SlotTable::Alive(t->ownerId));
}

bool TimerHandle::IsCancelled() const {
    if (sched_ == nullptr) return false;
    const auto* t = sched_->FindTimer(id_);
    // A cancelled timer therefore answers true only until its slot is freed, while IsDone stays
    // true.
    if (t == nullptr) return false;  // finished and dropped, or never existed
    return t->cancelled || (t->bound && !SlotTable::Alive(t->ownerId));
}

bool TimerHandle::IsPaused() const {
    if (sched_ == nullptr) return false;
    const auto* t = sched_->FindTimer(id_);
    return t != nullptr && t->paused;
}

float TimerHandle::Elapsed() const {
    if (sched_ == nullptr) return 0;
    const auto* t = sched_->FindTimer(id_);
    if (t == nullptr) return 0;
    // Not capped at the duration; a paused timer stays at the moment of its pause.
    const std::int64_t now = t->paused ? t->pausedAt : sched_->TimerNow(*t);
    return static_cast<float>(static_cast<double>(now - t->periodStart) * 1e-9);
}

float TimerHandle::Remaining() const {
    if (sched_ == nullptr) return 0;
    const auto* t = sched_->FindTimer(id_);
    if (t == nullptr) return 0;
    const float r = t->options.duration - Elapsed();
    return r > 0 ? r : 0;
}

}  // namespace host
