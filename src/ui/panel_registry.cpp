// Panel names to their classes.
#include "ui/panel_registry.h"

#include <string>
#include <utility>
#include <vector>

namespace My::UI {

namespace {
std::vector<std::pair<std::string, std::type_index>>& Panels() {
    static std::vector<std::pair<std::string, std::type_index>> panels;
    return panels;
}
}  // namespace

void PanelRegistry::Remember(std::string_view panelName, std::type_index type) {
    for (auto& p : Panels()) {
        if (p.first == panelName) {
            p.second = type;
            return;
        }
    }
    Panels().emplace_back(std::string(panelName), type);
}

bool PanelRegistry::Has(std::string_view panelName) {
    const host::Catalogue::Entry* entry = host::Catalogue::Find(panelName);
    if (entry == nullptr) return false;
    for (const auto& p : Panels()) {
        if (p.first == panelName) return p.second == entry->type;
    }
    return false;
}

}  // namespace My::UI
