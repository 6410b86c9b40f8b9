// Due queue: work that waits for a point in time (a routine's timed wait, a
// timer's next completion) as a min-heap of (due tick, start order), so a
// frame touches only what is due; nothing that waits costs anything per frame.
// Entries are not removed when their work is stopped or rescheduled: each
// names its record's slot, start order and filing serial, the owner checks
// those when the entry comes out, and Prune drops stale entries once they
// outnumber the live ones. Main thread only; no allocation once warm.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace host {

struct DueEntry {
    std::int64_t due = 0;    // ticks of the queue's clock
    std::uint64_t seq = 0;   // start order of the work: ties and the order of a frame's work
    std::uint32_t slot = 0;  // the record
    std::uint32_t serial = 0;
};

// Where a routine's or timer's current wait is filed.
enum class Filed : std::uint8_t { None, EveryFrame, GameClock, RealClock };

class DueQueue {
public:
    void Push(const DueEntry& e) {
        heap_.push_back(e);
        std::push_heap(heap_.begin(), heap_.end(), Later);
    }
    // Moves every entry due at `now` to `out` (earliest first).
    void TakeDue(std::int64_t now, std::vector<DueEntry>& out) {
        while (!heap_.empty() && heap_.front().due <= now) {
            std::pop_heap(heap_.begin(), heap_.end(), Later);
            out.push_back(heap_.back());
            heap_.pop_back();
        }
    }
    // One entry went stale (its work stopped or was filed again).
    void MarkStale() { ++stale_; }
    // Drops stale entries when they are more than half of the queue.
    template <class IsLive>
    void Prune(IsLive isLive) {
        if (stale_ < 64 || stale_ * 2 < heap_.size()) return;
        heap_.erase(std::remove_if(heap_.begin(), heap_.end(), [&](const DueEntry& e) { return !isLive(e); }),
                    heap_.end());
        std::make_heap(heap_.begin(), heap_.end(), Later);
        stale_ = 0;
    }
    std::size_t Size() const { return heap_.size(); }
    void Reserve(std::size_t n) {
        if (heap_.capacity() < n) heap_.reserve(n + n / 2);
    }
    void Clear() {
        heap_.clear();
        stale_ = 0;
    }

private:
    static bool Later(const DueEntry& a, const DueEntry& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
    std::vector<DueEntry> heap_;
    std::size_t stale_ = 0;
};

// Orders a frame's work by start order: `everyFrame` (kept in start order by
// its owner, sorted here if it is not) merged with `due` into `out`; the
// buffers may be exchanged. `everyFrame` is left for the caller to clear.
inline void MergeByStart(std::vector<DueEntry>& everyFrame, std::vector<DueEntry>& due, std::vector<DueEntry>& out) {
    const auto bySeq = [](const DueEntry& a, const DueEntry& b) { return a.seq < b.seq; };
    if (!std::is_sorted(everyFrame.begin(), everyFrame.end(), bySeq)) {
        std::sort(everyFrame.begin(), everyFrame.end(), bySeq);
    }
    out.clear();
    if (due.empty()) {
        std::swap(out, everyFrame);  // the common frame: nothing timed is due
        return;
    }
    std::sort(due.begin(), due.end(), bySeq);
    out.resize(everyFrame.size() + due.size());
    std::merge(everyFrame.begin(), everyFrame.end(), due.begin(), due.end(), out.begin(), bySeq);
}

// A frame's work of one kind (routines or timers): the entries of both
// clocks' queues due now and the every-frame entries, in start order, in
// `out`; `everyFrame` is emptied (its buffer may be exchanged with `out`) and
// `scratch` is working space.
inline void TakeFrameWork(std::vector<DueEntry>& everyFrame, DueQueue& gameClock, std::int64_t gameNow,
                          DueQueue& realClock, std::int64_t realNow, std::vector<DueEntry>& scratch,
                          std::vector<DueEntry>& out) {
    scratch.clear();
    gameClock.TakeDue(gameNow, scratch);
    realClock.TakeDue(realNow, scratch);
    MergeByStart(everyFrame, scratch, out);
    everyFrame.clear();
}

// Entry i of a frame's work, copied field by field (a whole-entry copy
// stalls on the read back), by index because running work may grow `work`.
inline DueEntry WorkEntry(const std::vector<DueEntry>& work, std::size_t i) {
    DueEntry e;
    e.seq = work[i].seq;
    e.slot = work[i].slot;
    e.serial = work[i].serial;
    return e;
}

}  // namespace host
