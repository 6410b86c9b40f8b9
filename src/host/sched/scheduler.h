// The scheduler: the world's routines (C++20 coroutines on a component) and
// timers, one service of the world (World::Sched()). The world runs it in
// two phases of every frame: routines that are due after the ticks, timers
// that are due after the animation and tween systems.
// Records live in slots (a handle's id is the slot and its generation), are
// linked into their owner's list (so stopping an owner's work is linear in
// that work) and filed by their current wait: in a due queue per clock, or
// on the every-frame list. A waiting routine or timer costs nothing per
// frame. Main thread only; no allocation once warm.
// Rule for callers: stopping a routine destroys its coroutine frame with its
// locals (at once, or right after its own step when it stops itself);
// destroying or deactivating the owner's object stops its routines, and
// destroying the owner ends its timers without calling anything.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/sched/due_queue.h"
#include "host/sched/routine.h"
#include "host/sched/timer.h"

namespace host {

class HookStack;
class World;

class Scheduler {
public:
    // `hooks`: the world's running hooks, where each routine step stands while it runs.
    Scheduler(World& world, HookStack& hooks) : world_(world), hooks_(hooks) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // --- routines (normally through Component) ---------------------------------
    RoutineHandle StartRoutine(Component* owner, std::string_view name, Routine routine);
    void StopRoutine(Component* owner, std::string_view name);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines(Component* owner);
    bool IsRoutineRunning(const Component* owner, std::string_view name) const;
    bool IsRoutineRunning(RoutineHandle handle) const;
    std::size_t RunningRoutineCount() const;

    // --- timers -------------------------------------------------------------
    // Bound to `owner` (null: bound to nothing, lives until done or cancelled).
    TimerHandle StartTimer(Component* owner, TimerOptions options);
    std::size_t ActiveTimerCount() const;
    // Ends the owner's timers (it is being destroyed): nothing is called.
    void CancelTimers(Component* owner);

    // --- the world's frame -------------------------------------------------
    void RunRoutines();
    void RunTimers();
    // The world's teardown: every coroutine frame destroyed, every record dropped.
    void Clear();

private:
    friend class TimerHandle;

    static constexpr std::uint32_t kNoSlot = UINT32_MAX;
    static constexpr std::int64_t kTickTolerance = 1000;  // 1 µs: frame times summed in double and rounded
    // A handle's id: the record's slot + 1 and the slot's generation.
    static std::uint64_t MakeWorkId(std::uint32_t slot, std::uint32_t gen) {
        return (static_cast<std::uint64_t>(gen) << 32) | (static_cast<std::uint64_t>(slot) + 1);
    }
    static bool SplitWorkId(std::uint64_t id, std::uint32_t& slot, std::uint32_t& gen) {
        if ((id & 0xffffffffu) == 0) return false;
        slot = static_cast<std::uint32_t>(id & 0xffffffffu) - 1;
        gen = static_cast<std::uint32_t>(id >> 32);
        return true;
    }
    static std::uint32_t NextWorkGen(std::uint32_t gen) { return gen + 1 == 0 ? 1 : gen + 1; }
    struct RoutineRecord {
        std::uint64_t seq = 0;     // start order; 0 while the slot is free
        std::uint32_t gen = 1;     // bumped when the slot is freed
        std::uint32_t serial = 0;  // of its latest filing
        Component* owner = nullptr;
        SlotId ownerId;
        Routine::Handle handle;
        enum State : std::uint8_t { Running, Stopped, Done } state = Running;
        Filed filed = Filed::None;
        bool stepping = false;
        std::uint32_t prevOwned = kNoSlot, nextOwned = kNoSlot;  // the owner's running routines
        std::string name;                                        // last: the frame's pass reads the fields above
    };
    struct TimerRecord {
        std::uint64_t seq = 0;  // start order; 0 while the slot is free
        std::uint32_t gen = 1;
        std::uint32_t serial = 0;
        Component* owner = nullptr;
        SlotId ownerId;
        bool bound = false;
        TimerOptions options;
        std::int64_t length = 0;  // the duration in ticks
        std::int64_t periodStart = 0;
        std::int64_t pausedAt = 0;
        std::uint64_t firstFrame = 0;
        bool paused = false;
        bool done = false;
        bool cancelled = false;
        bool buried = false;  // on the list of records freed after the timer phase
        Filed filed = Filed::None;
        std::uint32_t prevOwned = kNoSlot, nextOwned = kNoSlot;  // the owner's live timers
    };
    // Heads of a component's routine and timer lists, by its slot.
    struct OwnedWork {
        std::uint32_t gen = 0;
        std::uint32_t routines = kNoSlot, timers = kNoSlot;
    };
    void ResumeRecord(std::uint32_t slot);
    bool TestCondition(std::uint32_t slot);
    void StopRecord(std::uint32_t slot);
    void FileRoutine(std::uint32_t slot);
    void UnfileRoutine(RoutineRecord& r);
    void FreeRoutine(std::uint32_t slot);
    bool RoutineEntryLive(const DueEntry& e) const;
    void LinkRoutine(std::uint32_t slot);
    void UnlinkRoutine(std::uint32_t slot);
    OwnedWork* WorkOf(SlotId owner, bool create);
    TimerRecord* FindTimer(std::uint64_t id);
    const TimerRecord* FindTimer(std::uint64_t id) const;
    std::int64_t TimerNow(const TimerRecord& t) const;
    void FileTimer(std::uint32_t slot);
    void UnfileTimer(TimerRecord& t);
    void LinkTimer(std::uint32_t slot);
    void UnlinkTimer(std::uint32_t slot);
    void EndTimer(std::uint32_t slot, bool cancel);  // done or cancelled: leaves its owner, freed after the phase
    void CancelTimer(std::uint64_t id);
    void FreeBuriedTimers();
    void ReserveWork();
    bool TimerEntryLive(const DueEntry& e) const;

    World& world_;
    HookStack& hooks_;
    std::vector<RoutineRecord> routines_;
    std::vector<std::uint32_t> freeRoutines_;
    std::vector<DueEntry> routinesEveryFrame_;
    DueQueue routinesGame_, routinesReal_;
    std::vector<std::unique_ptr<TimerRecord>> timers_;  // stable: a callback may add timers while it runs
    std::vector<std::uint32_t> freeTimers_, buriedTimers_;
    std::vector<DueEntry> timersEveryFrame_;
    DueQueue timersGame_, timersReal_;
    std::vector<DueEntry> dueScratch_, workScratch_;
    std::vector<OwnedWork> ownedWork_;
    std::uint64_t nextRoutineSeq_ = 1, nextTimerSeq_ = 1;
};

}  // namespace host
