// The order of a component's hooks: OnCreate once, then OnEnable and
// OnDisable in pairs (also when a hook flips its own object or component
// while the world walks the others: a component never hears two enables,
// or a disable, without the other hook between them), and OnStart once, at
// the start of the frame after the component was first enabled (or later,
// the first frame it is enabled and active then). The world runs the starts
// as its start phase, after pointer input and before trigger contacts.
// One per world; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/handle.h"

namespace host {

class Component;
class World;

class Lifecycle {
public:
    // OnCreate, then OnEnable when the component is enabled and active.
    void Create(World& world, Component* c);
    void Enable(World& world, Component* c);
    void Disable(World& world, Component* c);
    // The start phase: OnStart for every due component still enabled and
    // active; the others wait (those enabled this frame) or drop out until
    // enabled again.
    void RunStarts(World& world);

private:
    struct StartEntry {
        Component* c;
        SlotId id;
        std::uint64_t frame;
    };
    std::vector<StartEntry> pending_, scratch_;
};

}  // namespace host
