// Generation-checked weak handles. Every scene object and every component
// takes a slot in one process-wide table; a handle answers "absent" once its
// target is destroyed, even when the slot is reused. Main thread only.
//
// NOTE: keep a Ref<T> (or ObjectRef), never a raw pointer, across frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/core/error.h"

namespace host {

struct SlotId {
    std::uint32_t slot = 0;  // 0 is never used: a default SlotId is absent
    std::uint32_t gen = 0;
    friend constexpr bool operator==(SlotId a, SlotId b) { return a.slot == b.slot && a.gen == b.gen; }
};

class SlotTable {
public:
    static SlotId Add(void* target);
    static void Remove(SlotId id);
    static void* Get(SlotId id) {
        auto& e = Entries();
        if (id.slot == 0 || id.slot >= e.size()) return nullptr;
        const Entry& x = e[id.slot];
        return x.gen == id.gen ? x.target : nullptr;
    }
    static bool Alive(SlotId id) { return Get(id) != nullptr; }

private:
    struct Entry {
        void* target = nullptr;
        std::uint32_t gen = 1;
    };
    // Inline so the liveness test on hot paths (ticks, listener calls) is a
    // couple of loads.
    static std::vector<Entry>& Entries() { return entries_; }
    static std::vector<std::uint32_t>& FreeList() { return free_; }
    static std::vector<Entry> entries_;
    static std::vector<std::uint32_t> free_;
};

inline std::vector<SlotTable::Entry> SlotTable::entries_ = std::vector<SlotTable::Entry>(1);  // slot 0 stays unused
inline std::vector<std::uint32_t> SlotTable::free_;

// A weak reference to a T that lives in the slot table (SceneObject or a
// component type). get() is null once the target is gone; -> on a gone target
// raises GameError instead of touching freed memory.
template <class T>
class Ref {
public:
    Ref() = default;
    // T must be complete where this is used: it reads target->Id().
    Ref(T* target) : ptr_(target), id_(target != nullptr ? target->Id() : SlotId{}) {}

    T* get() const { return SlotTable::Alive(id_) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    T& Checked() const {
        T* p = get();
        if (p == nullptr) throw GameError("reference to a destroyed object used");
        return *p;
    }
    SlotId id() const { return id_; }
    void reset() { *this = Ref(); }
    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* ptr_ = nullptr;
    SlotId id_;
};

}  // namespace host
