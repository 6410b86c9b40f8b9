// Component basics: enabling, routines and the type name.
#include "host/component.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
// Handles a component's enabled flag, printable type name and routines, and takes its id out of
// the slot table on destruction. Changes of the flag and routine calls go to the world reached
// through the owning object; GetWorld does not check that pointer, so routines need a component
// that has an object.
#define JB_HAVE_CXXABI 1
#endif

#include "host/scene.h"
#include "host/world.h"

namespace host {

Component::~Component() { SlotTable::Remove(id_); }

World& Component::GetWorld() const { return object_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the world is told, so a nested call with the same value returns at once.
    enabled_ = enabled;
    // In these states only the flag changes; no enable or disable is run.
    if (object_ == nullptr || !created_ || destroyPending_ || !object_->ActiveInHierarchy()) return;
    if (enabled) {
        GetWorld().RunEnable(this);
    } else {
        GetWorld().RunDisable(this);
    }
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && object_ != nullptr && object_->ActiveInHierarchy();
}

std::string Component::TypeName() const {
    if (catalogueName_ != nullptr) return catalogueName_;
    const char* mangled = typeid(*this).name();
#ifdef JB_HAVE_CXXABI
    int status = 0;
    // The demangler returns a malloc'ed buffer, so it must go back through free, not delete.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    if (status == 0 && d) return d.get();
#endif
    return mangled;
}

RoutineHandle Component::StartRoutine(Routine routine) { return GetWorld().StartRoutine(this, {}, std::move(routine)); }
RoutineHandle Component::StartRoutine(std::string_view name, Routine routine) {
    return GetWorld().StartRoutine(this, name, std::move(routine));
}
void Component::StopRoutine(std::string_view name) { GetWorld().StopRoutine(this, name); }
void Component::StopRoutine(RoutineHandle handle) { GetWorld().StopRoutine(handle); }
void Component::StopAllRoutines() { GetWorld().StopAllRoutines(this); }
bool Component::IsRoutineRunning(std::string_view name) const { return GetWorld().IsRoutineRunning(this, name); }
bool Component::IsRoutineRunning(RoutineHandle handle) const { return GetWorld().IsRoutineRunning(handle); }

}  // namespace host
