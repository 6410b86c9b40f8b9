// Scene objects: a name, a tag, an own active flag, a transform in a parent /
// ordered-children tree, and components. Objects are created and destroyed
// through their World; destruction is deferred to the end of the frame.
//
// WARNING: a SceneObject* is valid only until the end of the frame in which
// the object is destroyed. Keep an ObjectRef across frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/math.h"

namespace host {

class World;
class SceneObject;
using ObjectRef = Ref<SceneObject>;

class SceneObject {
public:
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // Objects come from a free list of object-sized blocks (memory kept for
    // reuse), so a game that makes and destroys objects while it runs does
    // not allocate for them once warm. Off under AddressSanitizer, which then
    // reports a use of a freed object. Main thread only.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    World& GetWorld() const { return *world_; }
    SlotId Id() const { return id_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Runs the enable / create hooks of what becomes active in hierarchy, or
    // the disable hooks (and stops the routines) of what stops being so.
    void SetActive(bool active);

    // Survive World::LoadScene (roots only, as the flag is read on roots).
    void SetKeepOnLoad(bool keep) { keepOnLoad_ = keep; }
    bool KeepOnLoad() const { return keepOnLoad_; }
    bool DestroyPending() const { return destroyPending_; }

    // --- transform -------------------------------------------------------
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) { localRotation_ = q; }
    Vec3 LocalEulerAngles() const { return localRotation_.ToEuler(); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation_ = Quat::Euler(degrees); }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }

    Vec3 Position() const;  // world
    void SetPosition(Vec3 world);
    Quat Rotation() const;  // world
    void SetRotation(Quat world);
    Vec3 LossyScale() const;  // world scale, ignoring rotation skew
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    SceneObject* Parent() const { return parent_; }
    // Attaches under `parent` (null: a root) as its last child. With
    // keepWorldPose the world position, rotation and scale stay; otherwise the
    // local values stay. Refuses (error line) a parent inside this subtree.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    std::size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<SceneObject*>& Children() const { return children_; }
    // Room for `count` children, so attaching up to that many does not grow
    // the list (no allocation while the game runs).
    void ReserveChildren(std::size_t count) { children_.reserve(count); }
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A descendant by name or by a "a/b/c" path of child names, inactive ones
    // included; null when none.
    SceneObject* FindChild(std::string_view nameOrPath) const;
    // The first active descendant named `name`, depth first (an object before
    // its children); an inactive object hides its whole subtree. Null when none.
    SceneObject* FindActiveDescendant(std::string_view name) const;
    bool IsChildOf(const SceneObject* ancestor) const;

    // --- components --------------------------------------------------------
    // Adds a new component. On an object active in hierarchy its OnCreate
    // (and OnEnable) run at once; otherwise when the object first becomes
    // active in hierarchy.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from host::Component");
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c), nullptr, true);
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroyPending_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (c->destroyPending_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // First T on this object or a descendant (depth first); inactive ones only
    // when includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_) {
            if (T* t = GetComponent<T>()) return t;
        }
        for (SceneObject* ch : children_) {
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    // The component of catalogue type `typeName`, added when the object has
    // none. Null (and nothing added) when the name is not in the catalogue or
    // its type does not derive from Base.
    template <class Base>
    Base* GetOrAddComponent(std::string_view typeName) {
        Component* c = GetOrAddByName(typeName, [](Component* x) { return dynamic_cast<Base*>(x) != nullptr; });
        return c != nullptr ? dynamic_cast<Base*>(c) : nullptr;
    }
    Component* GetComponentByName(std::string_view typeName) const;
    Component* AddComponentByName(std::string_view typeName);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class World;
    friend class Scheduler;
    friend class Component;
    friend class TriggerSystem;
    SceneObject(World* world, std::string name);

    // The world pose as one trigger phase computed it (host/triggers.cpp),
    // valid while `stamp` is that phase's: nothing moves during placement.
    struct PoseMemo {
        std::uint64_t stamp = 0;
        Quat rotation;
        Vec3 scale, position;
    };

    // Takes ownership; runs hooks when runHooks and the object is active.
    void Attach(std::unique_ptr<Component> c, const char* catalogueName, bool runHooks);
    Component* GetOrAddByName(std::string_view typeName, bool (*accepts)(Component*));
    void UpdateActiveInHierarchy(bool parentActive);
    void MarkDestroyPending();
    // Pending destruction follows the tree: an object goes when it was
    // destroyed itself or its parent goes. Re-derived after a reparent.
    void RefreshDestroyPending();
    void RefreshLive() {
        const bool live = activeInHierarchy_ && !destroyPending_;
        for (auto& c : components_) {
            c->objectLive_ = live;
            c->RefreshTickBlock();
        }
    }

    World* world_;
    SlotId id_;
    std::size_t ownerIndex_ = 0;  // place in the world's owner list
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool keepOnLoad_ = false;
    bool destroyPending_ = false;    // this object goes at the end of the frame
    bool destroyRequested_ = false;  // Destroy() was called on this object itself
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    SceneObject* parent_ = nullptr;
    mutable PoseMemo pose_;  // beside the transform: the trigger phase reads both
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace host
