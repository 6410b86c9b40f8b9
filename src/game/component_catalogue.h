// The catalogue of the game's component types: the names templates and the
// start scene may use. Call RegisterGameComponents() once at start, before the
// first template is instantiated (front ends and tests do).
#pragma once

namespace game {
void RegisterGameComponents();
}
