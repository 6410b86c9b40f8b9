// The loss popup: freezes the level run when created (GamePause, inside the
// cup's OpenUI) and leaves to the main page on Layer2, writing nothing; its
// continue button also requests an interstitial. In the application
// versions "1.0.0" and "1.0.1" its direct child "BgImage" (the card with
// the buttons) sits 500 units higher than the template puts it.
// Rule for callers: open it as "PopUnFullPanel" once per level run.
//
// Template settings (all optional; a missing one is the descendant of that
// name): "ContinueBtn", "CloseBtn" (Button).
#pragma once

#include "host/core/handle.h"
#include "host/ui/button.h"
#include "ui/base_ui.h"

namespace My::UI::Panel {

class PopUnFullPanel : public BaseUI {
public:
    // How far "BgImage" moves up in the versions that need it.
    static constexpr float kRaisedBy = 500;

    // Close the banner (continue: then request an interstitial), close the
    // popup, open the main page on Layer2, broadcast GameExit. The first of
    // them is the only one that acts.
    void OnContinueBtnClick() { Leave(true); }
    void OnCloseBtnClick() { Leave(false); }

protected:
    void Configure(host::Settings& s) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    void RaiseForOldVersions();
    void Leave(bool interstitial);

    host::Ref<host::Button> ContinueBtn;
    host::Ref<host::Button> CloseBtn;
    host::ClickListeners::Id continueListener_ = 0;
    host::ClickListeners::Id closeListener_ = 0;
    bool left_ = false;
};

}  // namespace My::UI::Panel
