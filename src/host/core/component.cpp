// Component basics: enabling, routines and the type name.
#include "host/core/component.h"

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "host/core/catalogue.h"
#include "host/core/scene.h"
#include "host/core/world.h"

// Under AddressSanitizer components come from the global heap instead, so a
// use of a destroyed component is reported rather than reading a pool slot.
#if defined(__SANITIZE_ADDRESS__)
#define JB_COMPONENT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JB_COMPONENT_POOL 0
#endif
#endif
#ifndef JB_COMPONENT_POOL
#define JB_COMPONENT_POOL 1
#endif

namespace host {

namespace {
// Free lists per 16-byte size class up to 512 bytes, refilled a chunk at a
// time; memory is kept for reuse, never returned.
constexpr std::size_t kGrain = 16, kMaxPooled = 512, kPerChunk = 64;
struct FreeNode {
    FreeNode* next;
};
struct Pools {
    FreeNode* heads[kMaxPooled / kGrain + 1] = {};
    std::vector<void*> chunks;
    ~Pools() {
        for (void* c : chunks) ::operator delete(c);
    }
};
Pools& ComponentPools() {
    static Pools p;
    return p;
}
}  // namespace

void* Component::operator new(std::size_t size) {
    if (!JB_COMPONENT_POOL || size > kMaxPooled) return ::operator new(size);
    const std::size_t cls = (size + kGrain - 1) / kGrain;
    Pools& p = ComponentPools();
    if (p.heads[cls] == nullptr) {
        const std::size_t slot = cls * kGrain;
        char* chunk = static_cast<char*>(::operator new(slot* kPerChunk));
        p.chunks.push_back(chunk);
        for (std::size_t i = kPerChunk; i-- > 0;) {
            auto* n = reinterpret_cast<FreeNode*>(chunk + i * slot);
            n->next = p.heads[cls];
            p.heads[cls] = n;
        }
    }
    FreeNode* n = p.heads[cls];
    p.heads[cls] = n->next;
    return n;
}

void Component::operator delete(void* ptr, std::size_t size) noexcept {
    if (ptr == nullptr) return;
    if (!JB_COMPONENT_POOL || size > kMaxPooled) {
        ::operator delete(ptr);
        return;
    }
    const std::size_t cls = (size + kGrain - 1) / kGrain;
    auto* n = static_cast<FreeNode*>(ptr);
    n->next = ComponentPools().heads[cls];
    ComponentPools().heads[cls] = n;
}

Component::Component() : id_(SlotTable::Add(this)) {}

Component::~Component() { SlotTable::Remove(id_); }

World& Component::GetWorld() const { return object_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    RefreshTickBlock();
    if (object_ == nullptr || !created_ || destroyPending_ || !object_->ActiveInHierarchy()) return;
    if (enabled) {
        GetWorld().lifecycle_.Enable(GetWorld(), this);
    } else {
        GetWorld().lifecycle_.Disable(GetWorld(), this);
    }
}

void Component::SetTickBlocked(bool blocked) {
    tickBlocked_ = blocked;
    if (object_ == nullptr) return;  // not attached yet: joins when it starts
    if (blocked) {
        GetWorld().Ticks().Remove(this);
    } else {
        GetWorld().Ticks().Add(this);
    }
}

bool Component::IsActiveAndEnabled() const { return enabled_ && object_ != nullptr && object_->ActiveInHierarchy(); }

std::string Component::TypeName() const {
    if (cold_ && cold_->catalogueName != nullptr) return cold_->catalogueName;
    // Added in code rather than by a template: the catalogue still knows the
    // name of a registered type. Others give the C++ implementation's type
    // name as it is (the program carries no demangler).
    if (const Catalogue::Entry* e = Catalogue::FindType(std::type_index(typeid(*this)))) return e->name;
    return typeid(*this).name();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetWorld().Sched().StartRoutine(this, {}, std::move(routine));
}
RoutineHandle Component::StartRoutine(std::string_view name, Routine routine) {
    return GetWorld().Sched().StartRoutine(this, name, std::move(routine));
}
void Component::StopRoutine(std::string_view name) { GetWorld().Sched().StopRoutine(this, name); }
void Component::StopRoutine(RoutineHandle handle) { GetWorld().Sched().StopRoutine(handle); }
void Component::StopAllRoutines() { GetWorld().Sched().StopAllRoutines(this); }
bool Component::IsRoutineRunning(std::string_view name) const {
    return GetWorld().Sched().IsRoutineRunning(this, name);
}
bool Component::IsRoutineRunning(RoutineHandle handle) const { return GetWorld().Sched().IsRoutineRunning(handle); }

}  // namespace host
