// The tick list: exactly the components that tick, so a frame's tick phase
// costs what the ticking components cost; disabled ones, those of inactive
// objects, those not started yet and those that do not override OnTick are
// not on it. Components join when they can tick (started, enabled, object
// active) and leave when they no longer can; leaving is O(1) (the entry is
// marked and the list compacted once, at the start of the next tick phase).
//
// Order: components tick in the order they joined. A component that leaves
// and joins again within one frame keeps its place; one that joins later goes
// to the end. One that joins during the tick phase ticks in the same phase.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

class Component;
class World;

class TickList {
public:
    void Add(Component* c);
    void Remove(Component* c);  // leaves the list; may join again
    void Forget(Component* c);  // the component is going: nothing of it is read again
    std::size_t Size() const { return entries_.size(); }

    // Compacts, then calls OnTick on every component on the list.
    void Run(World& world);

private:
    // A left component's entry keeps its address with the low bit set, so
    // joining again in the same frame finds its old place; a forgotten one
    // is 1. Both are dropped by the next compaction.
    static std::uintptr_t Left(const Component* c) { return reinterpret_cast<std::uintptr_t>(c) | 1u; }
    void Compact();

    std::vector<std::uintptr_t> entries_;
    bool holes_ = false;
};

}  // namespace host
