// The one base class of everything attached to a scene object. The world calls
// the hooks below (never game code); an error escaping a hook is logged with
// the object and the hook named, and the frame goes on.
//
// Hook rules the game relies on:
// - OnCreate runs once, when the object is (or first becomes) active in
//   hierarchy, also for a disabled component; then OnEnable if enabled.
// - OnEnable / OnDisable follow the enabled flag while the object is active in
//   hierarchy, and the object's activation while the component is enabled.
// - OnStart runs once, in the first-frame phase of the frame after the
//   component was enabled, only while it is enabled and active; ticks follow it.
// - OnTick runs every frame while enabled, active and started.
// - OnDestroy runs only for components whose OnCreate ran.
// - Routines survive disabling, not deactivation or destruction of the object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/handle.h"
#include "host/core/math.h"

namespace host {

class SceneObject;
class World;
class BoxCollider;
class Renderer;
class Routine;
class Settings;
struct PointerEvent;

// Identifies one started routine; stays valid (and answers "not running")
// after the routine ends.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle a, RoutineHandle b) { return a.id == b.id; }
};

class Component {
public:
    // The slot (Id()) exists from construction, so a handle or a listener
    // made before the component is attached already checks its liveness.
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Components come from size-class pools, so components made one after
    // another lie together in memory and the tick loop walks them quickly.
    // Main thread only, like everything else about components.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    SceneObject& Object() const { return *object_; }
    // False until the component is added to an object.
    bool Attached() const { return object_ != nullptr; }
    World& GetWorld() const;
    // This component as a renderer (host/draw/renderer.h), else null: the
    // drawing pass asks every component it walks past, so one virtual call
    // instead of a type test.
    virtual const Renderer* AsRenderer() const { return nullptr; }
    SlotId Id() const { return id_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool Started() const { return started_; }
    bool Created() const { return created_; }

    // The catalogue name when made from the catalogue or of a type registered
    // there, else the C++ implementation's type name (not demangled).
    std::string TypeName() const;

    // Routines run on this component: the first step runs now, up to the first
    // wait. Starting a name that is running stops that routine first. On an
    // object that is not active in hierarchy nothing starts (an error line).
    RoutineHandle StartRoutine(Routine routine);
    RoutineHandle StartRoutine(std::string_view name, Routine routine);
    void StopRoutine(std::string_view name);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;
    bool IsRoutineRunning(RoutineHandle handle) const;

    // Registers `Method` (void (T::*)(const std::string&)) under `name` as a
    // receiver of posted messages to this component's object.
    template <auto Method>
    void RegisterMessage(std::string name);

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // The base versions of these mark the hook as not overridden, so the world
    // stops visiting the component for ticks and passes pointer events on to
    // the parent object.
    virtual void OnTick() {
        noTick_ = true;
        RefreshTickBlock();
    }
    virtual void OnTriggerEnter(BoxCollider& other) { (void)other; }
    virtual void OnPointerDown(const PointerEvent& e) {
        (void)e;
        unhandled_ = true;
    }
    virtual void OnPointerUp(const PointerEvent& e) {
        (void)e;
        unhandled_ = true;
    }
    virtual void OnPointerExit(const PointerEvent& e) {
        (void)e;
        unhandled_ = true;
    }
    virtual void OnPointerClick(const PointerEvent& e) {
        (void)e;
        unhandled_ = true;
    }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnAppPause(bool paused) { (void)paused; }
    // Settings from a template, before any hook runs. Raise GameError for a
    // bad value; every key given must be read (unread keys are an error).
    virtual void Configure(Settings& settings) { (void)settings; }

private:
    friend class World;
    friend class Scheduler;
    friend class SceneObject;
    friend class TriggerSystem;
    friend class PointerSystem;
    friend class TickList;
    friend class Lifecycle;
    friend class HookStack;
    friend class ObjectFactory;
    friend class DestroyQueue;

    struct MessageEntry {
        std::string name;
        void (*thunk)(Component*, const std::string&);
    };

    // Kept small: the base fits a 48-byte pool slot.
    struct Cold {
        // From the components' pools too: every component made from the
        // catalogue has one.
        static void* operator new(std::size_t size) { return Component::operator new(size); }
        static void operator delete(void* p, std::size_t size) noexcept { Component::operator delete(p, size); }
        const char* catalogueName = nullptr;
        std::vector<MessageEntry> messages;
    };
    Cold& GetCold() {
        if (!cold_) cold_ = std::make_unique<Cold>();
        return *cold_;
    }

    SceneObject* object_ = nullptr;
    SlotId id_;
    std::unique_ptr<Cold> cold_;  // rare: allocated on first use
    bool tickBlocked_ = true;     // any reason not to tick; see RefreshTickBlock
    bool enabled_ = true;
    bool objectLive_ = false;  // cached: object active in hierarchy and not being destroyed
    bool started_ = false;
    bool noTick_ = false;
    bool destroyPending_ = false;
    bool created_ = false;
    bool enableHeard_ = false;  // OnEnable ran more recently than OnDisable: keeps the two paired
    bool unhandled_ = false;
    std::uint32_t tickIndex_ = UINT32_MAX;  // place in the world's tick list (see tick_list.h)

    // Keeps the world's tick list to the components that can tick.
    void RefreshTickBlock() {
        const bool blocked = !(enabled_ && objectLive_ && started_) || noTick_ || destroyPending_;
        if (blocked != tickBlocked_) SetTickBlocked(blocked);
    }
    void SetTickBlocked(bool blocked);
};

namespace detail {
template <class>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using type = C;
};
}  // namespace detail

template <auto Method>
void Component::RegisterMessage(std::string name) {
    using C = typename detail::MemberOf<decltype(Method)>::type;
    GetCold().messages.push_back(MessageEntry{
        std::move(name), [](Component* c, const std::string& text) { (static_cast<C*>(c)->*Method)(text); }});
}

}  // namespace host
