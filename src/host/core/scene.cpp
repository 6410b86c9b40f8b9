// Scene objects: transform arithmetic, the parent / children tree, activation
// and component attachment. Hook calls go through the World.
#include "host/core/scene.h"

#include <algorithm>
#include <iterator>

#include "host/core/catalogue.h"
#include "host/core/log.h"
#include "host/core/world.h"

#if defined(__SANITIZE_ADDRESS__)
#define JB_OBJECT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JB_OBJECT_POOL 0
#endif
#endif
#ifndef JB_OBJECT_POOL
#define JB_OBJECT_POOL 1
#endif

namespace host {

namespace {
// One free list of object-sized blocks, refilled a chunk at a time.
// NOTE: a plain pointer, never destroyed, so an object freed while statics
// are torn down still finds its list; the memory is never returned.
constexpr std::size_t kObjectsPerChunk = 32;
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* g_freeObjects = nullptr;
}  // namespace

void* SceneObject::operator new(std::size_t size) {
    if (!JB_OBJECT_POOL || size != sizeof(SceneObject)) return ::operator new(size);
    if (g_freeObjects == nullptr) {
        char* chunk = static_cast<char*>(::operator new(size* kObjectsPerChunk));
        for (std::size_t i = kObjectsPerChunk; i-- > 0;) {
            auto* b = reinterpret_cast<FreeBlock*>(chunk + i * size);
            b->next = g_freeObjects;
            g_freeObjects = b;
        }
    }
    FreeBlock* b = g_freeObjects;
    g_freeObjects = b->next;
    return b;
}

void SceneObject::operator delete(void* p, std::size_t size) noexcept {
    if (p == nullptr) return;
    if (!JB_OBJECT_POOL || size != sizeof(SceneObject)) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_freeObjects;
    g_freeObjects = b;
}

SceneObject::SceneObject(World* world, std::string name) : world_(world), name_(std::move(name)) {
    id_ = SlotTable::Add(this);
}

SceneObject::~SceneObject() { SlotTable::Remove(id_); }

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const bool parentActive = parent_ == nullptr || parent_->activeInHierarchy_;
    UpdateActiveInHierarchy(parentActive);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (parent_ != nullptr) parent_->NoteSubtreeChange();  // the parent's subtree draws this one or no more
    RefreshLive();
    // Index loops: hooks may add components or children while we walk.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (activeInHierarchy_ != now) return;  // a hook flipped us back
        Component* c = components_[i].get();
        if (c->destroyPending_) continue;
        if (now) {
            if (!c->created_) {
                world_->lifecycle_.Create(*world_, c);
            } else if (c->enabled_) {
                world_->lifecycle_.Enable(*world_, c);
            }
        } else {
            if (c->created_ && c->enabled_) world_->lifecycle_.Disable(*world_, c);
            world_->Sched().StopAllRoutines(c);
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (activeInHierarchy_ != now) return;
        SceneObject* child = children_[i];
        child->UpdateActiveInHierarchy(now);
        // A hook moved children (reparented, reordered, destroyed at once):
        // walk again from the start, so none is skipped; children already
        // brought up to date return at once.
        if (i >= children_.size() || children_[i] != child) i = static_cast<std::size_t>(-1);
    }
}

void SceneObject::NoteSubtreeChange() {
    const std::uint64_t stamp = ++subtreeEpoch_;
    for (SceneObject* o = this; o != nullptr; o = o->parent_) o->subtreeStamp_ = stamp;
}

Vec3 SceneObject::Position() const {
    return parent_ == nullptr ? localPosition_ : parent_->TransformPoint(localPosition_);
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    const Vec3 p = Rotation() * Scale(LossyScale(), local);
    return p + Position();
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    const Vec3 d = Rotation().Inverse() * (world - Position());
    return InverseScale(d, LossyScale());
}

void SceneObject::SetPosition(Vec3 world) {
    Assign(localPosition_, parent_ == nullptr ? world : parent_->InverseTransformPoint(world), moved_);
}

Quat SceneObject::Rotation() const {
    return parent_ == nullptr ? localRotation_ : parent_->Rotation() * localRotation_;
}

void SceneObject::SetRotation(Quat world) {
    Assign(localRotation_, parent_ == nullptr ? world : parent_->Rotation().Inverse() * world, turned_);
}

namespace {
bool Unturned(const Quat& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1; }
std::uint64_t NextPoseStamp() {
    static std::uint64_t last = 0;
    return ++last;
}
}  // namespace

// Each part is made again only when what it is made from moved: the turn
// and scale from the local ones and the parent's; the shift from the local
// position and the parent's turn and scale; the position from the shift and
// the parent's position (the carrier's pieces: three additions each).
const SceneObject::WorldPose& SceneObject::RefreshPose() const {
    if (parent_ != nullptr && !moved_ && !turned_) {
        const WorldPose& up = parent_->KeptPose();
        if (keptParentTurn_ == parent_->keptTurn_) {
            // Only the parent's position can have changed (a piece on the
            // moving carrier): the position alone, as RefreshPoseFully makes
            // it. Kept small, so this common case costs little more than a call.
            if (keptParentStamp_ != parent_->keptStamp_) {
                kept_.position = keptShift_ + up.position;
                keptStamp_ = NextPoseStamp();
                keptParentStamp_ = parent_->keptStamp_;
            }
            keptEpoch_ = poseEpoch_;
            return kept_;
        }
    }
    return RefreshPoseFully();
}

const SceneObject::WorldPose& SceneObject::RefreshPoseFully() const {
    if (parent_ == nullptr) {
        if (turned_) {
            kept_.rotation = localRotation_;
            kept_.scale = localScale_;
            keptTurn_ = NextPoseStamp();
        }
        if (moved_ || turned_) {
            kept_.position = localPosition_;
            keptStamp_ = NextPoseStamp();
        }
    } else {
        const WorldPose& up = parent_->KeptPose();
        const bool parentTurned = keptParentTurn_ != parent_->keptTurn_;
        const bool unturned = Unturned(up.rotation);
        if (turned_ || parentTurned) {
            kept_.rotation = unturned ? localRotation_ : up.rotation * localRotation_;
            kept_.scale = Scale(up.scale, localScale_);
            keptTurn_ = NextPoseStamp();
        }
        if (moved_ || parentTurned) {
            keptShift_ = unturned ? Scale(up.scale, localPosition_) : up.rotation * Scale(up.scale, localPosition_);
        }
        if (moved_ || turned_ || keptParentStamp_ != parent_->keptStamp_) {
            kept_.position = keptShift_ + up.position;
            keptStamp_ = NextPoseStamp();
        }
        keptParentTurn_ = parent_->keptTurn_;
        keptParentStamp_ = parent_->keptStamp_;
    }
    moved_ = turned_ = false;
    keptEpoch_ = poseEpoch_;
    return kept_;
}

Vec3 SceneObject::LossyScale() const {
    return parent_ == nullptr ? localScale_ : Scale(parent_->LossyScale(), localScale_);
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* p = this; p != nullptr; p = p->parent_) {
        if (p == ancestor) return true;
    }
    return false;
}

void SceneObject::Unlink() {
    // Searched from the back: teardown frees children last to first, so each
    // one is found at once and erased without moving the others (a search
    // from the front made freeing N children cost N * N).
    auto& list = parent_ != nullptr ? parent_->children_ : world_->roots_;
    auto it = std::find(list.rbegin(), list.rend(), this);
    if (it != list.rend()) list.erase(std::next(it).base());
    if (parent_ != nullptr) parent_->NoteSubtreeChange();
    parent_ = nullptr;
    MarkMoved();
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
    if (parent != nullptr && parent->IsChildOf(this)) {
        log::Error("SetParent refused: '" + parent->Name() + "' is inside '" + name_ + "'", this);
        return;
    }
    if (parent != nullptr && parent->world_ != world_) {
        log::Error("SetParent refused: objects of two worlds", this);
        return;
    }
    const Vec3 wp = Position();
    const Quat wr = Rotation();
    const Vec3 ws = LossyScale();
    Unlink();
    if (parent == nullptr) {
        world_->roots_.push_back(this);
    } else {
        parent_ = parent;
        world_->factory_.AddChild(*parent, this);
    }
    if (keepWorldPose) {
        SetPosition(wp);
        SetRotation(wr);
        Assign(localScale_, parent_ == nullptr ? ws : InverseScale(ws, parent_->LossyScale()), turned_);
    }
    MarkMoved();  // a new parent: a new chain
    RefreshDestroyPending();
    UpdateActiveInHierarchy(parent_ == nullptr || parent_->activeInHierarchy_);
}

std::size_t SceneObject::SiblingIndex() const {
    const auto& list = parent_ != nullptr ? parent_->children_ : world_->roots_;
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

void SceneObject::SetSiblingIndex(std::size_t index) {
    auto& list = parent_ != nullptr ? parent_->children_ : world_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void SceneObject::SetAsLastSibling() { SetSiblingIndex(static_cast<std::size_t>(-1)); }

SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* c : cur->children_) {
            if (c->name_ == part) {
                next = c;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::FindActiveDescendant(std::string_view name) const {
    for (SceneObject* c : children_) {
        if (!c->ActiveInHierarchy()) continue;
        if (c->name_ == name) return c;
        if (SceneObject* deeper = c->FindActiveDescendant(name)) return deeper;
    }
    return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> c, const char* catalogueName, bool runHooks) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->objectLive_ = activeInHierarchy_ && !destroyPending_;
    raw->RefreshTickBlock();
    if (catalogueName != nullptr) raw->GetCold().catalogueName = catalogueName;
    world_->factory_.PrepareComponentList(*this);
    components_.push_back(std::move(c));
    NoteSubtreeChange();
    if (runHooks && activeInHierarchy_) world_->lifecycle_.Create(*world_, raw);
}

Component* SceneObject::GetComponentByName(std::string_view typeName) const {
    const Catalogue::Entry* e = Catalogue::Find(typeName);
    if (e == nullptr) return nullptr;
    for (const auto& c : components_) {
        const Component& ref = *c;
        if (!c->destroyPending_ && std::type_index(typeid(ref)) == e->type) return c.get();
    }
    return nullptr;
}

Component* SceneObject::AddComponentByName(std::string_view typeName) {
    const Catalogue::Entry* e = Catalogue::Find(typeName);
    if (e == nullptr) return nullptr;
    auto c = e->make();
    Component* raw = c.get();
    Attach(std::move(c), e->name.c_str(), true);
    return raw;
}

Component* SceneObject::GetOrAddByName(std::string_view typeName, bool (*accepts)(Component*)) {
    if (Component* have = GetComponentByName(typeName)) return accepts(have) ? have : nullptr;
    const Catalogue::Entry* e = Catalogue::Find(typeName);
    if (e == nullptr) return nullptr;
    auto c = e->make();
    if (!accepts(c.get())) return nullptr;  // discarded before any hook ran
    Component* raw = c.get();
    Attach(std::move(c), e->name.c_str(), true);
    return raw;
}

void SceneObject::MarkDestroyPending() {
    destroyPending_ = true;
    RefreshLive();
    for (SceneObject* c : children_) c->MarkDestroyPending();
}

void SceneObject::RefreshDestroyPending() {
    const bool pending = destroyRequested_ || (parent_ != nullptr && parent_->destroyPending_);
    if (pending == destroyPending_) return;  // the subtree already agrees
    destroyPending_ = pending;
    RefreshLive();
    for (SceneObject* c : children_) c->RefreshDestroyPending();
}

}  // namespace host
