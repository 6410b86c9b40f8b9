// Panel names to their classes.
#include "ui/panel_registry.h"

#include <string>
#include <utility>
#include <vector>

#include "ui/panel/game_panel.h"
#include "ui/panel/hud_coach.h"
#include "ui/panel/main_page_panel.h"
#include "ui/panel/obj_group_grid_panel.h"
#include "ui/panel/pop_full_panel.h"
#include "ui/panel/pop_un_full_panel.h"

namespace My::UI {

namespace {
// Keeps the list that ties each panel name to its class, and answers whether a name still stands
// for the class it was registered with. The list is a local static, so it exists from the first
// call on, whichever function asks for it first.
std::vector<std::pair<std::string, std::type_index>>& Panels() {
    static std::vector<std::pair<std::string, std::type_index>> panels;
    return panels;
}
}  // namespace

// A name appears once in the list: registering it again replaces the type instead of adding a
// second entry.
void PanelRegistry::Remember(std::string_view panelName, std::type_index type) {
    for (auto& p : Panels()) {
        if (p.first == panelName) {
            p.second = type;
            return;
        }
    }
    Panels().emplace_back(std::string(panelName), type);
}

// True only when the catalogue and this list both know the name and agree on its type; a name the
// catalogue holds with another type gives false.
bool PanelRegistry::Has(std::string_view panelName) {
    const host::Catalogue::Entry* entry = host::Catalogue::Find(panelName);
    if (entry == nullptr) return false;
    for (const auto& p : Panels()) {
        // The first match decides, since Remember keeps names unique.
        if (p.first == panelName) return p.second == entry->type;
    }
    return false;
}

void RegisterGamePanels() {
    // The panels of src/ui/panel register here, one line each.
    PanelRegistry::Register<Panel::GamePanel>("GamePanel");
    PanelRegistry::Register<Panel::PopFullPanel>("PopFullPanel");
    PanelRegistry::Register<Panel::PopUnFullPanel>("PopUnFullPanel");
    PanelRegistry::Register<Panel::MainPagePanel>("MainPagePanel");
    // Made by the main page from its template, not through UIMgr.
    PanelRegistry::Register<Panel::ObjGroupGridPanel>("ObjGroupGridPanel");
    // A component of the HUD's template, not a panel of its own.
    host::Catalogue::Register<Panel::HudCoach>("HudCoach");
}

}  // namespace My::UI
