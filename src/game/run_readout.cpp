// The HUD's readout of the run; see run_readout.h.
#include "game/run_readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "framework/event_center.h"
#include "framework/res_mgr.h"
#include "gameplay/cup_control.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_graphic.h"
#include "host/ui/ui_text.h"

namespace game {

namespace {

// Shows the current cup, its fill and the hammer's gear on the HUD, driven by events and a tick.
// GameEnter has Build find the cups and attach the template, then turns the tick on; GameExit and
// GamePause turn it off. While on, OnTick reads the enabled cup and rewrites the texts only where
// they differ from the shown values. The gear meter is outside the tick: ShowGear redraws it as
// each event comes.
template <class T>
host::Ref<T> Part(host::SceneObject& root, const char* path) {
    host::SceneObject* o = root.FindChild(path);
    // A missing child and a missing component both give an empty Ref, so the users below test each
    // part before touching it.
    return host::Ref<T>(o != nullptr ? o->GetComponent<T>() : nullptr);
}

constexpr host::Color kPipOn{1, 0.8f, 0.2f, 1};
constexpr host::Color kPipOff{1, 1, 1, 0.25f};
constexpr host::Color kFillPouring{1, 0.7f, 0.2f, 1};
constexpr host::Color kFillFull{0.45f, 0.9f, 0.35f, 1};

}  // namespace

void RunReadout::OnCreate() {
    SetEnabled(false);  // ticks only during a run
    fw::EventCenter::AddListener(fw::EventCode::GameEnter,
                                 fw::CallBack<std::string>::Bind<&RunReadout::GameEnter>(this));
    fw::EventCenter::AddListener(fw::EventCode::GameExit, fw::CallBack<>::Bind<&RunReadout::GameExit>(this));
    fw::EventCenter::AddListener(fw::EventCode::GamePause, fw::CallBack<>::Bind<&RunReadout::GameExit>(this));
    fw::EventCenter::AddListener(fw::EventCode::ShowGear, fw::CallBack<std::string>::Bind<&RunReadout::ShowGear>(this));
}

void RunReadout::OnDestroy() {
    // Mirrors OnCreate pair by pair; a listener left behind would still be bound to this object
    // after it is gone.
    fw::EventCenter::RemoveListener(fw::EventCode::GameEnter,
                                    fw::CallBack<std::string>::Bind<&RunReadout::GameEnter>(this));
    fw::EventCenter::RemoveListener(fw::EventCode::GameExit, fw::CallBack<>::Bind<&RunReadout::GameExit>(this));
    fw::EventCenter::RemoveListener(fw::EventCode::GamePause, fw::CallBack<>::Bind<&RunReadout::GameExit>(this));
    fw::EventCenter::RemoveListener(fw::EventCode::ShowGear,
                                    fw::CallBack<std::string>::Bind<&RunReadout::ShowGear>(this));
}

void RunReadout::GameEnter(const std::string&) {
    Build();
    // Enabled only after Build, and only with a readout to write to; without one the tick stays
    // off.
    SetEnabled(readout_.get() != nullptr);
}

void RunReadout::GameExit() { SetEnabled(false); }

void RunReadout::ShowGear(const std::string& gear) {
    try {
        // Out-of-range gears are pulled to the nearest end: "0" gives 1 and "9" gives 5. The value
        // is kept even with no readout built, and Build shows it later.
        gear_ = std::clamp(std::stoi(gear), 1, 5);
    } catch (const std::exception&) {
        return;  // not a gear number: the meter stays as it is
    }
    ShowGearMeter();
}

void RunReadout::Build() {
    host::World& world = GetWorld();
    host::SceneObject* hud = world.Find(kHud);
    cups_ = host::ObjectRef(world.Find("Cups"));
    // No real index or count is -1, so the first tick after this rewrites every text, also when
    // the readout below is reused.
    shownIndex_ = shownCount_ = shownPour_ = shownPass_ = -1;
    if (hud == nullptr) return;
    // A readout still under this HUD is kept with its part references; under another HUD a new one
    // is made.
    if (host::SceneObject* old = readout_.get(); old != nullptr && old->Parent() == hud) return;
    host::SceneObject* r = fw::ResMgr::Instance().InstanceSceneObject(kTemplate);
    if (r == nullptr) return;  // the loader named the missing template
    r->SetParent(hud, false);
    readout_ = host::ObjectRef(r);
    cupText_ = Part<host::Text>(*r, "CupRow/CupTex");
    fillText_ = Part<host::Text>(*r, "CupRow/FillTex");
    noteText_ = Part<host::Text>(*r, "Note");
    gearText_ = Part<host::Text>(*r, "GearCaption");
    bar_ = Part<host::RectTransform>(*r, "CupRow/Bar");
    fill_ = Part<host::RectTransform>(*r, "CupRow/Bar/Fill");
    fillImage_ = Part<host::Image>(*r, "CupRow/Bar/Fill");
    const char* pips[] = {"GearMeter/Pip1", "GearMeter/Pip2", "GearMeter/Pip3", "GearMeter/Pip4", "GearMeter/Pip5"};
    for (std::size_t i = 0; i < pips_.size(); ++i) pips_[i] = Part<host::Image>(*r, pips[i]);
    // Only reported: the parts that were found still work. The pips are not checked here, and an
    // absent one is skipped when the meter is drawn.
    if (!cupText_ || !fillText_ || !noteText_ || !gearText_ || !bar_ || !fill_ || !fillImage_) {
        host::log::Error(std::string("RunReadout: \"") + kTemplate + "\" lacks one of its parts", &Object());
    }
    ShowGearMeter();
}

void RunReadout::ShowGearMeter() {
    if (host::Text* t = gearText_.get()) t->SetText("Hammer gear " + std::to_string(gear_));
    for (std::size_t i = 0; i < pips_.size(); ++i) {
        // Gear 3 lights the pips at 0, 1 and 2.
        if (host::Image* pip = pips_[i].get()) pip->color = static_cast<int>(i) < gear_ ? kPipOn : kPipOff;
    }
}

void RunReadout::OnTick() {
    host::SceneObject* row = cups_.get();
    if (row == nullptr || !readout_) return;
    // The current cup: the one whose component is enabled (cups_ctr_manager.h).
    int index = -1;
    const gameplay::CupControl* cup = nullptr;
    // Every child of the row counts towards the total, even one without a CupControl.
    const int count = static_cast<int>(row->ChildCount());
    for (int i = 0; i < count; ++i) {
        auto* c = row->Child(static_cast<std::size_t>(i))->GetComponent<gameplay::CupControl>();
        if (c != nullptr && c->Enabled()) {
            index = i;
            cup = c;
            break;
        }
    }
    // A cup that has not taken its values yet (before its first frame) shows nothing new.
    if (cup == nullptr || cup->CupPassCapt <= 0) return;
    const int pour = cup->pourNum, pass = cup->CupPassCapt;
    const bool full = pass > 0 && pour >= pass;
    // The last cup never waits, as no cup follows it: with 4 cups, index 3 gives 3 + 1 < 4, which
    // is false.
    const bool waiting = full && index + 1 < count;
    char text[48];
    if (index != shownIndex_ || count != shownCount_) {
        std::snprintf(text, sizeof text, "Cup %d of %d", index + 1, count);
        if (host::Text* t = cupText_.get()) t->SetText(text);
    }
    if (pour != shownPour_ || pass != shownPass_) {
        std::snprintf(text, sizeof text, "%d / %d", pour, pass);
        if (host::Text* t = fillText_.get()) t->SetText(text);
        // Clamped so an overfilled cup does not push the fill past its bar: 5 of 20 gives 0.25, 30
        // of 20 gives 1.
        fraction_ = pass > 0 ? std::clamp(static_cast<float>(pour) / static_cast<float>(pass), 0.f, 1.f) : 0.f;
        if (host::RectTransform* f = fill_.get(); f != nullptr && bar_) {
            f->SetSizeDelta({bar_->SizeDelta().x * fraction_, 0});
        }
    }
    // Build does not reset shownFull_, so a negative shownPour_ forces the note on the first tick
    // of a run.
    if (waiting != shownFull_ || shownPour_ < 0) {
        if (host::Text* t = noteText_.get()) t->SetText(waiting ? kFullNote : kPiecesNote);
    }
    // Stored only after all the comparisons above, which need the previous tick's values.
    shownIndex_ = index;
    shownCount_ = count;
    shownPour_ = pour;
    shownPass_ = pass;
    shownFull_ = waiting;
    if (host::Image* img = fillImage_.get()) {
        // Set on every tick because the pulse changes with time: alpha runs from 0.6 to 1 and back
        // in half a second. A full last cup stays a steady green.
        host::Color c = full ? kFillFull : kFillPouring;
        // A full cup waiting for its touch pulses, twice a second.
        if (waiting) c.a = 0.6f + 0.4f * std::abs(std::sin(static_cast<float>(GetWorld().RealTime()) * 6.2831853f));
        img->color = c;
    }
    // Light with the template's dark shadow, so the line reads on every sky
    // from morning to night; the full cup's call in a light green like its full bar.
    if (host::Text* t = noteText_.get()) {
        t->color = waiting ? host::Color{0.75f, 1, 0.6f, 1} : host::Color{1, 1, 1, 0.92f};
    }
}

// These three give an empty string while their part is missing or not yet built.
std::string RunReadout::CupText() const { return cupText_ ? cupText_->GetText() : std::string(); }
std::string RunReadout::FillText() const { return fillText_ ? fillText_->GetText() : std::string(); }
std::string RunReadout::NoteText() const { return noteText_ ? noteText_->GetText() : std::string(); }

}  // namespace game
