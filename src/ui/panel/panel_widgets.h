// How a panel finds its widgets (buttons, texts, images): the component its
// template names in the panel's settings ({"$component": "Card/BackBtn",
// "type": "Button"}), else the first such component on the descendant named
// like the field ("BackBtn"), so a panel added to a template without
// settings still finds them. Rule for callers: read settings in Configure
// with ReadWidget, then call FindWidget in the creation hook; a widget found
// neither way raises host::GameError naming the panel and the field.
#pragma once

#include <string>
#include <string_view>

#include "host/core/error.h"
#include "host/core/handle.h"
#include "host/core/log.h"
#include "host/core/scene.h"
#include "host/io/prefs.h"
#include "host/io/template.h"

namespace My::UI::Panel {

// Stores that the player has learnt a hint (`key` set to 1 in the settings
// store). A write that fails (a full disk) is one warning line: the hint is
// then shown again at the next start, and play goes on.
inline void RememberHintLearnt(const char* key) {
    try {
        host::prefs::SetInt(key, 1);
    } catch (const host::GameError& e) {
        host::log::Warning(std::string("The hint \"") + key + "\" is not remembered: " + e.what());
    }
}

template <class T>
void ReadWidget(host::Settings& s, std::string_view field, host::Ref<T>& widget) {
    if (s.Has(field)) widget = s.ComponentOf<T>(field);
}

// The first descendant of `root` named `name`, depth first; null when none.
inline host::SceneObject* FindDescendant(const host::SceneObject& root, std::string_view name) {
    for (host::SceneObject* c : root.Children()) {
        if (c->Name() == name) return c;
        if (host::SceneObject* deeper = FindDescendant(*c, name)) return deeper;
    }
    return nullptr;
}

template <class T>
T& FindWidget(const host::SceneObject& panel, std::string_view field, host::Ref<T>& widget) {
    if (!widget) {
        if (host::SceneObject* named = FindDescendant(panel, field)) widget = named->GetComponent<T>();
    }
    if (!widget) {
        throw host::GameError("panel \"" + panel.Name() + "\" has no widget \"" + std::string(field) + "\"");
    }
    return *widget;
}

}  // namespace My::UI::Panel
