// The object-group card; see obj_group_grid_panel.h.
#include "ui/panel/obj_group_grid_panel.h"

#include <optional>
#include <vector>

#include "data/data_center.h"
#include "data/progress_batch.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "framework/sys_convert.h"
#include "framework/value_forms.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/scene.h"
#include "host/fx/particles.h"
#include "host/io/template.h"
#include "host/ui/ui_graphic.h"
#include "ui/panel/screen_place.h"

namespace My::UI::Panel {

namespace {

// Gives the live widget behind a handle, or raises a GameError naming the setting. Later methods
// go through it again because get() can return null.
template <class T>
T& Required(const host::Ref<T>& field, const char* name) {
    T* t = field.get();
    if (t == nullptr) throw host::GameError(std::string("ObjGroupGridPanel: the template sets no \"") + name + "\"");
    return *t;
}

// Compares the object's own active flag first, so a repeated refresh does not call SetActive for a
// state already held.
void SetShown(host::Component& c, bool shown) {
    if (c.Object().ActiveSelf() != shown) c.Object().SetActive(shown);
}

}  // namespace

void ObjGroupGridPanel::Configure(host::Settings& s) {
    UpgEarnImg = s.ComponentOf<host::Image>("UpgEarnImg");
    UpgEarnTex = s.ComponentOf<host::Text>("UpgEarnTex");
    UpgExpeBtn = s.ComponentOf<host::Button>("UpgExpeBtn");
    UpgExpeText = s.ComponentOf<host::Text>("UpgExpeText");
    ObjImg = s.ComponentOf<host::Image>("ObjImg");
    UpgExpeLabel = s.ComponentOf<host::Text>("UpgExpeLabel");
}

void ObjGroupGridPanel::OnCreate() {
    // The results are dropped on purpose: these calls make a card with a missing widget fail at
    // creation, before any listener is added. UpgExpeLabel is not checked because it is optional.
    Required(UpgEarnImg, "UpgEarnImg");
    Required(UpgEarnTex, "UpgEarnTex");
    Required(UpgExpeText, "UpgExpeText");
    Required(ObjImg, "ObjImg");
    // NOTE: the button is a child of the card and goes with it.
    Required(UpgExpeBtn, "UpgExpeBtn").onClick.Add([this] { OnUpgExpeBtnClick(); });
    fw::EventCenter::AddListener(fw::EventCode::RefreshAllData,
                                 fw::CallBack<>::Bind<&ObjGroupGridPanel::RefreshObjGroupGridUI>(this));
    // Set only once the listener is registered, so that OnDestroy removes nothing for a card whose
    // creation raised earlier.
    listening_ = true;
}

void ObjGroupGridPanel::OnDestroy() {
    if (!listening_) return;
    listening_ = false;
    fw::EventCenter::RemoveListener(fw::EventCode::RefreshAllData,
                                    fw::CallBack<>::Bind<&ObjGroupGridPanel::RefreshObjGroupGridUI>(this));
}

// Worked out on each call rather than stored, so the same card turns from selling an unlock to
// selling upgrades once ObjGrpID becomes its key.
bool ObjGroupGridPanel::IsCurrentCard() const { return objGrpId == data::DataCenter::Instance().ObjGrpID; }

// Fills the card from the data center in a fixed order: first the price text and the highest
// upgrade number, then ShowAffordable, which reads both back.
void ObjGroupGridPanel::RefreshObjGroupGridUI() {
    const data::DataCenter& dc = data::DataCenter::Instance();
    host::Text& earnTex = Required(UpgEarnTex, "UpgEarnTex");
    host::Image& earnImg = Required(UpgEarnImg, "UpgEarnImg");
    host::Text& priceTex = Required(UpgExpeText, "UpgExpeText");
    std::int32_t m = 0;
    if (IsCurrentCard()) {
        SetShown(earnImg, false);
        SetShown(earnTex, true);
        earnTex.SetText(fw::SysConvert::NumToStr(dc.UpgradeEarning));
        priceTex.SetText(fw::SysConvert::NumToStr(dc.UpgradeExpend));
        m = dc.MaxUpgrade;
        if (host::Text* label = UpgExpeLabel.get()) {
            // The same test as in UpdateObjGroupGridData: with a highest number of 5, upgrade 4
            // still reads "Upgrade" and upgrade 5 reads "Max".
            const bool maxed = fw::ParseInt(dc.ObjGrpUpgNum, "the upgrade number (ObjGrpUpgNum)") >= m;
            label->SetText(maxed ? "Max" : "Upgrade");
        }
    } else {
        SetShown(earnTex, false);
        SetShown(earnImg, true);
        // Comma-separated values, read by position: 0 is the unlock price, 1 the earning, 2 the
        // highest upgrade number. "1000,20,15" would give a price of 1000, an earning of 20 and a
        // limit of 15.
        const std::string d = dc.GetAccountDataById(objGrpId);
        const std::vector<std::string> parts = fw::SplitCommas(d);
        const std::string source = "the unlock values of object group " + fw::Quoted(objGrpId);
        earnTex.SetText(fw::SysConvert::NumToStr(fw::ParseInt(fw::At(parts, 1, source.c_str()), source)));
        priceTex.SetText(fw::SysConvert::NumToStr(fw::ParseInt(fw::At(parts, 0, source.c_str()), source)));
        m = fw::ParseInt(fw::At(parts, 2, source.c_str()), source);
        if (host::Text* label = UpgExpeLabel.get()) label->SetText("Unlock");
    }
    // Must be stored before ShowAffordable, which compares the upgrade number with it; a later
    // click uses it too.
    objGrpMaxUpg = m;
    ShowAffordable();
    host::Image& picture = Required(ObjImg, "ObjImg");
    picture.SetSprite("Textures/" + objGrpTexture);
    // Comes after SetSprite because the native size is that of the sprite now set.
    picture.SetNativeSize();
}

void ObjGroupGridPanel::ShowAffordable() {
    host::Button& button = Required(UpgExpeBtn, "UpgExpeBtn");
    auto* image = button.Object().GetComponent<host::Image>();
    if (image == nullptr) return;
    // The colour is taken once, before the first tint. Reading it on a later refresh could pick up
    // the grey and lose the button's real colour.
    if (!buttonColourKept_) {
        buttonColour_ = image->color;
        buttonColourKept_ = true;
    }
    const data::DataCenter& dc = data::DataCenter::Instance();
    // Uses the rounded price, as the purchase does: a cost of 1234 shows as "1.23k", so 1230 gold
    // is enough to light the button.
    bool can = dc.Gold >= ShownPrice();
    if (IsCurrentCard()) can = can && fw::ParseInt(dc.ObjGrpUpgNum, "the upgrade number (ObjGrpUpgNum)") < objGrpMaxUpg;
    // Grey, a little see-through: it reads as "not yet" and stays pressable.
    image->color = can ? buttonColour_ : host::Color{0.6f, 0.6f, 0.6f, 0.85f};
}

void ObjGroupGridPanel::SayNotEnoughGold() {
    host::World& world = GetWorld();
    const std::optional<host::DrawRect> r = LogicalRectOf(world, Required(UpgExpeBtn, "UpgExpeBtn").Object());
    // Without a place on the screen there is no rising text; the refusal has already been logged
    // by the caller.
    if (!r) return;
    // The middle of the button: x 100 and width 200 put the text at 200.
    const host::Vec3 point{r->x + r->width * 0.5f, r->y + r->height * 0.5f, 0};
    host::ParticleSystem::Of(world).EmitText("Not enough gold", point, host::Color::FromBytes(255, 120, 100),
                                             host::ParticleSpace::Screen, 46, 1.1f, 90);
}

std::int64_t ObjGroupGridPanel::ShownPrice() const {
    return fw::SysConvert::StrToNum(Required(UpgExpeText, "UpgExpeText").GetText());
}

// Runs the purchase, then refreshes whether it bought, was maxed or lacked gold. After an error it
// refreshes only if the change is held in memory, and the error still reaches the caller.
void ObjGroupGridPanel::OnUpgExpeBtnClick() {
    data::DataCenter& dc = data::DataCenter::Instance();
    try {
        UpdateObjGroupGridData();
    } catch (const host::GameError&) {
        // A purchase whose write failed is kept in memory: the page shows it,
        // and its notice that progress cannot be saved, before the error goes on.
        if (dc.LastChangeUnsaved()) dc.RefreshAllData();
        throw;
    }
    dc.RefreshAllData();
}

// Each branch returns once it has bought or found the track maxed, so the lines at the end run
// only when gold is short.
void ObjGroupGridPanel::UpdateObjGroupGridData() {
    data::DataCenter& dc = data::DataCenter::Instance();
    if (IsCurrentCard()) {
        const std::int32_t n = fw::ParseInt(dc.ObjGrpUpgNum, "the upgrade number (ObjGrpUpgNum)");
        if (n >= objGrpMaxUpg) {
            host::log::Info(kMaxedLog);
            return;
        }
        // Compared in 64 bits: a shown price beyond the 32-bit range (2.15b
        // reads back as 2150000128) is more than any gold, never a negative
        // price that would pay the player.
        const std::int64_t p = ShownPrice();
        if (dc.Gold >= p) {
            // Price and upgrade go in one batch: with 1500 gold, a price of "1.23k" and upgrade 4,
            // it takes 1230 and stores upgrade 5.
            dc.ApplyProgress(
                data::ProgressBatch().GoldSub(static_cast<std::int32_t>(p)).UpgradeNum(std::to_string(n + 1)));
            return;
        }
    } else {
        const std::int64_t p = ShownPrice();
        if (dc.Gold >= p) {
            // Parsed before the batch is applied, so a key that is not a number raises with
            // nothing charged.
            const std::int32_t group = fw::ParseInt(objGrpId, "the card's object group (objGrpId)");
            // The upgrade number restarts at 1 together with the new group, since it counts within
            // the current group only. Group 12 gives level 12 - 9 = 3.
            dc.ApplyProgress(data::ProgressBatch()
                                 .GoldSub(static_cast<std::int32_t>(p))
                                 .UpgradeNum("1")
                                 .ObjectGroupID(objGrpId)
                                 .Level(std::to_string(fw::WrapSub(group, 9))));
            return;
        }
    }
    host::log::Info(kNoGoldLog);
    SayNotEnoughGold();
}

}  // namespace My::UI::Panel
