// The game's panels, one line each.
#include "game/game_panels.h"

#include "host/core/catalogue.h"
#include "ui/panel/game_panel.h"
#include "ui/panel/hud_coach.h"
#include "ui/panel/main_page_panel.h"
#include "ui/panel/obj_group_grid_panel.h"
#include "ui/panel/pop_full_panel.h"
#include "ui/panel/pop_un_full_panel.h"
#include "ui/panel_registry.h"

namespace game {

void RegisterGamePanels() {
    using My::UI::PanelRegistry;
    PanelRegistry::Register<My::UI::Panel::GamePanel>("GamePanel");
    PanelRegistry::Register<My::UI::Panel::PopFullPanel>("PopFullPanel");
    PanelRegistry::Register<My::UI::Panel::PopUnFullPanel>("PopUnFullPanel");
    PanelRegistry::Register<My::UI::Panel::MainPagePanel>("MainPagePanel");
    // Made by the main page from its template, not through UIMgr.
    PanelRegistry::Register<My::UI::Panel::ObjGroupGridPanel>("ObjGroupGridPanel");
    // A component of the HUD's template, not a panel of its own.
    host::Catalogue::Register<My::UI::Panel::HudCoach>("HudCoach");
}

}  // namespace game
