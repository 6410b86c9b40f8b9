// Which component class belongs to a panel name: the class registered here
// under that name, always one derived from BaseUI. Rule for callers: register
// a panel class with PanelRegistry::Register<T>("MainPagePanel") before its
// first open; the class then also is the catalogue type of that name, so a
// panel template may carry it, and UIMgr adds it where the template does not.
// Registering a name again replaces its class. The game's own panels are
// registered by the game layer (game/game_panels.h). Main thread only.
#pragma once

#include <string_view>
#include <type_traits>
#include <typeindex>

#include "host/core/catalogue.h"
#include "ui/base_ui.h"

namespace My::UI {

class PanelRegistry {
public:
    template <class T>
    static void Register(std::string_view panelName) {
        static_assert(std::is_base_of_v<BaseUI, T>, "panel classes derive from My::UI::BaseUI");
        host::Catalogue::Register<T>(panelName);
        Remember(panelName, typeid(T));
    }

    // True when `panelName` has a panel class: registered here, and its
    // catalogue entry still is that class (not replaced by another type).
    static bool Has(std::string_view panelName);

private:
    static void Remember(std::string_view panelName, std::type_index type);
};

}  // namespace My::UI
