// The feedback settings; see fx_settings.h.
#include "host/fx/fx_settings.h"

#include "host/fx/particles.h"
#include "host/fx/shake.h"
#include "host/io/prefs.h"
#include "host/ui/canvas.h"

namespace host::fx_settings {

namespace {
// Answers the two feedback settings from memory and passes reduced motion on to a world's effects.
// The first Get of a setting reads the store and later ones use the cached slot; Put writes both.
enum class Read { Unread, On, Off };
struct Cache {
    Read reduced = Read::Unread, haptics = Read::Unread;
};
Cache& C() {
    static Cache c;
    return c;
}
bool Get(Read& slot, const char* key, int fallback) {
    // Any stored number but 0 counts as on. Unread is a third state so that a stored "off" is not
    // read again.
    if (slot == Read::Unread) slot = prefs::GetInt(key, fallback) != 0 ? Read::On : Read::Off;
    return slot == Read::On;
}
void Put(Read& slot, const char* key, bool on) {
    // The store comes first: if SetInt throws, the slot still holds the old answer.
    prefs::SetInt(key, on ? 1 : 0);
    slot = on ? Read::On : Read::Off;
}
}  // namespace

bool ReducedMotion() { return Get(C().reduced, kReducedMotionKey, 0); }
void SetReducedMotion(bool reduced) { Put(C().reduced, kReducedMotionKey, reduced); }
bool Haptics() { return Get(C().haptics, kHapticsKey, 1); }
void SetHaptics(bool on) { Put(C().haptics, kHapticsKey, on); }

void SetWorldReducedMotion(World& world, bool reduced) {
    ParticleSystem::Of(world).SetReducedMotion(reduced);
    CameraShake::Of(world).SetReducedMotion(reduced);
    // Panels change screens at once instead of fading.
    UiSystem::Of(world).Transitions().SetReducedMotion(reduced);
}

void Apply(World& world) { SetWorldReducedMotion(world, ReducedMotion()); }

// Both slots become Unread, so the next getter goes back to the store; a world already set up is
// not touched.
void Reload() { C() = Cache{}; }

}  // namespace host::fx_settings
