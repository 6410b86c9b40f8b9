// The world: owns the scene objects and runs the frame. One frame, in order:
//   1. messages posted to named objects (from any thread) delivered
//   2. pointer events: polling state updated, events routed to the hooks
//      (the pointer system, pointer_system.h)
//   3. first-frame hooks (OnStart)
//   4. trigger contacts (queued and from the trigger system)
//   5. ticks (the components on the tick list, tick_list.h)
//   6. routines that are due (the scheduler, host/sched/scheduler.h)
//   7. animation and tween systems, then timers that are due (the scheduler)
//   8. end-of-frame destruction
//   9. drawing system
// Game time is scaled frame time counted in integer nanosecond ticks, computed
// from the frame count within a run of equal steps, so waits never drift.
// An error escaping a hook, routine step, timer callback or message handler is
// logged as an error line naming the object and the hook; the frame goes on.
// Main thread only, except PostMessage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "host/core/component.h"
#include "host/core/messages.h"
#include "host/core/random.h"
#include "host/core/scene.h"
#include "host/core/tick_list.h"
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

    // --- frames and time --------------------------------------------------
    void Step(double dt);  // runs one frame of dt seconds (before scaling)
    std::uint64_t FrameCount() const { return frame_; }
    float DeltaTime() const { return deltaTime_; }
    // The last frame's game time in integer ticks (DeltaTime() exactly), for
    // code that sums frame times and compares them with a duration.
    std::int64_t DeltaTicks() const { return deltaTicks_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    double Time() const { return static_cast<double>(gameTicks_) * 1e-9; }
    double RealTime() const { return static_cast<double>(realTicks_) * 1e-9; }
    std::int64_t GameTicks() const { return gameTicks_; }
    std::int64_t RealTicks() const { return realTicks_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale);
    static std::int64_t SecondsToTicks(double seconds);
    // For waits and timer durations given as float: the decimal the float
    // stands for (0.1f is 0.1 s), so long waits and loops do not drift.
    static std::int64_t FloatSecondsToTicks(float seconds);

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
    const Scheduler& Sched() const { return *scheduler_; }

    // Runs `fn` as hook `hook` of `c`, logging an escaping error. Used by the
    // systems of later layers that call into components.
    template <class F>
    void Invoke(Component* c, const char* hook, F&& fn);

    // --- internals the objects and handles use ---------------------------------
    void RunCreate(Component* c);
    void RunEnable(Component* c);
    void RunDisable(Component* c);
    TickList& Ticks() { return ticks_; }

private:
    friend class SceneObject;
    friend class Scheduler;

    struct StartEntry {
        Component* c;
        SlotId id;
        std::uint64_t frame;
    };

    void AddChild(SceneObject* parent, SceneObject* o);  // as the last child, in a spare list if it has none
    void PrepareComponentList(SceneObject* o);           // a spare list for the first component
    void RecycleLists(SceneObject* o);                   // of an object being freed
    void UnlinkFromParent(SceneObject* o);
    SceneObject* BuildNode(const TemplateNode& node, SceneObject* parent, std::vector<SceneObject*>& built,
                           std::vector<std::pair<Component*, const ComponentEntry*>>& configs);
    void FreeTree(SceneObject* o);  // no hooks
    void DestroyTree(SceneObject* o);
    void DestroyComponentNow(Component* c);
    void FinishDestroyQueue();
    void ScheduleStart(Component* c);
    void RunStarts();
    void ForgetTicker(Component* c) { ticks_.Forget(c); }
    void DeliverMessages();
    void RunSystems(FramePhase phase);
    static void LogHookError(Component* c, const char* hook, const char* what);
    // The hooks running now, innermost first: a frame on the stack of each
    // Invoke and routine step (no allocation), so LoadScene can tell whether
    // it would free running code.
    struct HookFrame {
        Component* c;
        SlotId id;
        const char* hook;
        const HookFrame* prev;
    };
    const HookFrame* RunningHookOfDoomedObject() const;
    const HookFrame* hookTop_ = nullptr;

    std::vector<std::unique_ptr<SceneObject>> owned_;
    std::vector<SceneObject*> roots_;
    // The emptied child and component lists of freed objects, handed to an
    // object whose list is about to grow from nothing, and the scratch lists
    // of Instantiate by nesting depth (a hook may instantiate): making and
    // freeing objects in a running game allocates nothing once these are warm.
    struct BuildScratch {
        std::vector<SceneObject*> built;
        std::vector<std::pair<Component*, const ComponentEntry*>> configs;
        std::vector<ObjectRef> refs;
    };
    static constexpr std::size_t kMaxSpareLists = 1024;
    std::vector<std::vector<SceneObject*>> spareChildLists_;
    std::vector<std::vector<std::unique_ptr<Component>>> spareComponentLists_;
    std::vector<std::unique_ptr<BuildScratch>> buildScratch_;
    std::size_t buildDepth_ = 0;
    TickList ticks_;
    std::vector<StartEntry> pendingStart_, startScratch_;
    // Handles, not pointers: a queued object or component may be freed
    // before the queue is worked (DestroyImmediate, a parent going first).
    std::vector<ObjectRef> destroyObjects_, destroyScratch_;
    std::vector<Ref<Component>> destroyComponents_;
    std::unique_ptr<TriggerSystem> triggers_;  // a trigger-phase system, registered first
    std::unique_ptr<Scheduler> scheduler_;     // routines and timers, run in their phases
    std::vector<std::pair<FramePhase, FrameSystem*>> systems_;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldService>>> services_;
    PointerSystem pointer_;
    Random rng_;

    std::uint64_t frame_ = 0;
    std::int64_t gameTicks_ = 0, realTicks_ = 0;
    // Run of equal steps: ticks at its start and frames into it.
    std::int64_t runStartGame_ = 0, runStartReal_ = 0;
    std::uint64_t runFrames_ = 0;
    double runDt_ = -1;
    float runScale_ = 1;
    float timeScale_ = 1;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    std::int64_t deltaTicks_ = 0;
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

template <class F>
void World::Invoke(Component* c, const char* hook, F&& fn) {
    const HookFrame frame{c, c != nullptr ? c->Id() : SlotId{}, hook, hookTop_};
    hookTop_ = &frame;
    try {
        fn();
    } catch (const std::exception& e) {
        LogHookError(c, hook, e.what());
    } catch (...) {
        LogHookError(c, hook, "unknown error");
    }
    hookTop_ = frame.prev;
}

}  // namespace host
