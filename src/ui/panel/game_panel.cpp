// The level HUD; see game_panel.h.
#include "ui/panel/game_panel.h"

#include "data/data_center.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "framework/sys_convert.h"
#include "host/anim/tween.h"
#include "host/io/prefs.h"
#include "host/io/template.h"
#include "platform/game_entry.h"
#include "platform/platform_component.h"
#include "ui/panel/panel_widgets.h"
#include "ui/ui_mgr.h"

namespace My::UI::Panel {

// Ties the level HUD's widgets to the game. Template settings are taken first, creation looks up
// by name what they left unset and hooks the buttons and the gear broadcast, the first frame
// writes the texts, and destruction unhooks again. Both buttons end in the same leave routine, and
// its left_ flag also keeps a late dead-end notice from appearing.
void GamePanel::Configure(host::Settings& s) {
    ReadWidget(s, "BackBtn", BackBtn);
    ReadWidget(s, "GoldTex", GoldTex);
    ReadWidget(s, "LevelTex", LevelTex);
    ReadWidget(s, "GearImg", GearImg);
    if (s.Has("Hint")) Hint = host::ObjectRef(s.Object("Hint"));
    if (s.Has("DeadEnd")) DeadEnd = host::ObjectRef(s.Object("DeadEnd"));
    ReadWidget(s, "DeadEndBtn", DeadEndBtn);
}

void GamePanel::OnCreate() {
    FindWidget(Object(), "GoldTex", GoldTex);
    FindWidget(Object(), "LevelTex", LevelTex);
    FindWidget(Object(), "GearImg", GearImg);
    if (!Hint) Hint = host::ObjectRef(FindDescendant(Object(), "Hint"));
    // An absent key reads as 0, so a fresh settings store shows the hint; a nonzero value hides
    // it.
    if (host::SceneObject* hint = Hint.get()) hint->SetActive(host::prefs::GetInt(kHintDoneKey, 0) == 0);
    backListener_ = FindWidget(Object(), "BackBtn", BackBtn).onClick.Add([this] { OnbackBtnClick(); });
    if (!DeadEnd) DeadEnd = host::ObjectRef(FindDescendant(Object(), "DeadEnd"));
    if (host::SceneObject* notice = DeadEnd.get()) {
        notice->SetActive(false);
        if (!DeadEndBtn) {
            host::SceneObject* b = FindDescendant(*notice, "DeadEndBtn");
            DeadEndBtn = host::Ref<host::Button>(b != nullptr ? b->GetComponent<host::Button>() : nullptr);
        }
    }
    // The notice's button leaves exactly as the back button does.
    if (host::Button* leave = DeadEndBtn.get()) deadEndListener_ = leave->onClick.Add([this] { OnbackBtnClick(); });
    fw::EventCenter::AddListener(fw::EventCode::ShowGear, fw::CallBack<std::string>::Bind<&GamePanel::ShowGear>(this));
    // Set only once AddListener has returned, so OnDestroy takes back a registration only if one
    // was made.
    listening_ = true;
}

void GamePanel::OnStart() {
    SetGoldShowTex();
    SetLevelShowTex();
}

void GamePanel::OnDestroy() {
    if (listening_) {
        fw::EventCenter::RemoveListener(fw::EventCode::ShowGear,
                                        fw::CallBack<std::string>::Bind<&GamePanel::ShowGear>(this));
    }
    if (host::Button* back = BackBtn.get()) back->onClick.Remove(backListener_);
    if (host::Button* leave = DeadEndBtn.get()) leave->onClick.Remove(deadEndListener_);
}

void GamePanel::ShowRunCannotBeWon() {
    // left_ matters here because a panel closed with destroy exists until the end of the frame and
    // can still be called.
    if (deadEndShown_ || left_) return;
    deadEndShown_ = true;
    if (host::SceneObject* notice = DeadEnd.get()) notice->SetActive(true);
}

void GamePanel::SetGoldShowTex() { GoldTex->SetText(fw::SysConvert::NumToStr(data::DataCenter::Instance().Gold)); }

void GamePanel::SetLevelShowTex() { LevelTex->SetText(std::to_string(data::DataCenter::Instance().ShowId)); }

void GamePanel::ShowGear(const std::string& gear) {
    host::Image& image = *GearImg;
    // A gear without a sprite leaves the image without a picture; the pop
    // still runs.
    image.SetSprite("Textures/" + gear);
    // Must follow SetSprite, since the native size is that of the sprite now set.
    image.SetNativeSize();
    host::SceneObject& picture = image.Object();
    // The tween is given only its target and duration, so the jump to 2.4 comes first; the picture
    // then shrinks to 1.2 within 0.1 seconds.
    picture.SetLocalScale({kGearPopScale, kGearPopScale, kGearPopScale});
    host::Tweens::ScaleTo(picture, kGearRestScale, kGearPopSeconds);
}

void GamePanel::OnbackBtnClick() {
    if (left_) return;  // a second click before the HUD is gone (same frame)
    platform::GameEntry::Platform().CloseAd(platform::AdsType::AT_Banner_Bottom);
    // The object goes only at the end of the frame, so the members used below are still valid.
    UIMgr::Instance().CloseUI("GamePanel", true);
    UIMgr::Instance().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
    // Set before the broadcast, so a GameExit listener that reaches this HUD finds it already
    // left. If a call above throws, the flag stays false and another click can try again.
    left_ = true;
    fw::EventCenter::Broadcast(fw::EventCode::GameExit);
}

}  // namespace My::UI::Panel
