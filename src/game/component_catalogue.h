// The catalogue of the game's component types: the names templates and the
// start scene may use. Call RegisterGameComponents() once at start, before the
// first template is instantiated (front ends and tests do). It also registers
// the game's made sounds (made_sounds.h).
#pragma once

namespace game {
void RegisterGameComponents();
}
