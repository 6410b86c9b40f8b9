// The game's panels by name: registers the classes of src/ui/panel with the
// UI manager's registry (ui/panel_registry.h). It lives in the game layer so
// the UI manager stands below the gameplay and the panels above it.
// Rule for callers: call it before the first panel opens (the game's
// component catalogue does); calling it again changes nothing.
#pragma once

namespace game {

void RegisterGamePanels();

}  // namespace game
