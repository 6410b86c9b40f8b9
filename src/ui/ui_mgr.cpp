// The panel manager.
#include "ui/ui_mgr.h"

#include "framework/res_mgr.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/ui/canvas.h"
#include "ui/panel_registry.h"

namespace My::UI {

host::SceneObject* UIMgr::UIRoot() {
    if (!uiRoot) {
        host::SceneObject* root = fw::ResMgr::Instance().InstanceSceneObject("UI/Canvas");
        root->SetName("Canvas");
        uiRoot = host::ObjectRef(root);
    }
    return uiRoot.get();
}

void UIMgr::InitUI() { UIRoot()->SetKeepOnLoad(true); }

void UIMgr::OpenUI(const std::string& panelName, const PanelArg& o, UILayer layer) {
    if (auto it = uiDic.find(panelName); it != uiDic.end()) {
        if (BaseUI* panel = it->second.get()) {
            panel->OpenPanel(o, layer);
            FadeIn(*panel);
            return;
        }
        uiDic.erase(it);  // destroyed behind the manager's back: make a new one
    }
    // Checked before anything is made, so a misconfigured name runs no
    // template hooks.
    if (!PanelRegistry::Has(panelName)) {
        throw host::GameError("UIMgr: no panel class for \"" + panelName + "\" (a BaseUI type registered by name)");
    }
    host::SceneObject* object = fw::ResMgr::Instance().InstanceSceneObject("UI/" + panelName);
    object->SetName(panelName);
    const host::ObjectRef made(object);
    host::Ref<BaseUI> panel;
    try {
        BaseUI* found = object->GetOrAddComponent<BaseUI>(panelName);
        if (found == nullptr) throw host::GameError("UIMgr: \"" + panelName + "\" has no panel component");
        panel = host::Ref<BaseUI>(found);
        panel->InitPanel(o);
        panel->OpenPanel(o, layer);
    } catch (...) {
        // Nothing is recorded, so nothing may stay behind either: a stray
        // panel would keep its listeners and a retry would make a second one.
        if (host::SceneObject* stray = made.get()) stray->GetWorld().Destroy(stray);
        throw;
    }
    uiDic[panelName] = panel;
    FadeIn(*panel);
}

void UIMgr::FadeIn(BaseUI& panel) {
    // The first panel of the game has no screen to come from: it shows at once.
    const bool change = opened_;
    opened_ = true;
    if (change) host::UiSystem::Of(panel.GetWorld()).Transitions().FadeIn(panel.Object());
}

void UIMgr::CloseUI(const std::string& panelName, bool destroy) {
    auto it = uiDic.find(panelName);
    if (it == uiDic.end()) {
        host::log::Info("NotContains");
        return;
    }
    BaseUI* panel = it->second.get();
    // What the panel showed fades out while the panel itself goes at once.
    if (panel != nullptr) host::UiSystem::Of(panel->GetWorld()).Transitions().FadeOut(panel->Object());
    const bool closed = panel != nullptr && panel->ClosePanel(destroy);
    // ClosePanel may have run hooks that changed the records: look again.
    if (destroy && closed) {
        it = uiDic.find(panelName);
        if (it != uiDic.end() && it->second.get() == panel) uiDic.erase(it);
    }
}

BaseUI* UIMgr::GetPanel(std::string_view panelName) const {
    auto it = uiDic.find(panelName);
    return it != uiDic.end() ? it->second.get() : nullptr;
}

bool UIMgr::IsRecorded(std::string_view panelName) const { return uiDic.find(panelName) != uiDic.end(); }

}  // namespace My::UI
