// The frame loop, object ownership and destruction, hook dispatch with error
// containment and time keeping (routines and timers: the scheduler,
// host/sched/scheduler.h; messages: world_messages.cpp).
#include "host/core/world.h"

#include <algorithm>
#include <cmath>
#include <deque>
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

World::World() : triggers_(std::make_unique<TriggerSystem>()), scheduler_(std::make_unique<Scheduler>(*this)) {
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
        FinishDestroyQueue();
    }
    scheduler_->Clear();  // what is left is freed without its (gone) routines and timers
    while (!roots_.empty()) FreeTree(roots_.back());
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
        AddChild(parent, o);
        o->activeInHierarchy_ = parent->activeInHierarchy_;
        o->destroyPending_ = parent->destroyPending_;  // goes with its parent
    } else {
        roots_.push_back(o);
        o->activeInHierarchy_ = true;
    }
    return o;
}

void World::AddChild(SceneObject* parent, SceneObject* o) {
    auto& list = parent->children_;
    if (list.capacity() == 0 && !spareChildLists_.empty()) {
        list = std::move(spareChildLists_.back());
        spareChildLists_.pop_back();
    }
    list.push_back(o);
}

void World::PrepareComponentList(SceneObject* o) {
    auto& list = o->components_;
    if (list.capacity() == 0 && !spareComponentLists_.empty()) {
        list = std::move(spareComponentLists_.back());
        spareComponentLists_.pop_back();
    }
}

// NOTE: only emptied lists are kept (a list holds nothing of its old object),
// and a bounded number of them.
void World::RecycleLists(SceneObject* o) {
    if (o->children_.empty() && o->children_.capacity() != 0 && spareChildLists_.size() < kMaxSpareLists) {
        spareChildLists_.push_back(std::move(o->children_));
    }
    if (o->components_.empty() && o->components_.capacity() != 0 && spareComponentLists_.size() < kMaxSpareLists) {
        spareComponentLists_.push_back(std::move(o->components_));
    }
}

void World::UnlinkFromParent(SceneObject* o) {
    // Searched from the back: teardown frees children last to first, so each
    // one is found at once and erased without moving the others (a search
    // from the front made freeing N children cost N * N).
    auto& list = o->parent_ != nullptr ? o->parent_->children_ : roots_;
    auto it = std::find(list.rbegin(), list.rend(), o);
    if (it != list.rend()) list.erase(std::next(it).base());
    o->parent_ = nullptr;
    o->MarkMoved();
}

// Frees an object tree without running any hook (failed builds, teardown).
void World::FreeTree(SceneObject* o) {
    while (!o->children_.empty()) FreeTree(o->children_.back());
    UnlinkFromParent(o);
    for (auto& c : o->components_) {
        ForgetTicker(c.get());
        scheduler_->StopAllRoutines(c.get());
        scheduler_->CancelTimers(c.get());
    }
    o->components_.clear();
    RecycleLists(o);
    const std::size_t idx = o->ownerIndex_;
    if (idx + 1 != owned_.size()) {
        std::swap(owned_[idx], owned_.back());
        owned_[idx]->ownerIndex_ = idx;
    }
    owned_.pop_back();
}

// ---------------------------------------------------------------------------
// templates

SceneObject* World::BuildNode(const TemplateNode& node, SceneObject* parent, std::vector<SceneObject*>& built,
                              std::vector<std::pair<Component*, const ComponentEntry*>>& configs) {
    SceneObject* o = CreateObject(node.name, parent);
    built.push_back(o);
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
        configs.emplace_back(raw, &entry);
    }
    for (const TemplateNode& child : node.children) BuildNode(child, o, built, configs);
    return o;
}

SceneObject* World::Instantiate(const Template& tpl, SceneObject* parent) {
    if (buildDepth_ == buildScratch_.size()) buildScratch_.push_back(std::make_unique<BuildScratch>());
    BuildScratch& scratch = *buildScratch_[buildDepth_];
    struct Release {
        World& world;
        BuildScratch& scratch;
        ~Release() {
            scratch.built.clear();
            scratch.configs.clear();
            scratch.refs.clear();
            --world.buildDepth_;
        }
    };
    ++buildDepth_;
    const Release release{*this, scratch};
    std::vector<SceneObject*>& built = scratch.built;
    auto& configs = scratch.configs;
    SceneObject* root = nullptr;
    try {
        root = BuildNode(tpl.root, parent, built, configs);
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
        if (!built.empty()) FreeTree(built.front());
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
            if (!c->created_ && !c->destroyPending_ && o->activeInHierarchy_) RunCreate(c);
        }
    }
    return root;
}

SceneObject* World::Instantiate(std::string_view resourcePath, SceneObject* parent) {
    // Quiet load: the raised error is the one line that reports a broken file.
    std::string fault;
    auto tpl = Resources::LoadTemplate(resourcePath, &fault);
    if (!tpl) throw GameError(fault.empty() ? "no template at \"" + std::string(resourcePath) + "\"" : fault);
    return Instantiate(*tpl, parent);
}

const World::HookFrame* World::RunningHookOfDoomedObject() const {
    for (const HookFrame* f = hookTop_; f != nullptr; f = f->prev) {
        if (f->c == nullptr || !SlotTable::Alive(f->id) || f->c->object_ == nullptr) continue;
        const SceneObject* root = f->c->object_;
        while (root->parent_ != nullptr) root = root->parent_;
        if (!root->keepOnLoad_) return f;
    }
    return nullptr;
}

SceneObject* World::LoadScene(const Template& scene) {
    if (tearingDown_) throw GameError("LoadScene of \"" + scene.path + "\" refused: the world is being torn down");
    if (const HookFrame* f = RunningHookOfDoomedObject()) {
        throw GameError("LoadScene of \"" + scene.path + "\" refused: called from " + f->hook + " of " +
                        f->c->TypeName() + " on \"" + f->c->object_->Name() +
                        "\", which the load would destroy; load from an object kept across loads, or between frames");
    }
    const std::vector<SceneObject*> roots = roots_;
    for (SceneObject* r : roots) {
        if (!r->keepOnLoad_) Destroy(r);
    }
    FinishDestroyQueue();
    return Instantiate(scene);
}

// ---------------------------------------------------------------------------
// hooks

void World::LogHookError(Component* c, const char* hook, const char* what) {
    SceneObject* o = c != nullptr ? c->object_ : nullptr;
    std::string line = std::string(hook);
    if (c != nullptr) line += " of " + c->TypeName();
    if (o != nullptr) line += " on \"" + o->Name() + "\"";
    line += " failed: ";
    line += what;
    log::Error(line, o);
}

void World::RunCreate(Component* c) {
    if (c->created_) return;
    c->created_ = true;
    const SlotId id = c->id_;
    Invoke(c, "OnCreate", [c] { c->OnCreate(); });
    if (!SlotTable::Alive(id)) return;
    if (c->enabled_ && !c->destroyPending_ && c->object_->activeInHierarchy_) RunEnable(c);
}

// Enable and disable hooks come in pairs, also when a hook flips its own
// object or component while the world walks the others: a component never
// hears two enables (or a disable) without the other hook between them.
void World::RunEnable(Component* c) {
    if (c->enableHeard_) return;
    c->enableHeard_ = true;
    if (!c->started_) ScheduleStart(c);
    Invoke(c, "OnEnable", [c] { c->OnEnable(); });
}

void World::RunDisable(Component* c) {
    if (!c->enableHeard_) return;
    c->enableHeard_ = false;
    Invoke(c, "OnDisable", [c] { c->OnDisable(); });
}

void World::ScheduleStart(Component* c) { pendingStart_.push_back({c, c->id_, frame_}); }

void World::RunStarts() {
    startScratch_.clear();
    std::swap(startScratch_, pendingStart_);
    for (const StartEntry& e : startScratch_) {
        if (!SlotTable::Alive(e.id)) continue;
        Component* c = e.c;
        if (c->started_) continue;
        if (e.frame >= frame_) {  // enabled during this frame: next frame
            pendingStart_.push_back(e);
            continue;
        }
        if (!c->enabled_ || c->destroyPending_ || !c->object_->activeInHierarchy_ || c->object_->destroyPending_) {
            continue;  // scheduled again when next enabled
        }
        c->started_ = true;
        c->RefreshTickBlock();
        Invoke(c, "OnStart", [c] { c->OnStart(); });
    }
    startScratch_.clear();
}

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
    destroyObjects_.emplace_back(object);
}

void World::Destroy(Component* component) {
    if (component == nullptr || component->destroyPending_) return;
    component->destroyPending_ = true;
    component->RefreshTickBlock();
    destroyComponents_.emplace_back(component);
}

void World::DestroyImmediate(SceneObject* object) {
    if (object == nullptr) return;
    object->destroyRequested_ = true;
    object->MarkDestroyPending();
    DestroyTree(object);
}

void World::DestroyComponentNow(Component* c) {
    SceneObject* o = c->object_;
    const SlotId id = c->id_;
    if (c->created_ && c->enabled_ && o->activeInHierarchy_) RunDisable(c);
    if (c->created_) Invoke(c, "OnDestroy", [c] { c->OnDestroy(); });
    if (!SlotTable::Alive(id)) return;
    ForgetTicker(c);
    scheduler_->StopAllRoutines(c);
    scheduler_->CancelTimers(c);
    auto& list = o->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == c) {
            list.erase(it);  // frees the component and its slot
            break;
        }
    }
}

void World::DestroyTree(SceneObject* o) {
    const ObjectRef self(o);
    // Components of this object first, then the children, then the object.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->created_ && c->enabled_ && o->activeInHierarchy_) RunDisable(c);
    }
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->created_) Invoke(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
    if (!self) return;
    while (!o->children_.empty()) {
        SceneObject* child = o->children_.back();
        child->destroyPending_ = true;
        child->RefreshLive();
        DestroyTree(child);
    }
    FreeTree(o);
}

void World::FinishDestroyQueue() {
    // Hooks may queue more; the index loops pick those up in the same pass.
    // A component whose object is going too is handled with the object; an
    // entry whose target is already gone (freed with a parent, or at once)
    // reads absent and is skipped.
    const auto finishComponents = [this] {
        for (std::size_t i = 0; i < destroyComponents_.size(); ++i) {
            Component* c = destroyComponents_[i].get();
            if (c != nullptr && !c->object_->destroyPending_) DestroyComponentNow(c);
        }
        destroyComponents_.clear();
    };
    finishComponents();
    // The two lists trade buffers and keep both across frames (a nested call,
    // refused loads aside, would start from an empty one).
    std::vector<ObjectRef> refs = std::move(destroyScratch_);
    while (!destroyObjects_.empty()) {
        refs.clear();
        std::swap(refs, destroyObjects_);
        for (const ObjectRef& r : refs) {
            if (SceneObject* o = r.get()) DestroyTree(o);
        }
        finishComponents();
    }
    refs.clear();
    destroyScratch_ = std::move(refs);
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

std::int64_t World::SecondsToTicks(double seconds) {
    if (!(seconds > 0)) return 0;
    if (seconds > 9.0e9) return INT64_MAX / 2;
    return std::llround(seconds * 1e9);
}

void World::SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

void World::Step(double dt) {
    if (!(dt >= 0)) dt = 0;
    ++frame_;
    if (dt != runDt_ || timeScale_ != runScale_) {
        runStartGame_ = gameTicks_;
        runStartReal_ = realTicks_;
        runFrames_ = 0;
        runDt_ = dt;
        runScale_ = timeScale_;
    }
    ++runFrames_;
    const std::int64_t prevGame = gameTicks_, prevReal = realTicks_;
    realTicks_ = runStartReal_ + SecondsToTicks(static_cast<double>(runFrames_) * dt);
    gameTicks_ = runStartGame_ + SecondsToTicks(static_cast<double>(runFrames_) * dt * static_cast<double>(runScale_));
    deltaTicks_ = gameTicks_ - prevGame;
    deltaTime_ = static_cast<float>(static_cast<double>(deltaTicks_) * 1e-9);
    unscaledDeltaTime_ = static_cast<float>(static_cast<double>(realTicks_ - prevReal) * 1e-9);

    DeliverMessages();
    pointer_.Run(*this);
    RunStarts();
    RunSystems(FramePhase::Triggers);
    ticks_.Run(*this);
    scheduler_->RunRoutines();
    RunSystems(FramePhase::Animation);
    RunSystems(FramePhase::Tweens);
    scheduler_->RunTimers();
    FinishDestroyQueue();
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
