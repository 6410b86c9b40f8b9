// The list of ticking components: joins, O(1) leaves, one compaction a frame.
#include "host/core/tick_list.h"

#include "host/core/world.h"

namespace host {

namespace {
constexpr std::uint32_t kNotListed = UINT32_MAX;
constexpr std::uintptr_t kGone = 1;  // odd like a left entry: one test skips both
}  // namespace

void TickList::Add(Component* c) {
    const std::uint32_t at = c->tickIndex_;
    if (at < entries_.size()) {
        if (entries_[at] == reinterpret_cast<std::uintptr_t>(c)) return;  // on the list already
        if (entries_[at] == Left(c)) {
            entries_[at] = reinterpret_cast<std::uintptr_t>(c);  // back in its old place
            return;
        }
    }
    c->tickIndex_ = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(reinterpret_cast<std::uintptr_t>(c));
}

void TickList::Remove(Component* c) {
    const std::uint32_t at = c->tickIndex_;
    if (at >= entries_.size() || entries_[at] != reinterpret_cast<std::uintptr_t>(c)) return;
    entries_[at] = Left(c);
    holes_ = true;
}

void TickList::Forget(Component* c) {
    const std::uint32_t at = c->tickIndex_;
    if (at < entries_.size() && (entries_[at] | 1u) == Left(c)) {
        entries_[at] = kGone;
        holes_ = true;
    }
    c->tickIndex_ = kNotListed;
}

void TickList::Compact() {
    std::size_t w = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::uintptr_t e = entries_[i];
        if ((e & 1u) != 0) continue;  // its stale index never matches again: no need to touch it
        auto* c = reinterpret_cast<Component*>(e);
        c->tickIndex_ = static_cast<std::uint32_t>(w);
        entries_[w++] = e;
    }
    entries_.resize(w);
    holes_ = false;
}

void TickList::Run(World& world) {
    if (holes_) Compact();
    // Hot loop: one load per entry. A hook may make others leave (marked,
    // skipped) or join (appended, ticked in this loop as well).
    for (std::size_t i = 0, n = entries_.size(); i < n; n = entries_.size()) {
        for (; i < n; ++i) {
            const std::uintptr_t e = entries_[i];
            if ((e & 1u) != 0) continue;  // left or gone
            auto* c = reinterpret_cast<Component*>(e);
            world.Invoke(c, "OnTick", [c] { c->OnTick(); });
        }
    }
}

}  // namespace host
