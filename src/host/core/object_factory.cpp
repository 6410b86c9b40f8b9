// Objects from templates (build, settings, hooks, and the undo of a failed
// build) and the spare lists that keep making and freeing objects free of
// allocation once warm.
#include "host/core/object_factory.h"

#include <string>

#include "host/core/catalogue.h"
#include "host/core/component.h"
#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/core/world.h"

namespace host {

void ObjectFactory::AddChild(SceneObject& parent, SceneObject* o) {
    auto& list = parent.children_;
    if (list.capacity() == 0 && !spareChildLists_.empty()) {
        list = std::move(spareChildLists_.back());
        spareChildLists_.pop_back();
    }
    list.push_back(o);
    parent.NoteSubtreeChange();
}

void ObjectFactory::PrepareComponentList(SceneObject& o) {
    auto& list = o.components_;
    if (list.capacity() == 0 && !spareComponentLists_.empty()) {
        list = std::move(spareComponentLists_.back());
        spareComponentLists_.pop_back();
    }
}

// NOTE: only emptied lists are kept (a list holds nothing of its old object),
// and a bounded number of them.
void ObjectFactory::RecycleLists(SceneObject& o) {
    if (o.children_.empty() && o.children_.capacity() != 0 && spareChildLists_.size() < kMaxSpareLists) {
        spareChildLists_.push_back(std::move(o.children_));
    }
    if (o.components_.empty() && o.components_.capacity() != 0 && spareComponentLists_.size() < kMaxSpareLists) {
        spareComponentLists_.push_back(std::move(o.components_));
    }
}

void ObjectFactory::FreeTree(World& world, SceneObject* o) {
    while (!o->children_.empty()) FreeTree(world, o->children_.back());
    o->Unlink();
    for (auto& c : o->components_) {
        world.ticks_.Forget(c.get());
        world.scheduler_->StopAllRoutines(c.get());
        world.scheduler_->CancelTimers(c.get());
    }
    o->components_.clear();
    RecycleLists(*o);
    auto& owned = world.owned_;
    const std::size_t idx = o->ownerIndex_;
    if (idx + 1 != owned.size()) {
        std::swap(owned[idx], owned.back());
        owned[idx]->ownerIndex_ = idx;
    }
    owned.pop_back();
}

SceneObject* ObjectFactory::BuildNode(World& world, const TemplateNode& node, SceneObject* parent,
                                      BuildScratch& scratch) {
    SceneObject* o = world.CreateObject(node.name, parent);
    scratch.built.push_back(o);
    o->tag_ = node.tag;
    o->activeSelf_ = node.active;
    o->activeInHierarchy_ = false;  // set by the hook pass
    o->localPosition_ = node.position;
    o->localRotation_ = node.rotation;
    o->localScale_ = node.scale;
    o->MarkMoved();
    for (const ComponentEntry& entry : node.components) {
        const Catalogue::Entry* e = Catalogue::Find(entry.type);
        if (e == nullptr) throw GameError("unknown component type \"" + entry.type + "\" on \"" + node.name + "\"");
        auto c = e->make();
        c->enabled_ = entry.enabled;
        c->RefreshTickBlock();
        Component* raw = c.get();
        o->Attach(std::move(c), e->name.c_str(), false);
        scratch.configs.emplace_back(raw, &entry);
    }
    for (const TemplateNode& child : node.children) BuildNode(world, child, o, scratch);
    return o;
}

SceneObject* ObjectFactory::Instantiate(World& world, const Template& tpl, SceneObject* parent) {
    if (buildDepth_ == buildScratch_.size()) buildScratch_.push_back(std::make_unique<BuildScratch>());
    BuildScratch& scratch = *buildScratch_[buildDepth_];
    struct Release {
        ObjectFactory& factory;
        BuildScratch& scratch;
        ~Release() {
            scratch.built.clear();
            scratch.configs.clear();
            scratch.refs.clear();
            --factory.buildDepth_;
        }
    };
    ++buildDepth_;
    const Release release{*this, scratch};
    std::vector<SceneObject*>& built = scratch.built;
    auto& configs = scratch.configs;
    SceneObject* root = nullptr;
    try {
        root = BuildNode(world, tpl.root, parent, scratch);
        for (auto& [c, entry] : configs) {
            Settings s(entry->settings, root);
            try {
                c->Configure(s);
                s.CheckAllRead();
            } catch (const GameError& e) {
                throw GameError(std::string(entry->type) + " on \"" + c->Object().Name() + "\": " + e.what());
            }
        }
    } catch (const std::exception& e) {
        if (!built.empty()) FreeTree(world, built.front());
        throw GameError("template \"" + tpl.path + "\": " + e.what());
    }
    // The whole tree is active in hierarchy (as its flags say) before the
    // first hook, so a creation hook can find objects later in the file.
    for (SceneObject* o : built) {
        const bool parentActive = o->parent_ == nullptr || o->parent_->activeInHierarchy_;
        o->activeInHierarchy_ = parentActive && o->activeSelf_;
        o->RefreshLive();
    }
    // Hook pass: objects in file order. A hook may deactivate or destroy a
    // later object (skipped then) or activate one (created then, at once).
    const ObjectRef rootRef(root);
    std::vector<ObjectRef>& refs = scratch.refs;
    refs.assign(built.begin(), built.end());
    for (const ObjectRef& ref : refs) {
        if (!rootRef) break;  // a hook destroyed the whole instance at once
        SceneObject* o = ref.get();
        if (o == nullptr || !o->activeInHierarchy_ || o->destroyPending_) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->created_ && !c->destroyPending_ && o->activeInHierarchy_) world.lifecycle_.Create(world, c);
        }
    }
    return root;
}

}  // namespace host
