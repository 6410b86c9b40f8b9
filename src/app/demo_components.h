// Two small component types for the runtime's demo scene (used until the game
// scene exists): a spinner that turns its object every tick, and an emitter
// that spawns short-lived sparks from a routine and destroys them later.
#pragma once

namespace app {
void RegisterDemoComponents();
}
