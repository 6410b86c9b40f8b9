// The world: owns the scene objects and runs the frame. One frame, in order:
//   1. messages posted to named objects (from any thread) delivered
//   2. pointer events: polling state updated, events routed to the hooks
//      (the pointer system, pointer_system.h)
//   3. first-frame hooks (OnStart; the hook order: lifecycle.h)
//   4. trigger contacts (queued and from the trigger system)
//   5. ticks (the components on the tick list, tick_list.h)
//   6. routines that are due (the scheduler, host/sched/scheduler.h)
//   7. animation and tween systems, then timers that are due (the scheduler)
//   8. end-of-frame destruction (destroy_queue.h)
//   9. drawing system
// Game time is scaled frame time counted in integer nanosecond ticks, computed
// from the frame count within a run of equal steps, so waits never drift
// (world_clock.h). Objects are made from templates and freed by the object
// factory (object_factory.h). An error escaping a hook, routine step, timer
// callback or message handler is logged as an error line naming the object
// and the hook; the frame goes on (hook_stack.h).
// Main thread only, except PostMessage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "host/core/component.h"
#include "host/core/destroy_queue.h"
#include "host/core/hook_stack.h"
#include "host/core/lifecycle.h"
#include "host/core/messages.h"
#include "host/core/object_factory.h"
#include "host/core/random.h"
#include "host/core/scene.h"
#include "host/core/tick_list.h"
#include "host/core/world_clock.h"
#include "host/io/template.h"
#include "host/sched/scheduler.h"
#include "host/systems/input.h"
#include "host/systems/pointer_system.h"

namespace host {

class BoxCollider;
class TriggerSystem;

enum class FramePhase { Triggers, Animation, Tweens, Draw };

// A subsystem that runs in one phase of every frame (trigger detection,
// animators, tweens, drawing). Not owned by the world, except its own trigger
// system (host/systems/triggers.h), which runs first in the trigger phase.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void RunPhase(World& world) = 0;
};

// A facility of a later room that lives once per world (the tween system,
// later canvases): made by World::Service<T>() on first use, owned by the
// world, destroyed after the world's objects are gone.
class WorldService {
public:
    virtual ~WorldService() = default;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world code without a component reaches (the last one made, until
    // it is destroyed or another is made current).
    static World* Current();
    void MakeCurrent();

    // --- objects -------------------------------------------------------------
    // A new empty object, active, under `parent` (null: a root).
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Instantiates a template: builds the whole tree, applies the settings,
    // then runs the hooks (objects in file order; per active object each
    // component's OnCreate then OnEnable). On a fault (unknown component
    // type, bad setting) nothing stays in the scene and GameError is raised
    // naming the template's path and the fault.
    SceneObject* Instantiate(const Template& tpl, SceneObject* parent = nullptr);
    SceneObject* Instantiate(std::string_view resourcePath, SceneObject* parent = nullptr);
    // Destroys every root not marked keep-on-load (hooks run now), then
    // instantiates `scene` as the new content. Call it between frames, or
    // from any hook, routine, timer, message or pointer handler of an object
    // kept across loads (under a keep-on-load root).
    // Refused with GameError (so one error line naming the hook, and nothing
    // destroyed) when any hook running at the moment belongs to an object the
    // load would destroy, or while the world is torn down: the load would
    // free the component whose code is running, or the objects being walked.
    SceneObject* LoadScene(const Template& scene);

    // Deferred to the end of the frame; the subtree goes too. Safe inside the
    // object's own hooks. Destroyed objects never tick or resume again.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // At once, hooks included (not from inside the object's own hooks).
    void DestroyImmediate(SceneObject* object);

    // First active object of that name (depth first over the roots); with a
    // path, "Parent/Child" anywhere, or "/Root/Child" from a root; null when
    // none is active.
    SceneObject* Find(std::string_view nameOrPath) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    const std::vector<SceneObject*>& Roots() const { return roots_; }
    std::size_t ObjectCount() const { return owned_.size(); }

    // --- frames and time (the clock, world_clock.h) -------------------------
    void Step(double dt);  // runs one frame of dt seconds (before scaling)
    std::uint64_t FrameCount() const { return clock_.Frame(); }
    float DeltaTime() const { return clock_.DeltaTime(); }
    // The last frame's game time in integer ticks (DeltaTime() exactly), for
    // code that sums frame times and compares them with a duration.
    std::int64_t DeltaTicks() const { return clock_.DeltaTicks(); }
    double Time() const { return static_cast<double>(clock_.GameTicks()) * 1e-9; }
    double RealTime() const { return static_cast<double>(clock_.RealTicks()) * 1e-9; }
    std::int64_t GameTicks() const { return clock_.GameTicks(); }
    std::int64_t RealTicks() const { return clock_.RealTicks(); }
    float TimeScale() const { return clock_.Scale(); }
    void SetTimeScale(float scale) { clock_.SetScale(scale); }

    Random& Rng() { return rng_; }

    // --- services the frame runs: the pointer system (pointer_system.h: the
    // event queue, the polling state, the UI's router, touch mode) and the
    // trigger system (triggers.h: detection, queued contacts) -----------------
    PointerSystem& PointerInput() { return pointer_; }
    TriggerSystem& Triggers() { return *triggers_; }

    // --- app notifications ---------------------------------------------------
    // OnAppPause(paused) on every created component of active objects, now.
    void NotifyAppPause(bool paused);

    // --- systems -------------------------------------------------------------
    void AddSystem(FramePhase phase, FrameSystem* system);
    void RemoveSystem(FrameSystem* system);
    // The world's one T (a WorldService constructible from World&), made on
    // first use. A service that runs in a phase registers itself with
    // AddSystem in its constructor.
    template <class T>
    T& Service();
    // The world's T when it has been made, else null (never makes one).
    template <class T>
    T* FindService() const;

    // --- routines and timers (the scheduler, host/sched/scheduler.h) -----------
    Scheduler& Sched() { return *scheduler_; }

    // Runs `fn` as hook `hook` of `c`, logging an escaping error. Used by the
    // systems of later layers that call into components.
    template <class F>
    void Invoke(Component* c, const char* hook, F&& fn) {
        hooks_.Invoke(c, hook, std::forward<F>(fn));
    }

    // The tick list (tick_list.h): the components whose Tick runs this frame.
    TickList& Ticks() { return ticks_; }

private:
    // The parts of the world's own bookkeeping (objects, hooks, destruction).
    friend class SceneObject;
    friend class Component;
    friend class ObjectFactory;
    friend class DestroyQueue;

    void DeliverMessages();
    void RunSystems(FramePhase phase);

    HookStack hooks_;
    std::vector<std::unique_ptr<SceneObject>> owned_;
    std::vector<SceneObject*> roots_;
    ObjectFactory factory_;
    TickList ticks_;
    Lifecycle lifecycle_;
    DestroyQueue destroying_;
    std::unique_ptr<TriggerSystem> triggers_;  // a trigger-phase system, registered first
    std::unique_ptr<Scheduler> scheduler_;     // routines and timers, run in their phases
    std::vector<std::pair<FramePhase, FrameSystem*>> systems_;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldService>>> services_;
    PointerSystem pointer_;
    Random rng_;
    WorldClock clock_;
    bool tearingDown_ = false;
};

template <class T>
T& World::Service() {
    static_assert(std::is_base_of_v<WorldService, T>, "services derive from host::WorldService");
    for (auto& s : services_) {
        if (s.first == std::type_index(typeid(T))) return static_cast<T&>(*s.second);
    }
    auto made = std::make_unique<T>(*this);
    T& service = *made;
    services_.emplace_back(std::type_index(typeid(T)), std::move(made));
    return service;
}

template <class T>
T* World::FindService() const {
    for (auto& s : services_) {
        if (s.first == std::type_index(typeid(T))) return static_cast<T*>(s.second.get());
    }
    return nullptr;
}

}  // namespace host
