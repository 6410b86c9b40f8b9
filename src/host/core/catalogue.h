// The catalogue of component types that templates may name. The game
// registers its types once at start (src/game); the runtime registers its own.
// Registering a name again replaces its factory.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "host/core/component.h"

namespace host {

class Catalogue {
public:
    using Factory = std::unique_ptr<Component> (*)();
    struct Entry {
        std::string name;
        Factory make;
        std::type_index type;
    };

    template <class T>
    static void Register(std::string_view name) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from host::Component");
        Add(
            name, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); }, typeid(T));
    }
    static const Entry* Find(std::string_view name);
    // The entry of an exact C++ type, if registered.
    static const Entry* FindType(std::type_index type);

private:
    static void Add(std::string_view name, Factory make, std::type_index type);
};

// Registers the runtime's own component types (Animator, BoxCollider, Camera,
// renderers, UI widgets, sound players); called by the world on construction, harmless to call again.
void RegisterHostComponents();

}  // namespace host
