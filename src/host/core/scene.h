// Scene objects: a name, a tag, an own active flag, a transform in a parent /
// ordered-children tree, and components. Objects are created and destroyed
// through their World; destruction is deferred to the end of the frame.
//
// WARNING: a SceneObject* is valid only until the end of the frame in which
// the object is destroyed. Keep an ObjectRef across frames.
#pragma once

#include <cstdint>
#include <cstring>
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
    // A setter that writes the value already held (bit for bit) changes
    // nothing, so the kept world pose below stays valid.
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { Assign(localPosition_, p, moved_); }
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) { Assign(localRotation_, q, turned_); }
    Vec3 LocalEulerAngles() const { return localRotation_.ToEuler(); }
    void SetLocalEulerAngles(Vec3 degrees) { Assign(localRotation_, Quat::Euler(degrees), turned_); }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { Assign(localScale_, s, turned_); }

    // The world pose kept on the object: recomputed only when its own local
    // transform or an ancestor's changed since it was last asked (children
    // follow their parent's stamp), otherwise handed back as it is. Composed
    // down from the root with the same float operations as Position,
    // Rotation and LossyScale, an unturned parent leaving out zero terms (the
    // values compare equal; only the sign of a zero may differ).
    // WARNING: the reference holds until the next transform change anywhere.
    struct WorldPose {
        Quat rotation;
        Vec3 scale = Vec3::One();
        Vec3 position;
    };
    const WorldPose& KeptPose() const { return keptEpoch_ == poseEpoch_ ? kept_ : RefreshPose(); }
    // Change whenever KeptPose() changes (PoseStamp) or its rotation or
    // scale change (TurnStamp); read them after a KeptPose() call. Never 0
    // then, and unique across objects and worlds, so a cache keyed by one
    // holds while that part of the pose stays.
    std::uint64_t PoseStamp() const { return keptStamp_; }
    std::uint64_t TurnStamp() const { return keptTurn_; }
    // Changes whenever this object's own local position, rotation or scale
    // (or its parent) changes, and never otherwise: a writer that keeps the
    // stamp of its last write knows nobody changed the local transform since.
    std::uint64_t LocalStamp() const { return localStamp_; }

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
    friend class Lifecycle;
    friend class ObjectFactory;
    friend class DestroyQueue;
    SceneObject(World* world, std::string name);

    // Any change of a transform anywhere makes every object check its chain
    // again on its next KeptPose(); `flag` says which part of this one moved.
    template <class T>
    void Assign(T& field, const T& value, bool& flag) {
        if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
        field = value;
        flag = true;
        localStamp_ = ++poseEpoch_;
    }
    // A new parent, or values written directly: the whole pose is stale.
    void MarkMoved() {
        moved_ = turned_ = true;
        localStamp_ = ++poseEpoch_;
    }
    // KeptPose when something moved since this object was last checked.
    const WorldPose& RefreshPose() const;
    [[gnu::noinline]] const WorldPose& RefreshPoseFully() const;
    // Counts transform changes of all worlds; an object checked in the
    // present epoch knows its kept pose (and its ancestors') is current.
    static inline std::uint64_t poseEpoch_ = 1;

    // Takes ownership; runs hooks when runHooks and the object is active.
    void Attach(std::unique_ptr<Component> c, const char* catalogueName, bool runHooks);
    // Off its parent's child list (or the roots), no parent after.
    void Unlink();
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
    // The kept world pose (KeptPose): the pose; its position before the
    // parent's position is added (the parent's turn and scale applied to the
    // local position); its stamps, the parent's stamps it was made from and
    // the epoch it was last checked in; what moved of the local transform
    // since (the position; the rotation or scale).
    mutable WorldPose kept_;
    // Once refreshed, a child's kept position is exactly keptShift_ plus its
    // parent's kept position: the trigger system places volumes by that sum.
    mutable Vec3 keptShift_;
    mutable std::uint64_t keptStamp_ = 0, keptTurn_ = 0, keptParentStamp_ = 0, keptParentTurn_ = 0, keptEpoch_ = 0;
    mutable bool moved_ = true, turned_ = true;
    std::uint64_t localStamp_ = 0;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace host
