// A cup: its listeners, its pours and its judgement of the level run.
#include "gameplay/cup_control.h"

#include <utility>

#include "data/data_center.h"
#include "framework/event_center.h"
#include "framework/value_forms.h"
#include "host/core/log.h"
#include "host/io/resources.h"
#include "host/io/template.h"
#include "ui/ui_mgr.h"

namespace gameplay {

namespace {

// Turns pours into a juice level and a result for the level run. A pour passes through PressYes,
// which selects the object's record in the shared data center, colours the stream, adds to
// pourNum, scales the juice and ends in JudgeWin. A loss is judged apart from pours, when
// ObjPutFinish arrives. The data center holds the selected record, so a record must be selected
// before its fields are read.
constexpr const char* kWinLine = "<color=#00FF00>已达标胜利</color>";
constexpr const char* kLoseLine = "<color=#FF0000>未达标失败</color>";

host::Color ToColor(fw::Colour c) { return host::Color{c.r, c.g, c.b, c.a}; }

// Switches the emission on and sets its colour, as the cup's materials show it.
void Tint(const CupMaterial& slot, fw::Colour colour) {
    host::Material* m = slot.Get();
    if (m == nullptr) return;
    m->EnableKeyword(host::Material::kEmissionKeyword);
    m->SetColor(host::Material::kEmissionColor, ToColor(colour));
}

// A material setting: a renderer (its own copy) or a resource path (shared).
void ReadMaterial(host::Settings& s, const char* key, CupMaterial& out) {
    const host::Value* v = s.Raw(key);
    if (v == nullptr || v->IsNull()) return;
    // A plain string and an object with "$resource" both mean a path and give a shared material;
    // other values are read as a reference to a renderer. An absent or null setting leaves the
    // slot empty.
    if (v->IsString() || (v->IsObject() && v->Find("$resource") != nullptr)) {
        const std::string path = s.Resource(key);
        std::shared_ptr<host::Material> m = host::Resources::LoadMaterial(path);
        if (m == nullptr) s.Fail(key, "names no material at \"" + path + "\"");
        out.UseShared(std::move(m));
        return;
    }
    out.UseOwnOf(s.ComponentOf<host::Renderer>(key));
}

}  // namespace

void CupMaterial::UseOwnOf(host::Renderer* renderer) {
    renderer_ = host::Ref<host::Renderer>(renderer);
    // Get prefers the shared material, so a leftover one would hide the renderer chosen here. Both
    // setters clear the other source for that reason.
    shared_.reset();
}

void CupMaterial::UseShared(std::shared_ptr<host::Material> material) {
    shared_ = std::move(material);
    renderer_.reset();
}

host::Material* CupMaterial::Get() const {
    if (shared_ != nullptr) return shared_.get();
    host::Renderer* r = renderer_.get();
    return r != nullptr ? &r->OwnMaterial() : nullptr;
}

void CupControl::Configure(host::Settings& settings) {
    WaterAni = host::Ref<host::Animator>(settings.ComponentOf<host::Animator>("WaterAni"));
    guozhi = host::ObjectRef(settings.Object("guozhi"));
    WaterObj = host::ObjectRef(settings.Object("WaterObj"));
    ReadMaterial(settings, "guozhiFlow", guozhiFlow);
    ReadMaterial(settings, "guozhiWater", guozhiWater);
    CupId = settings.String("CupId", CupId);
}

void CupControl::OnCreate() {
    fw::EventCenter::AddListener(fw::EventCode::GameExit, fw::CallBack<>::Bind<&CupControl::GameExit>(this));
    fw::EventCenter::AddListener(fw::EventCode::GamePause, fw::CallBack<>::Bind<&CupControl::GamePause>(this));
    fw::EventCenter::AddListener(fw::EventCode::PressYes, fw::CallBack<std::string>::Bind<&CupControl::PressYes>(this));
    fw::EventCenter::AddListener(fw::EventCode::ObjPutFinish, fw::CallBack<>::Bind<&CupControl::JudgeLose>(this));
}

void CupControl::OnDestroy() {
    // These must match the bindings made in OnCreate, method for method and with the same argument
    // types, for the listeners to be found.
    fw::EventCenter::RemoveListener(fw::EventCode::GameExit, fw::CallBack<>::Bind<&CupControl::GameExit>(this));
    fw::EventCenter::RemoveListener(fw::EventCode::GamePause, fw::CallBack<>::Bind<&CupControl::GamePause>(this));
    fw::EventCenter::RemoveListener(fw::EventCode::PressYes,
                                    fw::CallBack<std::string>::Bind<&CupControl::PressYes>(this));
    fw::EventCenter::RemoveListener(fw::EventCode::ObjPutFinish, fw::CallBack<>::Bind<&CupControl::JudgeLose>(this));
}

// A pour may have taken the record already. Taking it again is harmless to the count, since
// SetCurCupValue leaves pourNum alone.
void CupControl::OnStart() { SetCurCupValue(); }

void CupControl::SetCurCupValue() {
    data::DataCenter& dc = data::DataCenter::Instance();
    // Selects the record first; the lines below copy it into the cup, so later judgements do not
    // depend on what the data center holds by then.
    dc.SetCupData(CupId);
    CupId = dc.CupId;
    CupModType = dc.CupModType;
    CupMaxCapt = dc.CupMaxCapt;
    CupPassCapt = dc.CupPassCapt;
    valuesTaken_ = true;
    Object().SetLocalPosition(kPourPosition);
    Object().SetLocalRotation(host::Quat::Identity());
}

void CupControl::PressYes(const std::string& name) {
    if (!Enabled()) return;  // only the current cup counts
    if (paused_) return;     // the run has its result
    // Enabled this frame, first frame still to come: count against the
    // record, not against a pass capacity of 0 (which would win at once).
    if (!valuesTaken_) SetCurCupValue();

    if (host::SceneObject* stream = WaterObj.get(); stream != nullptr && !stream->ActiveSelf()) {
        stream->SetActive(true);
    }
    if (host::Animator* ani = WaterAni.get()) {
        ani->SetInteger("Play", 1);
        ani->Play("liushui", 0, 0.1f);
    }

    data::DataCenter& dc = data::DataCenter::Instance();
    const std::string id = dc.GetObjectIdByName(name);
    if (id.empty()) {
        host::log::Warning("CupControl: no object record is named \"" + name + "\"; the pour counts nothing",
                           &Object());
        return;
    }
    // Must come before the colour and output reads below, which take their values from the record
    // selected here.
    dc.SetObjectData(id);
    // A faulty flow colour raises before the count, so pourNum stays as it was. A faulty water
    // colour raises further down, after the count and the juice level have changed but before
    // JudgeWin.
    Tint(guozhiFlow, fw::ColourOf(dc.ObjFlowColor, "ObjFlowColor"));

    pourNum = fw::WrapAdd(pourNum, dc.ObjectOutPut);
    if (host::SceneObject* juice = guozhi.get()) {
        // Full height 2 at the pass capacity; a record without a positive
        // pass capacity shows a full cup once anything was poured.
        const float ratio = CupPassCapt > 0 ? static_cast<float>(pourNum) / static_cast<float>(CupPassCapt)
                                            : (pourNum > 0 ? 1.0f : 0.0f);
        // With 25 poured of 50 the ratio is 0.5 and the height 1. The ratio has no upper limit: 60
        // of 50 gives 2.4. Width and depth are set too, because CollapseJuice leaves them at 1.
        juice->SetLocalScale({2, 2 * ratio, 2});
    }
    Tint(guozhiWater, fw::ColourOf(dc.CupWaterColor, "CupWaterColor"));

    JudgeWin();
}

bool CupControl::IsLastOfRow() const {
    const host::SceneObject* parent = Object().Parent();
    if (parent == nullptr) return true;  // a cup on its own is a row of one
    // Cups that are finished or waiting still count as children: in a row of three only index 2
    // passes.
    return Object().SiblingIndex() + 1 == parent->ChildCount();
}

void CupControl::JudgeWin() {
    // Strictly above: with a pass capacity of 50, a total of 50 does not win and 51 does.
    if (!IsLastOfRow() || pourNum <= CupPassCapt) return;
    host::log::Info(kWinLine, &Object());
    My::UI::UIMgr::Instance().OpenUI("PopFullPanel", My::UI::kNoArg, My::UI::UILayer::Layer3);
    My::UI::UIMgr::Instance().CloseUI("GamePanel", true);
}

void CupControl::JudgeLose() {
    // Runs for waiting and finished cups too, as there is no test for being enabled. Waiting cups
    // stop here at 0 of 0, and finished ones hold at least their pass capacity, so only the
    // current cup can lose.
    if (paused_ || pourNum >= CupPassCapt) return;
    host::log::Info(kLoseLine, &Object());
    My::UI::UIMgr::Instance().OpenUI("PopUnFullPanel", My::UI::PanelArg{My::UI::UILayer::Layer3},
                                     My::UI::UILayer::Layer3);
    My::UI::UIMgr::Instance().CloseUI("GamePanel", true);
}

void CupControl::GameExit() { CollapseJuice(); }

void CupControl::GamePause() {
    // Nothing in this class clears the flag; the next run counts again because it gets new cups.
    paused_ = true;
    CollapseJuice();
}

void CupControl::CollapseJuice() {
    // Flattens the juice only; pourNum keeps its value.
    if (host::SceneObject* juice = guozhi.get()) juice->SetLocalScale({1, 0, 1});
}

}  // namespace gameplay
