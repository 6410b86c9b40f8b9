// The player's feedback settings, kept in the settings store beside the
// sound switch: "ReducedMotion" (0/1, default 0: fewer and slower particles,
// a fifth of the shake) and "Haptics" (0/1, default 1: buzzes on crush,
// obstacle and win). Read once, then answered from memory (a crush asks every
// time, and a warm frame must not allocate); the setters write the store
// (GameError when the write fails, like prefs::SetInt).
// Apply(world) makes the world's particles, shake and panel fades
// (host/ui/ui_transition.h: instant) follow ReducedMotion();
// a front end that knows the system's wish (the page's
// prefers-reduced-motion) sets the world's effects itself after it.
#pragma once

namespace host {

class World;

namespace fx_settings {

inline constexpr const char* kReducedMotionKey = "ReducedMotion";
inline constexpr const char* kHapticsKey = "Haptics";

bool ReducedMotion();
void SetReducedMotion(bool reduced);
bool Haptics();
void SetHaptics(bool on);
// The world's particles, shake and panel fades in reduced motion as the setting says.
void Apply(World& world);
// The world's particles, shake and panel fades in reduced motion (or not), whatever the setting.
void SetWorldReducedMotion(World& world, bool reduced);
// Forgets what was read (tests, a new data directory).
void Reload();

}  // namespace fx_settings
}  // namespace host
