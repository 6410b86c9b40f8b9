// The main page; see main_page_panel.h.
#include "ui/panel/main_page_panel.h"

#include <algorithm>

#include "data/data_center.h"
#include "data/records.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "framework/res_mgr.h"
#include "framework/sys_convert.h"
#include "framework/value_forms.h"
#include "host/anim/tween.h"
#include "host/audio/audio.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/draw/font.h"
#include "host/fx/fx_settings.h"
#include "host/fx/particles.h"
#include "host/io/app.h"
#include "host/io/prefs.h"
#include "host/io/template.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_graphic.h"
#include "platform/game_entry.h"
#include "platform/platform_component.h"
#include "ui/panel/obj_group_grid_panel.h"
#include "ui/panel/panel_widgets.h"
#include "ui/panel/screen_place.h"
#include "ui/ui_mgr.h"

namespace My::UI::Panel {

namespace {

// Draws the player's gold, shown level and purchasable groups, and turns button presses into calls
// on the UI manager, the audio facility and the ad platform. Configure only stores what the
// template names; OnCreate checks the required entries, then subscribes to the buttons and to
// RefreshAllData. The first frame and later broadcasts share one refresh, which rereads the data
// center and rebuilds the card list. The video reward is handled by a static method that looks the
// page up again, because the panel that asked for it may be gone.
template <class T>
T& Required(const host::Ref<T>& field, const char* name) {
    T* t = field.get();
    if (t == nullptr) throw host::GameError(std::string("MainPagePanel: the template sets no \"") + name + "\"");
    return *t;
}

host::SceneObject& Required(const host::ObjectRef& field, const char* name) {
    host::SceneObject* o = field.get();
    if (o == nullptr) throw host::GameError(std::string("MainPagePanel: the template sets no \"") + name + "\"");
    return *o;
}

}  // namespace

void MainPagePanel::Configure(host::Settings& s) {
    StartGameBtn = s.ComponentOf<host::Button>("StartGameBtn");
    GoldTex = s.ComponentOf<host::Text>("GoldTex");
    ActSVContent = s.Object("ActSVContent");
    SetBtn = s.ComponentOf<host::Button>("SetBtn");
    SetPanel = s.Object("SetPanel");
    SetCloseBtn = s.ComponentOf<host::Button>("SetCloseBtn");
    AdBtn = s.ComponentOf<host::Button>("AdBtn");
    LevelTex = s.ComponentOf<host::Text>("LevelTex");
    SoundBtn = s.ComponentOf<host::Button>("SoundBtn");
    SoundTex = s.ComponentOf<host::Text>("SoundTex");
    Notice = s.Object("Notice");
    NoticeTex = s.ComponentOf<host::Text>("NoticeTex");
}

void MainPagePanel::OnCreate() {
    host::Button& start = Required(StartGameBtn, "StartGameBtn");
    host::Button& set = Required(SetBtn, "SetBtn");
    host::Button& setClose = Required(SetCloseBtn, "SetCloseBtn");
    host::Button& ad = Required(AdBtn, "AdBtn");
    Required(GoldTex, "GoldTex");
    Required(ActSVContent, "ActSVContent");
    Required(SetPanel, "SetPanel");

    // The first release has no settings.
    if (host::app::Version() == "1.0.0") set.Object().SetActive(false);

    // NOTE: the buttons are children of the panel and go with it, so their
    // listeners never outlive it and are not removed.
    start.onClick.Add([this] { OnStartGameBtnClick(); });
    set.onClick.Add([this] { OnSetBtnClick(); });
    setClose.onClick.Add([this] { OnSetCloseBtnClick(); });
    ad.onClick.Add([this] { OnWatchAd(); });
    if (host::Button* sound = SoundBtn.get()) sound->onClick.Add([this] { OnSoundBtnClick(); });

    fw::EventCenter::AddListener(fw::EventCode::RefreshAllData,
                                 fw::CallBack<>::Bind<&MainPagePanel::RefreshObjGroupGridUI>(this));
    listening_ = true;
    SetSoundShow();
    if (host::SceneObject* notice = Notice.get()) notice->SetActive(false);
}

void MainPagePanel::OnStart() {
    RefreshObjGroupGridUI();
    // A won level moved the player on to a new group (at upgrade number 1,
    // the upgrades of the old one left behind): say so, with what it pays.
    data::DataCenter& dc = data::DataCenter::Instance();
    const std::optional<data::DataCenter::GroupMove> move = dc.TakeGroupMove();
    if (move) {
        groupNotice_ = std::string(kGroupUnlockedText) + fw::SysConvert::NumToStr(dc.UpgradeEarning) +
                       " per piece (was " + fw::SysConvert::NumToStr(move->earningBefore) + ")";
    }
    SetNoticeShow();
}

void MainPagePanel::OnTick() {
    const data::DataCenter* dc = data::DataCenter::InstanceOrNull();
    if (dc != nullptr && dc->WriteFaultStamp() != noticeStamp_) SetNoticeShow();
}

void MainPagePanel::SetNoticeShow() {
    host::SceneObject* notice = Notice.get();
    if (notice == nullptr) return;
    const data::DataCenter& dc = data::DataCenter::Instance();
    noticeStamp_ = dc.WriteFaultStamp();
    std::string text;
    if (dc.WriteFault()) {
        text = kCannotSaveText;
        if (dc.UnsavedEarnings() > 0) text += "\n" + fw::SysConvert::NumToStr(dc.UnsavedEarnings()) + kUnsavedGoldText;
    } else {
        text = groupNotice_;
    }
    if (host::Text* t = NoticeTex.get()) t->SetText(text);
    if (auto* box = notice->GetComponent<host::Image>()) {
        box->color = dc.WriteFault() ? host::Color::FromBytes(196, 52, 40) : host::Color::FromBytes(51, 158, 64);
    }
    notice->SetActive(!text.empty());
}

void MainPagePanel::OnDestroy() {
    // Creation may have raised before the listener was added; there is nothing to remove then.
    if (!listening_) return;
    listening_ = false;
    // Removal passes a freshly bound callback with the same method and object as the one added in
    // OnCreate, so the two Bind expressions have to be changed together.
    fw::EventCenter::RemoveListener(fw::EventCode::RefreshAllData,
                                    fw::CallBack<>::Bind<&MainPagePanel::RefreshObjGroupGridUI>(this));
}

void MainPagePanel::RefreshObjGroupGridUI() {
    SetGoldShowTex();
    SetLevelShowTex();
    SetGridShow();
    SetNoticeShow();
}

void MainPagePanel::SetGoldShowTex() {
    // During a count-up the count shows; it ends on the real gold, whatever it is then.
    if (counting_) return;
    if (host::Text* t = GoldTex.get()) t->SetText(fw::SysConvert::NumToStr(data::DataCenter::Instance().Gold));
}

void MainPagePanel::CountGoldFrom(std::int64_t from) {
    host::Text* t = GoldTex.get();
    if (t == nullptr) return;
    counting_ = false;
    const std::int64_t to = data::DataCenter::Instance().Gold;
    if (from >= to || !t->Object().ActiveInHierarchy()) {
        SetGoldShowTex();
        return;
    }
    countFrom_ = from;
    counting_ = true;
    host::Tweens::ValueTo(
        t->Object(), 0, 1, kCountUpSeconds, host::Ease::OutQuad, [this](float p) { ShowCount(p); },
        [this] {
            counting_ = false;
            SetGoldShowTex();
        });
}

// The "+N" rises just right of the counter's digits (as wide as the gold it
// ends on), inside the top bar's strip above the title picture and left of
// the settings button; the flecks burst from the coin. Feedback only:
// particles are no scene objects and read nothing back.
void MainPagePanel::ShowGoldEarned(std::int64_t amount) {
    host::Text* t = GoldTex.get();
    if (t == nullptr || amount <= 0 || !t->Object().ActiveInHierarchy()) return;
    host::World& world = GetWorld();
    const std::optional<host::DrawRect> counter = LogicalRectOf(world, t->Object());
    if (!counter) return;  // the world draws nothing
    const std::string word = "+" + fw::SysConvert::NumToStr(amount);
    const std::string digits = fw::SysConvert::NumToStr(data::DataCenter::Instance().Gold);
    // Canvas units to logical pixels: the counter's rect says how they scale.
    const host::RectTransform* rt = host::RectTransform::Of(t->Object());
    const float k = rt != nullptr && rt->Size().x > 0 ? counter->width / rt->Size().x : 1.f;
    float digitsWidth = 0, wordWidth = 0, wordHeight = kEarnedSize, size = kEarnedSize;
    const std::shared_ptr<const host::Font>& font = t->GetFont();
    if (font) {
        digitsWidth = font->LayoutText(digits, t->FontSize() * k).width;
        wordWidth = font->LayoutText(word, size).width;
    }
    const float left = counter->x + digitsWidth + kEarnedGap;
    float right = left + wordWidth;
    if (host::Button* set = SetBtn.get()) {
        if (const auto r = LogicalRectOf(world, set->Object())) right = r->x - kEarnedGap;
    }
    // A wide counter and a big win: the word shrinks to the room left.
    if (font && wordWidth > right - left && wordWidth > 0) {
        size = std::max(kEarnedMinSize, kEarnedSize * (right - left) / wordWidth);
        wordWidth = font->LayoutText(word, size).width;
    }
    if (font) wordHeight = font->LayoutText(word, size).height;
    const float x = std::min(left + wordWidth * 0.5f, right - wordWidth * 0.5f);
    // Starts with its bottom on the counter's bottom edge and rises from
    // there, so it stays in the counter's strip, above the title.
    const float y = counter->Bottom() - wordHeight * 0.5f;
    auto& fx = host::ParticleSystem::Of(world);
    fx.EmitText(word, {x, y, 0}, host::Color::FromBytes(255, 240, 150), host::ParticleSpace::Screen, size, kEarnedLife,
                kEarnedRise);
    host::Vec3 coin{counter->x, y, 0};
    if (host::SceneObject* icon = FindDescendant(Object(), "GoldIcon")) {
        if (const auto r = LogicalRectOf(world, *icon)) coin = {r->x + r->width * 0.5f, r->y + r->height * 0.5f, 0};
    }
    host::ParticleBurst b;
    b.space = host::ParticleSpace::Screen;
    b.shape = host::ParticleShape::Square;
    b.at = coin;
    b.count = 24;
    b.color = host::Color::FromBytes(255, 206, 40);
    b.speedMin = 250;
    b.speedMax = 700;
    b.gravity = 1400;
    b.life = 0.8f;
    b.size = 22;
    fx.Emit(b);
}

void MainPagePanel::ShowCount(float progress) {
    host::Text* t = GoldTex.get();
    if (t == nullptr) return;
    // The real gold now: a reward that lands during the count moves its end.
    const std::int64_t to = data::DataCenter::Instance().Gold;
    const double span = static_cast<double>(to) - static_cast<double>(countFrom_);
    const auto shown = countFrom_ + static_cast<std::int64_t>(span * static_cast<double>(progress));
    t->SetText(fw::SysConvert::NumToStr(progress >= 1 ? to : std::min(shown, to)));
}

void MainPagePanel::SetLevelShowTex() {
    // ShowId is the level number meant for display, which the win popup moves on by one together
    // with the saved level.
    if (host::Text* t = LevelTex.get()) t->SetText("Level " + std::to_string(data::DataCenter::Instance().ShowId));
}

void MainPagePanel::SetSoundShow() {
    if (host::Text* t = SoundTex.get()) t->SetText(host::Audio::SoundOn() ? "Sound: On" : "Sound: Off");
}

// Rebuilds the whole list instead of updating cards in place, so after an unlock the cards of the
// groups before the new current one disappear.
void MainPagePanel::SetGridShow() {
    host::SceneObject& content = Required(ActSVContent, "ActSVContent");
    host::World& world = GetWorld();
    // The old cards are destroyed before any new one is parented, so this walk cannot reach a card
    // made below.
    for (std::size_t i = 0; i < content.ChildCount(); ++i) world.Destroy(content.Child(i));

    const data::DataCenter& dc = data::DataCenter::Instance();
    // The id is stored as text and is turned into a number for the comparison below; as text, "9"
    // would sort after "10".
    const std::int32_t current = fw::ParseInt(dc.ObjGrpID, "the current object group (ObjGrpID)");
    for (const auto& [key, row] : data::AccountInfoDic::accountInfoDic) {
        // Earlier groups get no card. With current group 12, keys 11, 12 and 13 give cards for 12
        // and 13 only.
        if (fw::ParseInt(key, "an object-group key (AccountInfo)") < current) continue;
        host::SceneObject* card = fw::ResMgr::Instance().InstanceSceneObject(kCardTemplate);
        card->SetParent(&content, true);
        auto* grid = card->GetComponent<ObjGroupGridPanel>();
        // The card is already a child of the list at this point, so it is destroyed before
        // raising; otherwise an empty card would stay on the page.
        if (grid == nullptr) {
            world.Destroy(card);
            throw host::GameError(std::string("MainPagePanel: \"") + kCardTemplate + "\" has no ObjGroupGridPanel");
        }
        // The card's creation step reads neither field. Its first refresh, run from its OnStart,
        // uses both, so they must be set here, right after the instance is made.
        grid->objGrpId = row.ObjectGroupID;
        grid->objGrpTexture = row.ObjectGroupTexture;
    }
}

// GameEnter is broadcast last, after GamePanel has been requested, so its listeners run once the
// switch of panels is under way.
void MainPagePanel::OnStartGameBtnClick() {
    platform::GameEntry::Platform().ShowBanner();
    UIMgr::Instance().CloseUI("MainPagePanel", true);
    UIMgr::Instance().OpenUI("GamePanel", kNoArg, UILayer::Layer3);
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::GameEnter, "进入游戏");
}

void MainPagePanel::OnSetBtnClick() {
    host::SceneObject& panel = Required(SetPanel, "SetPanel");
    if (!panel.ActiveSelf()) {
        panel.SetActive(true);
        host::UiSystem::Of(GetWorld()).Transitions().FadeIn(panel);
    }
    AddMoreSettings(panel);
}

// The switches beside the sound switch - music, vibration, motion - made
// when the sub-panel first opens (a player who never opens the settings
// never builds them), between the sound switch and the close button: the box
// grows to hold them. Each keeps its setting in the settings file and says
// its state on its label.
void MainPagePanel::AddMoreSettings(host::SceneObject& panel) {
    if (moreSettings_) return;
    host::SceneObject* box = panel.FindChild("Box");
    host::RectTransform* boxRect = box != nullptr ? box->GetComponent<host::RectTransform>() : nullptr;
    if (boxRect == nullptr) {
        host::log::Error("MainPagePanel: the settings sub-panel has no \"Box\" to hold more switches", &Object());
        return;
    }
    host::SceneObject* more = fw::ResMgr::Instance().InstanceSceneObject(kMoreSettingsTemplate);
    if (more == nullptr) return;  // the loader named the missing template
    more->SetParent(box, false);
    const host::Vec2 size = boxRect->SizeDelta();
    boxRect->SetSizeDelta({size.x, std::max(size.y, kSettingsBoxHeight)});
    // The sound switch moves up to head the column of switches.
    if (host::SceneObject* sound = box->FindChild("SoundBtn")) {
        if (auto* rect = sound->GetComponent<host::RectTransform>()) rect->SetAnchoredPosition({0, kSoundSwitchY});
    }
    moreSettings_ = host::ObjectRef(more);
    auto bind = [&](const char* button, auto onClick) {
        host::SceneObject* o = more->FindChild(button);
        host::Button* b = o != nullptr ? o->GetComponent<host::Button>() : nullptr;
        if (b == nullptr) {
            host::log::Error(
                std::string("MainPagePanel: \"") + kMoreSettingsTemplate + "\" has no button \"" + button + "\"",
                &Object());
            return;
        }
        b->onClick.Add(onClick);
    };
    bind("MusicBtn", [this] {
        host::Audio::SetMusicOn(!host::Audio::MusicOn());
        SetMoreSettingsShow();
    });
    bind("HapticsBtn", [this] {
        host::fx_settings::SetHaptics(!host::fx_settings::Haptics());
        SetMoreSettingsShow();
    });
    bind("MotionBtn", [this] {
        host::fx_settings::SetReducedMotion(!host::fx_settings::ReducedMotion());
        host::fx_settings::Apply(GetWorld());
        SetMoreSettingsShow();
    });
    SetMoreSettingsShow();
}

void MainPagePanel::SetMoreSettingsShow() {
    host::SceneObject* more = moreSettings_.get();
    if (more == nullptr) return;
    auto show = [&](const char* path, const std::string& text) {
        host::SceneObject* o = more->FindChild(path);
        if (host::Text* t = o != nullptr ? o->GetComponent<host::Text>() : nullptr) t->SetText(text);
    };
    show("MusicBtn/MusicTex", host::Audio::MusicOn() ? "Music: On" : "Music: Off");
    show("HapticsBtn/HapticsTex", host::fx_settings::Haptics() ? "Vibration: On" : "Vibration: Off");
    show("MotionBtn/MotionTex", host::fx_settings::ReducedMotion() ? "Motion: Reduced" : "Motion: Full");
}

void MainPagePanel::OnSetCloseBtnClick() {
    host::SceneObject& panel = Required(SetPanel, "SetPanel");
    if (!panel.ActiveSelf()) return;
    host::UiSystem::Of(GetWorld()).Transitions().FadeOut(panel);
    panel.SetActive(false);
}

void MainPagePanel::OnSoundBtnClick() {
    // Through the audio facility: it keeps the switch in the settings store
    // and stops what is playing when sound goes off.
    host::Audio::SetSoundOn(!host::Audio::SoundOn());
    // The label is read back from the audio facility, so it shows the state actually in force
    // rather than the one requested.
    SetSoundShow();
}

void MainPagePanel::OnWatchAd() {
    // A free function, not this panel: the platform drops callbacks of
    // components that are gone, and the reward must survive the page.
    platform::GameEntry::Platform().ShowVideo(platform::AdCallBack::Bind<&MainPagePanel::OnVideoResult>());
}

void MainPagePanel::OnVideoResult(const int&, const platform::CallBackStatus& status) {
    if (status != platform::CallBackStatus::CALL_SUCCESS) return;
    data::DataCenter& dc = data::DataCenter::Instance();
    try {
        dc.PlayerInfoGoldAddUpdate(kVideoReward);
    } catch (const host::GameError& e) {
        // A reward whose write failed is kept in memory like a saved one;
        // the page's notice says that it is not saved.
        if (!dc.LastChangeUnsaved()) throw;
        host::log::Error(e.what());
    }
    // The saved gold is the in-memory gold plus the reward: keep the two equal
    // without a refresh, so rewards one after another add up.
    dc.Gold = fw::WrapAdd(dc.Gold, kVideoReward);
    if (auto* page = dynamic_cast<MainPagePanel*>(UIMgr::Instance().GetPanel("MainPagePanel"))) {
        page->SetGoldShowTex();
        page->SetNoticeShow();
    }
}

}  // namespace My::UI::Panel
