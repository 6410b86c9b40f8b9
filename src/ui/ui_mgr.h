// Opens and closes the game's panels by name on the layers of the UI root.
// Rule for callers: UIMgr::Instance().OpenUI("GamePanel", kNoArg,
// UILayer::Layer3) creates the panel from the template "UI/GamePanel" on its
// first open (its creation hook runs inside the call) and re-shows the same
// panel later; CloseUI(name, true) destroys it, so the next open makes a new
// one. Failures raise host::GameError and record nothing; closing a name that
// is not open only logs "NotContains". Main thread only.
//
//   UIMgr::Instance().InitUI();  // once, by GameRoot: the root "Canvas"
//   UIMgr::Instance().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
//   UIMgr::Instance().CloseUI("MainPagePanel", true);
//
// Screen changes fade (host/ui/ui_transition.h): a closed panel's picture
// fades out while the panel is gone at once; an opened panel fades in, but
// for the very first one opened. What the game does and what input reaches
// are the hard cut's from the call on; only the picture takes its time.
//
// NOTE: panels are kept as weak references. A panel whose object was
// destroyed other than through CloseUI stays recorded, and CloseUI leaves it
// so; the next OpenUI of its name treats it as absent and makes a new panel.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "framework/singleton.h"
#include "host/core/handle.h"
#include "host/core/scene.h"
#include "ui/base_ui.h"
#include "ui/ui_layer.h"

namespace My::UI {

class UIMgr : public fw::BaseSingleton<UIMgr> {
public:
    // The UI root: an instance of "UI/Canvas" named "Canvas", made in the
    // current world on first request and again when it was destroyed.
    host::SceneObject* UIRoot();
    // Makes sure the UI root exists and marks it to survive scene loads.
    void InitUI();

    // See the file comment. On a first open: the template "UI/" + panelName
    // is instantiated and named panelName exactly; the panel class of that
    // name (PanelRegistry) is taken from it or added to it; InitPanel(o) and
    // OpenPanel(o, layer) run; then the panel is recorded. A name without a
    // panel class, a missing template or a missing layer node raises
    // GameError, records nothing and leaves no new object behind. On a
    // recorded name only OpenPanel(o, layer) runs.
    void OpenUI(const std::string& panelName, const PanelArg& o, UILayer layer);
    // Hides (destroy false; the record stays) or destroys and forgets the panel.
    void CloseUI(const std::string& panelName, bool destroy);
    // No effect.
    void CloseAllUI() {}
    void AddUI() {}

    // --- inspection -----------------------------------------------------------
    // The recorded panel of that name; null when none is recorded or its
    // object is gone.
    BaseUI* GetPanel(std::string_view panelName) const;
    bool IsRecorded(std::string_view panelName) const;
    std::size_t RecordCount() const { return uiDic.size(); }

private:
    void FadeIn(BaseUI& panel);
    std::map<std::string, host::Ref<BaseUI>, std::less<>> uiDic;
    bool opened_ = false;  // a panel has been opened: later opens are screen changes
    host::ObjectRef uiRoot;
};

}  // namespace My::UI
