// The loss popup; see pop_un_full_panel.h.
#include "ui/panel/pop_un_full_panel.h"

#include "framework/event_center.h"
#include "host/core/log.h"
#include "host/core/scene.h"
#include "host/io/app.h"
#include "host/io/template.h"
#include "platform/game_entry.h"
#include "platform/platform_component.h"
#include "ui/panel/panel_widgets.h"
#include "ui/ui_mgr.h"

namespace My::UI::Panel {

void PopUnFullPanel::Configure(host::Settings& s) {
    ReadWidget(s, "ContinueBtn", ContinueBtn);
    ReadWidget(s, "CloseBtn", CloseBtn);
}

void PopUnFullPanel::OnCreate() {
    // Needs only the panel's children, so it can run before the buttons are looked up.
    RaiseForOldVersions();
    continueListener_ = FindWidget(Object(), "ContinueBtn", ContinueBtn).onClick.Add([this] { OnContinueBtnClick(); });
    closeListener_ = FindWidget(Object(), "CloseBtn", CloseBtn).onClick.Add([this] { OnCloseBtnClick(); });
    // Sent last: a missing button raises above, before the level run is paused.
    fw::EventCenter::Broadcast(fw::EventCode::GamePause);
}

void PopUnFullPanel::OnDestroy() {
    // The button may already be gone when the popup is destroyed, hence the null check before its
    // listener is removed.
    if (host::Button* b = ContinueBtn.get()) b->onClick.Remove(continueListener_);
    if (host::Button* b = CloseBtn.get()) b->onClick.Remove(closeListener_);
}

void PopUnFullPanel::RaiseForOldVersions() {
    const std::string& version = host::app::Version();
    // An exact text match, not a range: "1.0.2" keeps the template's placement.
    if (version != "1.0.0" && version != "1.0.1") return;
    host::SceneObject* bg = nullptr;
    // Looks at direct children only and takes the first match, so a deeper "BgImage" is not moved.
    for (host::SceneObject* child : Object().Children()) {
        if (child->Name() == "BgImage") {
            bg = child;
            break;
        }
    }
    if (bg == nullptr) {
        // Only the placement is lost; the popup still pauses and its buttons work.
        host::log::Error("PopUnFullPanel: no child \"BgImage\" to raise", &Object());
        return;
    }
    host::Vec3 p = bg->LocalPosition();
    // Added to the template's own height, so y 100 becomes 600; it is called from OnCreate only,
    // so the offset does not build up.
    p.y += kRaisedBy;
    bg->SetLocalPosition(p);
}

void PopUnFullPanel::Leave(bool interstitial) {
    if (left_) return;  // a second click before the popup is gone (same frame)
    platform::PlatformComponent& ads = platform::GameEntry::Platform();
    ads.CloseAd(platform::AdsType::AT_Banner_Bottom);
    if (interstitial) ads.ShowInterstitial();
    UIMgr::Instance().CloseUI("PopUnFullPanel", true);
    UIMgr::Instance().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
    // Set only after the main page was opened, so a press can try again if an earlier step raised,
    // and before the broadcast, so a listener of GameExit cannot start a second leave.
    left_ = true;
    fw::EventCenter::Broadcast(fw::EventCode::GameExit);
}

}  // namespace My::UI::Panel
