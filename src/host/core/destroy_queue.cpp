// The end-of-frame destruction: hooks first (disable, then destroy, object
// before children), then the tree is freed.
#include "host/core/destroy_queue.h"

#include <utility>

#include "host/core/component.h"
#include "host/core/world.h"

namespace host {

void DestroyQueue::DestroyComponentNow(World& world, Component* c) {
    SceneObject* o = c->object_;
    const SlotId id = c->id_;
    if (c->created_ && c->enabled_ && o->activeInHierarchy_) world.lifecycle_.Disable(world, c);
    if (c->created_) world.Invoke(c, "OnDestroy", [c] { c->OnDestroy(); });
    if (!SlotTable::Alive(id)) return;
    world.ticks_.Forget(c);
    world.scheduler_->StopAllRoutines(c);
    world.scheduler_->CancelTimers(c);
    auto& list = o->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == c) {
            list.erase(it);  // frees the component and its slot
            o->NoteSubtreeChange();
            break;
        }
    }
}

void DestroyQueue::DestroyTree(World& world, SceneObject* o) {
    const ObjectRef self(o);
    // Components of this object first, then the children, then the object.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->created_ && c->enabled_ && o->activeInHierarchy_) world.lifecycle_.Disable(world, c);
    }
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->created_) world.Invoke(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
    if (!self) return;
    while (!o->children_.empty()) {
        SceneObject* child = o->children_.back();
        child->destroyPending_ = true;
        child->RefreshLive();
        DestroyTree(world, child);
    }
    world.factory_.FreeTree(world, o);
}

void DestroyQueue::Finish(World& world) {
    // Hooks may queue more; the index loops pick those up in the same pass.
    // A component whose object is going too is handled with the object; an
    // entry whose target is already gone (freed with a parent, or at once)
    // reads absent and is skipped.
    const auto finishComponents = [this, &world] {
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c != nullptr && !c->object_->destroyPending_) DestroyComponentNow(world, c);
        }
        components_.clear();
    };
    finishComponents();
    // The two lists trade buffers and keep both across frames (a nested call,
    // refused loads aside, would start from an empty one).
    std::vector<ObjectRef> refs = std::move(scratch_);
    while (!objects_.empty()) {
        refs.clear();
        std::swap(refs, objects_);
        for (const ObjectRef& r : refs) {
            if (SceneObject* o = r.get()) DestroyTree(world, o);
        }
        finishComponents();
    }
    refs.clear();
    scratch_ = std::move(refs);
}

}  // namespace host
