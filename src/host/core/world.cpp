// The frame loop, object ownership, the scene load, the searches and the app
// pause (templates: object_factory.cpp; the hook order: lifecycle.cpp;
// destruction: destroy_queue.cpp; time: world_clock.cpp; routines and timers:
// the scheduler, host/sched/; messages: world_messages.cpp).
#include "host/core/world.h"

#include <algorithm>
#include <iterator>

#include "host/core/catalogue.h"
#include "host/core/frame_end.h"
#include "host/core/log.h"
#include "host/io/resources.h"
#include "host/systems/triggers.h"

namespace host {

namespace {
World*& CurrentWorld() {
    static World* w = nullptr;
    return w;
}

}  // namespace

// ---------------------------------------------------------------------------
// construction

World::World() : triggers_(std::make_unique<TriggerSystem>()), scheduler_(std::make_unique<Scheduler>(*this, hooks_)) {
    AddSystem(FramePhase::Triggers, triggers_.get());
    RegisterHostComponents();
    CurrentWorld() = this;
}

World::~World() {
    tearingDown_ = true;
    // Hooks run for everything, as at the end of a frame; hooks may create
    // objects, so repeat until nothing is left.
    for (int round = 0; round < 8 && !roots_.empty(); ++round) {
        const std::vector<SceneObject*> roots = roots_;
        for (SceneObject* r : roots) Destroy(r);
        destroying_.Finish(*this);
    }
    scheduler_->Clear();  // what is left is freed without its (gone) routines and timers
    while (!roots_.empty()) factory_.FreeTree(*this, roots_.back());
    // Last: the hooks above may still have reached a service. Newest first,
    // each taken off the list before it goes, so a service's destructor may
    // look up the older ones (FindService) and never sees itself.
    while (!services_.empty()) {
        std::unique_ptr<WorldService> last = std::move(services_.back().second);
        services_.pop_back();
        last.reset();
    }
    if (CurrentWorld() == this) CurrentWorld() = nullptr;
}

World* World::Current() { return CurrentWorld(); }
void World::MakeCurrent() { CurrentWorld() = this; }

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(this, std::move(name)));
    SceneObject* o = owned.get();
    o->ownerIndex_ = owned_.size();
    owned_.push_back(std::move(owned));
    if (parent != nullptr) {
        o->parent_ = parent;
        factory_.AddChild(*parent, o);
        o->activeInHierarchy_ = parent->activeInHierarchy_;
        o->destroyPending_ = parent->destroyPending_;  // goes with its parent
    } else {
        roots_.push_back(o);
        o->activeInHierarchy_ = true;
    }
    return o;
}

SceneObject* World::Instantiate(const Template& tpl, SceneObject* parent) {
    return factory_.Instantiate(*this, tpl, parent);
}

SceneObject* World::Instantiate(std::string_view resourcePath, SceneObject* parent) {
    // Quiet load: the raised error is the one line that reports a broken file.
    std::string fault;
    auto tpl = Resources::LoadTemplate(resourcePath, &fault);
    if (!tpl) throw GameError(fault.empty() ? "no template at \"" + std::string(resourcePath) + "\"" : fault);
    return Instantiate(*tpl, parent);
}

SceneObject* World::LoadScene(const Template& scene) {
    if (tearingDown_) throw GameError("LoadScene of \"" + scene.path + "\" refused: the world is being torn down");
    if (const HookStack::Frame* f = hooks_.RunningOnObjectNotKept()) {
        throw GameError("LoadScene of \"" + scene.path + "\" refused: called from " + f->hook + " of " +
                        f->c->TypeName() + " on \"" + f->c->object_->Name() +
                        "\", which the load would destroy; load from an object kept across loads, or between frames");
    }
    const std::vector<SceneObject*> roots = roots_;
    for (SceneObject* r : roots) {
        if (!r->keepOnLoad_) Destroy(r);
    }
    destroying_.Finish(*this);
    return Instantiate(scene);
}

// ---------------------------------------------------------------------------
// hooks

void World::NotifyAppPause(bool paused) {
    std::vector<ObjectRef> all;
    all.reserve(owned_.size());
    // Depth first over the roots, so parents hear it before children.
    std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        all.emplace_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    for (const ObjectRef& r : all) {
        SceneObject* o = r.get();
        if (o == nullptr || !o->activeInHierarchy_ || o->destroyPending_) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->created_ && !c->destroyPending_) Invoke(c, "OnAppPause", [c, paused] { c->OnAppPause(paused); });
        }
    }
}

// ---------------------------------------------------------------------------
// destruction

void World::Destroy(SceneObject* object) {
    if (object == nullptr || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    object->MarkDestroyPending();
    destroying_.Add(object);
}

void World::Destroy(Component* component) {
    if (component == nullptr || component->destroyPending_) return;
    component->destroyPending_ = true;
    component->RefreshTickBlock();
    destroying_.Add(component);
}

void World::DestroyImmediate(SceneObject* object) {
    if (object == nullptr) return;
    object->destroyRequested_ = true;
    object->MarkDestroyPending();
    DestroyQueue::DestroyTree(*this, object);
}

// ---------------------------------------------------------------------------
// find

SceneObject* World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    // "a/b": an object b under an object a anywhere in the scene; "/a/b":
    // the root a's child b. Depth first over the roots, active objects only.
    std::string_view path = nameOrPath;
    const bool anchored = path.front() == '/';
    if (anchored) path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy_) continue;
        if (o->name_ == first) {
            SceneObject* hit = rest.empty() ? o : o->FindChild(rest);
            if (hit != nullptr && hit->activeInHierarchy_) return hit;
        }
        if (anchored) continue;  // roots only
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy_) continue;
        if (o->tag_ == tag) out.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

// ---------------------------------------------------------------------------
// time and the frame

void World::Step(double dt) {
    clock_.Advance(dt);

    DeliverMessages();
    pointer_.Run(*this);
    lifecycle_.RunStarts(*this);
    RunSystems(FramePhase::Triggers);
    ticks_.Run(*this);
    scheduler_->RunRoutines();
    RunSystems(FramePhase::Animation);
    RunSystems(FramePhase::Tweens);
    scheduler_->RunTimers();
    destroying_.Finish(*this);
    RunSystems(FramePhase::Draw);
    frame_end::RunAll();
}

void World::AddSystem(FramePhase phase, FrameSystem* system) { systems_.emplace_back(phase, system); }

void World::RemoveSystem(FrameSystem* system) {
    systems_.erase(std::remove_if(systems_.begin(), systems_.end(), [system](auto& p) { return p.second == system; }),
                   systems_.end());
}

void World::RunSystems(FramePhase phase) {
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].first != phase) continue;
        FrameSystem* s = systems_[i].second;
        try {
            s->RunPhase(*this);
        } catch (const std::exception& e) {
            log::Error(std::string("frame system failed: ") + e.what());
        }
    }
}

}  // namespace host
