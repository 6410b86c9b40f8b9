// The win popup; see pop_full_panel.h.
#include "ui/panel/pop_full_panel.h"

#include <string>

#include "data/data_center.h"
#include "data/progress_batch.h"
#include "framework/event_center.h"
#include "framework/sys_convert.h"
#include "framework/value_forms.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/prefs.h"
#include "host/io/template.h"
#include "platform/game_entry.h"
#include "platform/platform_component.h"
#include "ui/panel/game_panel.h"
#include "ui/panel/main_page_panel.h"
#include "ui/panel/panel_widgets.h"
#include "ui/ui_mgr.h"

namespace My::UI::Panel {

namespace {
// The uncrushed, untagged pieces still on the belt: direct children of the
// carrier tagged "Untagged" with their own active flag set (crushed pieces
// are "objUsed", obstacles "zhangai", parked pieces inactive).
std::int32_t CountRemainingPieces(host::World& world) {
    // Found by name at the time of the call, so the belt must still be in the scene when the
    // popup's first frame runs.
    host::SceneObject* carrier = world.Find("ConveyorEnity");
    if (carrier == nullptr) {
        // A missing belt does not stop the popup: the count is 0 and the winnings shrink to the
        // fixed bonus.
        host::log::Warning("PopFullPanel: no \"ConveyorEnity\"; no remaining pieces counted");
        return 0;
    }
    std::int32_t count = 0;
    for (const host::SceneObject* piece : carrier->Children()) {
        if (piece->ActiveSelf() && piece->CompareTag("Untagged")) count = fw::WrapAdd(count, 1);
    }
    return count;
}
}  // namespace

// With a bonus of 100, 3 pieces left and an earning of 20 this is 100 + 3 * 20 = 160. Before
// SetEarningShow has run, all three fields are 0 and so is the result.
std::int32_t PopFullPanel::Winnings() const { return fw::WrapAdd(fixedBonus, fw::WrapMul(remainNum, upgradeEarning)); }

void PopFullPanel::Configure(host::Settings& s) {
    // An entry absent from the settings leaves its reference empty, which is the sign for
    // FindWidget in OnCreate to search the descendants.
    ReadWidget(s, "BackBtn", BackBtn);
    ReadWidget(s, "CollectBtn", CollectBtn);
    ReadWidget(s, "JucEarTex", JucEarTex);
    ReadWidget(s, "BonEarTex", BonEarTex);
    ReadWidget(s, "GoldTex", GoldTex);
}

// FindWidget stores what it finds in the reference passed to it, so the later methods can use the
// three texts without a null check.
void PopFullPanel::OnCreate() {
    FindWidget(Object(), "JucEarTex", JucEarTex);
    FindWidget(Object(), "BonEarTex", BonEarTex);
    FindWidget(Object(), "GoldTex", GoldTex);
    backListener_ = FindWidget(Object(), "BackBtn", BackBtn).onClick.Add([this] { OnBackBtnClick(); });
    collectListener_ = FindWidget(Object(), "CollectBtn", CollectBtn).onClick.Add([this] { OnCollectBtnClick(); });
    // Broadcast last: a missing widget raises before this line, so the run is not paused by a
    // popup whose buttons were never connected.
    fw::EventCenter::Broadcast(fw::EventCode::GamePause);
}

void PopFullPanel::OnStart() {
    SetEarningShow();
    SetGoldShowTex();
    // The player has won: the HUD's first-run hint is not shown again.
    if (host::prefs::GetInt(GamePanel::kHintDoneKey, 0) == 0) RememberHintLearnt(GamePanel::kHintDoneKey);
}

void PopFullPanel::OnDestroy() {
    // The reference gives null when the button is already gone, and then there is no listener list
    // to remove from.
    if (host::Button* back = BackBtn.get()) back->onClick.Remove(backListener_);
    if (host::Button* collect = CollectBtn.get()) collect->onClick.Remove(collectListener_);
}

void PopFullPanel::SetEarningShow() {
    const data::DataCenter& dc = data::DataCenter::Instance();
    const std::int32_t remaining = CountRemainingPieces(GetWorld());
    // The numbers are copied into fields so that Winnings pays exactly what the texts show, even
    // if the data center changes while the popup is open.
    fixedBonus = dc.FixedBonus;
    remainNum = remaining;
    upgradeEarning = dc.UpgradeEarning;
    JucEarTex->SetText(std::to_string(fixedBonus));
    // The product is left unevaluated on screen: 3 pieces at 20 each read "3 X 20".
    BonEarTex->SetText(std::to_string(remainNum) + " X " + std::to_string(upgradeEarning));
}

void PopFullPanel::SetGoldShowTex() { GoldTex->SetText(fw::SysConvert::NumToStr(data::DataCenter::Instance().Gold)); }

void PopFullPanel::CollectProgress(std::optional<std::int32_t> winnings) {
    data::DataCenter& dc = data::DataCenter::Instance();
    data::ProgressBatch batch;
    // Without winnings the batch carries no gold entry at all, yet the level and the shown level
    // still move on.
    if (winnings) batch.GoldAdd(*winnings);
    batch.LevelAdvance().ShowId(fw::WrapAdd(dc.ShowId, 1));
    dc.ApplyProgress(batch);
}

void PopFullPanel::Leave(bool collect) {
    if (left_) return;  // a second click before the popup is gone (same frame)
    platform::GameEntry::Platform().CloseAd(platform::AdsType::AT_Banner_Bottom);
    const std::int64_t goldBefore = data::DataCenter::Instance().Gold;
    bool paid = false;
    if (!written_) {
        // Marked before writing: a failure is never followed by a second
        // payment.
        written_ = true;
        try {
            CollectProgress(collect ? std::optional<std::int32_t>(Winnings()) : std::nullopt);
        } catch (const host::GameError& e) {
            // A write that failed keeps the win in memory: the refresh below
            // shows it and the main page says that it is not saved.
            if (!data::DataCenter::Instance().LastChangeUnsaved()) throw;
            host::log::Error(e.what());
        }
        paid = collect;
    }
    data::DataCenter::Instance().RefreshAllData();
    UIMgr::Instance().CloseUI("PopFullPanel", true);
    UIMgr::Instance().OpenUI("MainPagePanel", PanelArg{UILayer::Layer3}, UILayer::Layer3);
    // The counter runs up to what the win paid, with a rising "+N" beside it.
    if (auto* page = dynamic_cast<MainPagePanel*>(UIMgr::Instance().GetPanel("MainPagePanel")); page && paid) {
        page->CountGoldFrom(goldBefore);
        page->ShowGoldEarned(Winnings());
    }
    left_ = true;
    fw::EventCenter::Broadcast(fw::EventCode::GameExit);
}

}  // namespace My::UI::Panel
