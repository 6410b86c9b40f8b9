// The process-wide slot table behind Ref<T>.
#include "host/core/handle.h"

namespace host {

SlotId SlotTable::Add(void* target) {
    auto& e = Entries();
    auto& free = FreeList();
    std::uint32_t slot;
    if (!free.empty()) {
        slot = free.back();
        free.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(e.size());
        e.push_back(Entry{});
    }
    e[slot].target = target;
    return SlotId{slot, e[slot].gen};
}

void SlotTable::Remove(SlotId id) {
    auto& e = Entries();
    if (id.slot == 0 || id.slot >= e.size() || e[id.slot].gen != id.gen) return;
    e[id.slot].target = nullptr;
    // Generation 0 is skipped so that a default-constructed id never matches.
    e[id.slot].gen = e[id.slot].gen + 1 == 0 ? 1 : e[id.slot].gen + 1;
    FreeList().push_back(id.slot);
}

}  // namespace host
