// Destruction at the end of the frame: World::Destroy queues an object (its
// subtree goes too) or a component; the world works the queue after the
// timers, so nothing is freed while its own hook runs. For each object:
// every component's OnDisable, then every OnDestroy, then the children the
// same way, then the tree is freed. One per world; main thread only.
#pragma once

#include <vector>

#include "host/core/scene.h"

namespace host {

class Component;
class World;

class DestroyQueue {
public:
    void Add(SceneObject* o) { objects_.emplace_back(o); }
    void Add(Component* c) { components_.emplace_back(c); }
    // Destroys what is queued, and what its hooks queue meanwhile.
    void Finish(World& world);
    // Destroys `o` and its subtree now, hooks included.
    static void DestroyTree(World& world, SceneObject* o);

private:
    static void DestroyComponentNow(World& world, Component* c);

    // Handles, not pointers: a queued object or component may be freed
    // before the queue is worked (DestroyImmediate, a parent going first).
    std::vector<ObjectRef> objects_, scratch_;
    std::vector<Ref<Component>> components_;
};

}  // namespace host
