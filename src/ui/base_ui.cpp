// Placing, showing and closing a panel.
#include "ui/base_ui.h"

#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/core/world.h"

namespace My::UI {

void BaseUI::InitPanel(const PanelArg&) {}

void BaseUI::OpenPanel(const PanelArg&, UILayer layer) {
    const std::string name = LayerName(layer);
    host::SceneObject* node = GetWorld().Find(name);
    if (node == nullptr) {
        throw host::GameError("panel \"" + Object().Name() + "\" not opened: no active layer node \"" + name + "\"");
    }
    parentLayer = layer;
    Object().SetParent(node, false);
    Object().SetActive(true);
}

bool BaseUI::ClosePanel(bool destroy) {
    // A live component always has its object; UIMgr answers false for a
    // panel whose object (and so this component) is gone.
    if (destroy) {
        GetWorld().Destroy(&Object());
    } else {
        Object().SetActive(false);
    }
    return true;
}

}  // namespace My::UI
