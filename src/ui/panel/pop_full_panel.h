// The win popup: freezes the level run when created (GamePause, inside the
// cup's OpenUI), shows the winnings on its first frame, and leaves to the
// main page on Layer3, advancing the saved and the shown level; the collect
// button also pays the winnings W = fixedBonus + remainNum * upgradeEarning
// (32-bit, wrapping). Rule for callers: open it as "PopFullPanel" while the
// pieces are still on "ConveyorEnity": the remaining pieces are counted on
// the popup's first frame and the numbers stay fixed after that.
//
// Template settings (all optional; a missing one is the descendant of that
// name): "BackBtn", "CollectBtn" (Button), "JucEarTex", "BonEarTex",
// "GoldTex" (Text).
#pragma once

#include <cstdint>
#include <optional>

#include "host/core/handle.h"
#include "host/ui/button.h"
#include "host/ui/ui_text.h"
#include "ui/base_ui.h"

namespace My::UI::Panel {

class PopFullPanel : public BaseUI {
public:
    // Copied on the first frame.
    std::int32_t fixedBonus = 0;
    std::int32_t remainNum = 0;
    std::int32_t upgradeEarning = 0;

    // fixedBonus + remainNum * upgradeEarning, wrapping at 32 bits.
    std::int32_t Winnings() const;

    // Both close the banner, write the progress, refresh the data center,
    // close the popup, open the main page on Layer3 and broadcast GameExit;
    // only collect pays the winnings. The first of them to finish is the
    // only one that acts, and progress is written once even when a later
    // step failed and the player presses again.
    void OnCollectBtnClick() { Leave(true); }
    void OnBackBtnClick() { Leave(false); }

protected:
    void Configure(host::Settings& s) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void SetEarningShow();
    void SetGoldShowTex();
    void Leave(bool collect);
    // The progress of a won level as one batched update: the winnings (when
    // given), the level, and the shown level + 1. The save is replaced once,
    // so a crash never pays without advancing, and the shown level follows
    // the saved level (the data center settles it at the next start).
    void CollectProgress(std::optional<std::int32_t> winnings);

    host::Ref<host::Button> BackBtn;
    host::Ref<host::Button> CollectBtn;
    host::Ref<host::Text> JucEarTex;
    host::Ref<host::Text> BonEarTex;
    host::Ref<host::Text> GoldTex;
    host::ClickListeners::Id backListener_ = 0;
    host::ClickListeners::Id collectListener_ = 0;
    bool written_ = false;  // progress saved (never twice)
    bool left_ = false;     // a button has done its work
};

}  // namespace My::UI::Panel
