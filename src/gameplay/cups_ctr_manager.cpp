// The row of cups: building, moving on, clearing.
#include "gameplay/cups_ctr_manager.h"

#include <string>
#include <vector>

#include "data/data_center.h"
#include "framework/event_center.h"
#include "framework/res_mgr.h"
#include "gameplay/cup_control.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/template.h"

namespace gameplay {

// Builds a row of cups when enabled and passes the current role along it. Level-run events go
// through OfCups to the manager on the row object, whose enabling leads to InitCups and whose
// ticks lead to JudgeCupPassCapt. The current cup is not stored as a pointer but found again by
// its enabled CupControl, so child order and enabled flags are the state that matters. Finished
// cups stay in the row until ClearCups, which keeps the indices steady.
void CupsCtrManager::Configure(host::Settings& settings) {
    FullAniObj = host::ObjectRef(settings.Object("FullAniObj"));
}

void CupsCtrManager::OnCreate() {
    host::SceneObject* row = GetWorld().Find("Cups");
    // Without a "Cups" object the manager's own object serves as the row, so cups are then built
    // under it and its children are the ones cleared.
    cups = host::ObjectRef(row != nullptr ? row : &Object());
    cupsPos = host::ObjectRef(GetWorld().Find("CupsPos"));
    fw::EventCenter::AddListener(fw::EventCode::GameEnter,
                                 fw::CallBack<std::string>::Bind<&CupsCtrManager::GameEnter>(this));
    fw::EventCenter::AddListener(fw::EventCode::GameExit, fw::CallBack<>::Bind<&CupsCtrManager::GameExit>(this));
    fw::EventCenter::AddListener(fw::EventCode::GamePause, fw::CallBack<>::Bind<&CupsCtrManager::GamePause>(this));
}

void CupsCtrManager::OnDestroy() {
    fw::EventCenter::RemoveListener(fw::EventCode::GameEnter,
                                    fw::CallBack<std::string>::Bind<&CupsCtrManager::GameEnter>(this));
    fw::EventCenter::RemoveListener(fw::EventCode::GameExit, fw::CallBack<>::Bind<&CupsCtrManager::GameExit>(this));
    fw::EventCenter::RemoveListener(fw::EventCode::GamePause, fw::CallBack<>::Bind<&CupsCtrManager::GamePause>(this));
}

// The listening manager may sit on another object than the row. Switching the row's manager
// instead makes the component that builds the row the one that also ticks for it.
CupsCtrManager& CupsCtrManager::OfCups() {
    host::SceneObject* row = cups.get();
    CupsCtrManager* m = row != nullptr ? row->GetComponent<CupsCtrManager>() : nullptr;
    return m != nullptr ? *m : *this;
}

void CupsCtrManager::GameEnter(const std::string&) { OfCups().SetEnabled(true); }

void CupsCtrManager::GamePause() { OfCups().SetEnabled(false); }

void CupsCtrManager::GameExit() {
    ClearCups();
    OfCups().SetEnabled(false);
}

void CupsCtrManager::OnEnable() { InitCups(); }

void CupsCtrManager::OnTick() { JudgeCupPassCapt(); }

void CupsCtrManager::SlotPose(std::size_t k, std::size_t rowLength, bool& warned, host::Vec3& position,
                              host::Quat& rotation) const {
    const host::SceneObject* slots = cupsPos.get();
    const std::size_t count = slots != nullptr ? slots->ChildCount() : 0;
    // Within the slots the pose is copied as it is; the rest of the method only serves cups beyond
    // them.
    if (k < count) {
        position = slots->Child(k)->Position();
        rotation = slots->Child(k)->Rotation();
        return;
    }
    if (!warned) {
        // The flag belongs to InitCups and is passed by reference, so it lasts for one row and
        // starts afresh with the next.
        warned = true;
        host::log::Warning("CupsCtrManager: \"CupsPos\" has " + std::to_string(count) + " slots for a row of " +
                               std::to_string(rowLength) + " cups; the cups past the last slot continue the row",
                           &Object());
    }
    host::Vec3 step = kExtraSlotStep;
    const host::SceneObject* anchor = nullptr;
    std::size_t past = k;
    if (count > 0) {
        anchor = slots->Child(count - 1);
        // Counts steps from the last slot. With three slots at x 0, 1 and 2, cup 3 gets past = 1
        // and step 1, so it stands at x 3. With no slots, past stays k: cup 2 stands 1.4 to the
        // right of "CupsPos", or of the row if that is missing.
        past = k - (count - 1);
        if (count >= 2) step = anchor->Position() - slots->Child(count - 2)->Position();
    } else {
        anchor = slots != nullptr ? slots : cups.get();
    }
    const host::Vec3 base = anchor != nullptr ? anchor->Position() : host::Vec3{};
    position = base + step * static_cast<float>(past);
    rotation = anchor != nullptr ? anchor->Rotation() : host::Quat::Identity();
}

void CupsCtrManager::InitCups() {
    // A copy: building a cup runs its hooks, which may resolve other values.
    const std::vector<std::string> ids = data::DataCenter::Instance().CupIds;
    cupNum = static_cast<std::int32_t>(ids.size());
    host::SceneObject* row = cups.get();
    if (row == nullptr) return;
    std::int32_t made = 0;
    bool warned = false;
    for (const std::string& id : ids) {
        const std::string path = "Prefabs/Cup/" + id;
        host::SceneObject* cup = nullptr;
        try {
            cup = fw::ResMgr::Instance().InstanceSceneObject(path);
        } catch (const host::GameError& e) {
            host::log::Error("CupsCtrManager: cup \"" + id + "\" is left out of the row: " + e.what(), &Object());
            continue;
        }
        CupControl* control = cup->GetComponent<CupControl>();
        if (control == nullptr) {
            host::log::Error(
                "CupsCtrManager: cup \"" + id + "\" is left out of the row: \"" + path + "\" has no CupControl",
                &Object());
            // The instance exists already, so it has to be destroyed; skipping it alone would
            // leave it in the scene.
            GetWorld().Destroy(cup);
            continue;
        }
        // Set before the cup's first frame, when SetCurCupValue uses this id to select the record.
        control->CupId = id;
        cup->SetParent(row, true);
        host::Vec3 position;
        host::Quat rotation;
        // Uses the number of cups made, not the position in the id list: if the second of three
        // ids fails, the third takes slot 1 and the row has no gap.
        SlotPose(static_cast<std::size_t>(made), ids.size(), warned, position, rotation);
        cup->SetPosition(position);
        cup->SetRotation(rotation);
        // The first cup made becomes current even when earlier ids failed; the others wait
        // disabled and ignore pours.
        control->SetEnabled(made == 0);
        ++made;
    }
    // The row is what was made: the index of the next cup and the last cup
    // (the one that wins) must name real children.
    cupNum = made;
}

void CupsCtrManager::JudgeCupPassCapt() {
    if (!GetWorld().PointerInput().State().held) return;
    host::SceneObject* row = cups.get();
    if (row == nullptr) return;
    CupControl* current = nullptr;
    std::int32_t index = -1;
    // Relies on one cup being enabled at a time; if several were, the last in row order would be
    // taken.
    for (std::size_t i = 0; i < row->ChildCount(); ++i) {
        CupControl* c = row->Child(i)->GetComponent<CupControl>();
        if (c != nullptr && c->Enabled()) {
            current = c;
            index = static_cast<std::int32_t>(i);
        }
    }
    if (current == nullptr) return;
    curCupIndex = index;
    // Reaching the capacity is enough here: 50 of 50 moves on, while 49 waits for more.
    if (current->pourNum < current->CupPassCapt) return;
    host::log::Info("换杯 " + std::to_string(curCupIndex), &Object());
    // With three cups, index 1 hands over to 2, but at index 2 the test 3 < 3 fails and the last
    // cup stays current. The old cup is disabled before the next is enabled, so two are never
    // current together.
    if (curCupIndex + 1 < cupNum) {
        current->SetEnabled(false);
        current->Object().SetActive(false);
        host::SceneObject* next = row->Child(static_cast<std::size_t>(curCupIndex) + 1);
        if (CupControl* n = next != nullptr ? next->GetComponent<CupControl>() : nullptr) n->SetEnabled(true);
    }
    if (host::SceneObject* effect = FullAniObj.get()) {
        // Switched off first, because activating an effect that is already active would not
        // restart it.
        effect->SetActive(false);
        effect->SetActive(true);
    }
}

void CupsCtrManager::ClearCups() {
    host::SceneObject* row = cups.get();
    if (row == nullptr) return;
    // Copied: destruction is deferred, but a destroy hook could reparent.
    const std::vector<host::SceneObject*> children = row->Children();
    for (host::SceneObject* child : children) GetWorld().Destroy(child);
}

}  // namespace gameplay
