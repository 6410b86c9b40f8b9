// The main page: the player's gold and shown level, one upgrade card
// (ObjGroupGridPanel, "UI/ObjGroupGridPanel") per object group from the
// current one onward in the scrolling list, the start button, a settings
// sub-panel with the sound switch, and a rewarded video paying 500 gold.
// Rule for callers: open and close it through UIMgr as "MainPagePanel"; it
// redraws itself on every RefreshAllData broadcast.
//
// Template settings ("MainPagePanel"), each {"$object": path} or
// {"$component": path, "type": ...}: "StartGameBtn", "SetBtn", "SetCloseBtn",
// "AdBtn" (buttons), "GoldTex" (text), "ActSVContent" (the list's content
// node), "SetPanel" (the sub-panel), all required; "LevelTex", "SoundBtn",
// "SoundTex" optional; "Notice" (an object, kept inactive) and "NoticeTex"
// (text) optional: after a won level moved the player to a new object group
// (DataCenter::TakeGroupMove), the page shows there "New fruit group
// unlocked: " with what the new group pays per piece and what the old one
// paid, on its first frame, until it closes. While progress cannot be
// saved (DataCenter::WriteFault) the same notice says so instead, in red,
// with what to do and the gold earned that only memory holds; it goes at
// the refresh after a write succeeds.
//
// After a won level's payment the gold counter counts up from the amount
// before it to the new one (CountGoldFrom, kCountUpSeconds) while the real
// gold is already the new one; any later change of the real gold (a
// refresh, the video's reward) moves where the count ends, not the count.
//
// NOTE: the video's outcome arrives later, possibly after this page was
// closed (a start pressed while the video plays). Its callback therefore
// belongs to no panel: it pays through the data center and shows the gold on
// whichever main page is open by then (OnVideoResult).
#pragma once

#include <cstdint>
#include <string>

#include "host/audio/audio.h"
#include "host/core/handle.h"
#include "host/core/scene.h"
#include "host/ui/button.h"
#include "host/ui/ui_text.h"
#include "platform/platform_types.h"
#include "ui/base_ui.h"

namespace My::UI::Panel {

class MainPagePanel : public BaseUI {
public:
    static constexpr std::int32_t kVideoReward = 500;
    static constexpr const char* kCardTemplate = "UI/ObjGroupGridPanel";
    static constexpr const char* kMoreSettingsTemplate = "UI/MoreSettings";
    static constexpr float kSettingsBoxHeight = 960;  // the settings box with the extra switches
    static constexpr float kSoundSwitchY = 230;       // the sound switch above them
    // The settings-store key of the sound switch: 1 on (the default), 0 off.
    static constexpr const char* kSoundKey = host::Audio::kSoundOnKey;
    static constexpr const char* kGroupUnlockedText = "New fruit group unlocked: ";
    static constexpr float kCountUpSeconds = 0.9f;
    // The notice while progress cannot be saved: what happened and what to
    // do, then on a line of its own the gold earned that only memory holds
    // ("\n" + amount + kUnsavedGoldText). Each line fits the notice's width.
    static constexpr const char* kCannotSaveText = "Progress cannot be saved: free some space.";
    static constexpr const char* kUnsavedGoldText = " gold earned is not saved yet.";

    host::Ref<host::Button> AdBtn;

    // Requests the rewarded video (the AdBtn's click listener).
    void OnWatchAd();
    // The video's completion: on CALL_SUCCESS the saved and the in-memory
    // gold grow by 500 and the open main page, if any, shows the new amount;
    // any other status does nothing.
    static void OnVideoResult(const int& data, const platform::CallBackStatus& status);
    // Listener of RefreshAllData: gold, shown level and the card list again.
    void RefreshObjGroupGridUI();
    // The gold counter shows `from` now and counts up to the real gold over
    // kCountUpSeconds of game time (at once when `from` is not below it).
    // No allocation per frame: every text the count shows is short.
    void CountGoldFrom(std::int64_t from);
    // A count-up is under way.
    bool CountingGold() const { return counting_; }
    // Where a payment lands: a rising "+amount" beside the counter, in the
    // top bar clear of its title picture and buttons, and gold flecks from
    // the coin (screen-space particles; nothing when the world draws nothing or
    // `amount` is not positive). Call after CountGoldFrom, with the page open.
    void ShowGoldEarned(std::int64_t amount);
    // The "+N": its size (logical pixels; down to the smaller one when a wide
    // counter leaves less room before the settings button), gap beside the
    // digits and the button, life (seconds) and rise (logical pixels).
    static constexpr float kEarnedSize = 72, kEarnedMinSize = 40, kEarnedGap = 24, kEarnedLife = 1.3f, kEarnedRise = 50;

protected:
    void Configure(host::Settings& settings) override;
    void OnCreate() override;
    void OnStart() override;
    // Redraws the notice when the write fault changed between refreshes.
    void OnTick() override;
    void OnDestroy() override;

private:
    void OnStartGameBtnClick();
    void OnSetBtnClick();
    void OnSetCloseBtnClick();
    void AddMoreSettings(host::SceneObject& panel);
    void SetMoreSettingsShow();
    host::ObjectRef moreSettings_;
    void OnSoundBtnClick();
    void SetGoldShowTex();
    void ShowCount(float progress);
    void SetLevelShowTex();
    void SetSoundShow();
    void SetGridShow();
    // The notice: progress that cannot be saved, else the group unlocked, else none.
    void SetNoticeShow();
    std::string groupNotice_;        // the group-unlocked text, while this page is open
    std::uint32_t noticeStamp_ = 0;  // the data center's WriteFaultStamp the notice shows

    host::Ref<host::Button> StartGameBtn;
    host::Ref<host::Text> GoldTex;
    host::ObjectRef ActSVContent;
    host::Ref<host::Button> SetBtn;
    host::ObjectRef SetPanel;
    host::Ref<host::Button> SetCloseBtn;
    host::Ref<host::Text> LevelTex;
    host::Ref<host::Button> SoundBtn;
    host::Ref<host::Text> SoundTex;
    host::ObjectRef Notice;
    host::Ref<host::Text> NoticeTex;
    bool listening_ = false;
    bool counting_ = false;
    std::int64_t countFrom_ = 0;
};

}  // namespace My::UI::Panel
