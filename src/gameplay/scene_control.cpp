// The level controller and its spawn routine. The routine's state lives in
// the coroutine frame (a Supply), so stopping the routine discards it.
#include "gameplay/scene_control.h"

#include <algorithm>

#include "data/data_center.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "framework/pool.h"
#include "framework/value_forms.h"
#include "gameplay/cups_ctr_manager.h"
#include "gameplay/object_control.h"
#include "gameplay/piece.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/resources.h"
#include "host/io/template.h"
#include "host/systems/collider.h"

namespace gameplay {

namespace {

constexpr const char* kCarrierName = "ConveyorEnity";
constexpr const char* kCupsName = "Cups";
constexpr const char* kHammerName = "Hammer";
constexpr const char* kDigitPath = "Prefabs/3DNum/";
// Labels made ready at a level's start at most (PrepareDigits).
constexpr int kMaxPreparedLabels = 64;
// Board pieces get tighter spacing.
constexpr const char* kBoardName = "muban";
constexpr float kBoardTightening = -0.05f;
// The supply is over once the last gap piece is left of this world x.
constexpr float kFinishX = -1.5f;
// The striking box of the 1st, 3rd, 5th ... piece of a gap run.
constexpr host::Vec3 kGapBoxCenter{-0.36f, 0.069763273f, 0};
constexpr host::Vec3 kGapBoxSize{0.3f, 0.139620095f, 1.21855f};

using fw::EventCode;

void ExpandPlan(const std::vector<std::string>& texts, const char* field, const char* faultLine,
                std::vector<std::int32_t>& list, std::vector<SceneControl::Entry>& entries) {
    list.clear();
    entries.clear();
    // A table cell "" splits into one empty text: that is an empty plan.
    const bool blank = texts.size() == 1 && texts[0].empty();
    for (std::size_t i = 0; i < texts.size() && !blank; ++i) {
        list.push_back(fw::ParseInt(texts[i], "DataCenter." + std::string(field) + " entry " + std::to_string(i)));
    }
    if (list.empty() || list.size() % 3 != 0) host::log::Error(faultLine);
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
        const SceneControl::Entry entry{list[i + 1], list[i + 2]};
        for (std::int32_t c = 0; c < list[i]; ++c) {
            if (entries.size() >= SceneControl::kMaxEntries) {
                host::log::Error("SceneControl: DataCenter." + std::string(field) + " expands to more than " +
                                 std::to_string(SceneControl::kMaxEntries) + " entries; the rest is left out");
                return;
            }
            entries.push_back(entry);
        }
    }
}

data::DataCenter& Data() { return data::DataCenter::Instance(); }

// Selects the object row `id` and returns its ObjectInterval.
float IntervalOf(std::int32_t id) {
    data::DataCenter& dc = Data();
    dc.SetObjectData(std::to_string(id));
    return dc.ObjectInterval;
}

}  // namespace

// The routine's state (the names are the routine's own).
struct SceneControl::Supply {
    int objRemainCount = 0;
    int gapRemainCount = 0;
    Mark lastGap;     // last piece of the most recently finished gap run
    Mark lastPlaced;  // the last placement of either kind
    host::Vec3 lastObjLocPos;
    bool placedAny = false;
    std::string lastObjName;  // template name of the previous placement
    int ranObjIndex = 0;
    std::int32_t oLineLength = 0;
    std::int32_t objID = 0;
    std::string oName;
    int ranGapIndex = 0;
    std::int32_t gLineLength = 0;
    std::int32_t gapID = 0;
    std::string gName;
    std::int32_t length = 0;
    bool gapsRanOut = false;
    std::vector<std::string> reported;  // names already reported missing
};

// ---------------------------------------------------------------------------
// lifecycle and events

void SceneControl::Configure(host::Settings& settings) {
    if (settings.Has("SkyMater")) {
        const std::string path = settings.Resource("SkyMater");
        SkyMater = path.empty() ? nullptr : host::Resources::LoadMaterial(path);
        if (!path.empty() && !SkyMater) settings.Fail("SkyMater", "refers to \"" + path + "\", which is no material");
    }
}

void SceneControl::OnCreate() {
    startPoint = {3.8f, -0.88f, 0};
    conEnity = host::ObjectRef(GetWorld().Find(kCarrierName));
    cupsRow = host::ObjectRef(GetWorld().Find(kCupsName));
    hammer = host::ObjectRef(GetWorld().Find(kHammerName));
    fw::EventCenter::AddListener(EventCode::GameEnter, fw::CallBack<std::string>::Bind<&SceneControl::GameEnter>(this));
    fw::EventCenter::AddListener(EventCode::GameExit, fw::CallBack<>::Bind<&SceneControl::GameExit>(this));
    fw::EventCenter::AddListener(EventCode::GamePause, fw::CallBack<>::Bind<&SceneControl::GamePause>(this));
}

void SceneControl::OnDestroy() {
    fw::EventCenter::RemoveListener(EventCode::GameEnter,
                                    fw::CallBack<std::string>::Bind<&SceneControl::GameEnter>(this));
    fw::EventCenter::RemoveListener(EventCode::GameExit, fw::CallBack<>::Bind<&SceneControl::GameExit>(this));
    fw::EventCenter::RemoveListener(EventCode::GamePause, fw::CallBack<>::Bind<&SceneControl::GamePause>(this));
}

host::SceneObject* SceneControl::Carrier() {
    // Looked up when created; again if the scene made it later.
    if (!conEnity) conEnity = host::ObjectRef(GetWorld().Find(kCarrierName));
    return conEnity.get();
}

void SceneControl::GameEnter(const std::string& text) {
    (void)text;
    PrepareDigits();
    supplyEnded_ = false;
    SetEnabled(true);
    StartRoutine(kRoutineName, ObjCreate());
}

void SceneControl::PrepareDigits() {
    // As many labels as the level can show (one every 50 pieces and the
    // first), each a holder with three digits: their templates and sprites
    // load now, and the memory they leave when destroyed at the end of this
    // frame (the objects, their component and child lists, the destroy
    // queue's room) is what the level's labels are later made in.
    host::World& world = GetWorld();
    const std::int32_t sum = Data().ObjectPutSum;
    const int labels = std::min(kMaxPreparedLabels, (sum > 0 ? sum / 50 : 0) + 1);
    for (int label = 0; label < labels; ++label) {
        host::SceneObject* holder = world.CreateObject("GameObject");
        for (int d = 0; d < 3; ++d) {
            const int digit = (label * 3 + d) % 10;
            try {
                world.Instantiate(kDigitPath + std::to_string(digit), holder);
            } catch (const host::GameError&) {
                // NumShowByArt names the digit when a label needs it.
            }
        }
        world.Destroy(holder);
    }
}

void SceneControl::GamePause() { StopRoutine(kRoutineName); }

void SceneControl::GameExit() {
    supplyEnded_ = false;
    SetEnabled(false);
    if (host::SceneObject* carrier = Carrier()) {
        host::World& world = GetWorld();
        const std::vector<host::SceneObject*>& pieces = carrier->Children();
        for (std::size_t i = pieces.size(); i-- > 0;) world.Destroy(pieces[i]);
    }
    StopRoutine(kRoutineName);
}

// ---------------------------------------------------------------------------
// reading the level

void SceneControl::GetObjPutValue() {
    ExpandPlan(Data().ObjectPut, "ObjectPut", "物体投放表为空 或者 非3整数", ObjPutList, ObjEachPutList);
}

void SceneControl::GetGapPutValue() {
    ExpandPlan(Data().GapPut, "GapPut", "间隔投放表为空 或者 非3整数", GapPutList, GapEachPutList);
}

void SceneControl::GetValue() {
    GetObjPutValue();
    GetGapPutValue();
    data::DataCenter& dc = Data();
    CreateIntervalTime = fw::At(dc.CreateInterval, 0, "CreateInterval");
    ObjSum = dc.ObjectPutSum;
    BackColorResName = dc.BackColor;
}

void SceneControl::SetValue() {
    if (!SkyMater) {
        host::log::Warning("SceneControl: no sky material (SkyMater); the sky keeps its look", &Object());
        return;
    }
    // A missing picture, or one that is no texture, leaves the sky without one.
    SkyMater->SetMainTexture(host::Resources::LoadTexture("Textures/" + BackColorResName));
}

// ---------------------------------------------------------------------------
// the spawn routine

host::Routine SceneControl::ObjCreate() {
    GetValue();
    SetValue();
    co_await host::WaitSeconds(0.01f);

    Supply run;
    run.objRemainCount = static_cast<int>(ObjEachPutList.size());
    run.gapRemainCount = static_cast<int>(GapEachPutList.size());
    host::Random& rng = GetWorld().Rng();

    while (run.objRemainCount >= 1) {
        host::SceneObject* carrier = Carrier();
        if (carrier == nullptr) {
            host::log::Error("SceneControl: no \"ConveyorEnity\" to hang pieces on; the supply stops", &Object());
            co_return;
        }
        run.ranObjIndex = rng.Range(0, run.objRemainCount);
        const Entry objEntry = fw::At(ObjEachPutList, run.ranObjIndex, "ObjEachPutList");
        run.oLineLength = objEntry[0];
        run.objID = objEntry[1];
        Data().SetObjectData(std::to_string(run.objID));
        run.oName = Data().ObjName;

        while (run.oLineLength > 0) {
            carrier = Carrier();
            if (carrier == nullptr) co_return;
            PlaceObjectPiece(run, *carrier);
            co_await host::WaitSeconds(CreateIntervalTime);
        }
        ObjEachPutList.erase(ObjEachPutList.begin() + run.ranObjIndex);
        --run.objRemainCount;

        if (run.gapRemainCount < 1) {
            // The data breaks the rule that a gap run follows every object
            // run: the object runs go on back to back.
            if (!run.gapsRanOut) {
                host::log::Warning("SceneControl: the gap plan has fewer entries than the object plan; " +
                                       std::to_string(run.objRemainCount) + " object runs follow without gaps",
                                   &Object());
            }
            run.gapsRanOut = true;
            run.oName.clear();
            continue;
        }
        run.ranGapIndex = rng.Range(0, run.gapRemainCount);
        const Entry gapEntry = fw::At(GapEachPutList, run.ranGapIndex, "GapEachPutList");
        run.gLineLength = gapEntry[0];
        run.gapID = gapEntry[1];
        Data().SetObjectData(std::to_string(run.gapID));
        run.gName = Data().ObjName;
        run.length = run.gLineLength;

        while (run.gLineLength > 0) {
            carrier = Carrier();
            if (carrier == nullptr) co_return;
            PlaceGapPiece(run, *carrier);
            co_await host::WaitSeconds(CreateIntervalTime);
        }
        GapEachPutList.erase(GapEachPutList.begin() + run.ranGapIndex);
        run.oName.clear();
        run.gName.clear();
        --run.gapRemainCount;
    }

    // Object runs placed after the gaps ran out are still coming along the
    // belt: then the supply ends with the last piece placed.
    const Mark finish = run.gapsRanOut ? run.lastPlaced : run.lastGap;
    float x = 0;
    while (MarkX(finish, conEnity.get(), x) && x >= kFinishX) co_await host::NextFrame();
    if (!MarkX(finish, conEnity.get(), x)) co_return;  // never set, or its piece is gone
    supplyEnded_ = true;
    fw::EventCenter::Broadcast(EventCode::ObjPutFinish);
}

// ---------------------------------------------------------------------------
// the dead end

bool SceneControl::CanStillPour(const host::SceneObject& piece, float hammerMinX) {
    if (!piece.ActiveInHierarchy() || piece.CompareTag("objUsed")) return false;  // parked or crushed
    const host::SceneObject* base = piece::BaseOf(piece);
    if (base == nullptr || base->Name() == piece::kBoardBaseName) return false;  // never crushed
    const host::BoxCollider* box = base->GetComponent<host::BoxCollider>();
    if (box == nullptr || !box->HasVolume()) return false;  // the hammer passes through it
    // The belt carries pieces to the left: one whose box still reaches the
    // hammer's left edge has not passed under it yet.
    const host::OrientedBox b = box->WorldBox();
    return (b.center + b.Extent()).x >= hammerMinX;
}

bool SceneControl::RunCannotBeWon() {
    if (!supplyEnded_) return false;
    if (!cupsRow) cupsRow = host::ObjectRef(GetWorld().Find(kCupsName));
    if (!hammer) hammer = host::ObjectRef(GetWorld().Find(kHammerName));
    const host::SceneObject* row = cupsRow.get();
    const CupsCtrManager* cups = row != nullptr ? row->GetComponent<CupsCtrManager>() : nullptr;
    if (cups == nullptr || !cups->Enabled()) return false;  // a result, or no level run
    const host::SceneObject* h = hammer.get();
    const host::BoxCollider* strike = h != nullptr ? h->GetComponent<host::BoxCollider>() : nullptr;
    if (strike == nullptr) return true;  // no hammer: nothing pours any more
    const host::OrientedBox hb = strike->WorldBox();
    const float hammerMinX = (hb.center - hb.Extent()).x;
    if (const host::SceneObject* carrier = conEnity.get()) {
        for (const host::SceneObject* p : carrier->Children()) {
            if (CanStillPour(*p, hammerMinX)) return false;
        }
    }
    return true;
}

bool SceneControl::MarkX(const Mark& mark, host::SceneObject* carrier, float& x) {
    if (!mark.set) return false;
    if (mark.missing) {
        if (carrier == nullptr) return false;
        x = carrier->TransformPoint(mark.local).x;
        return true;
    }
    const host::SceneObject* placed = mark.piece.get();
    if (placed == nullptr) return false;
    x = placed->Position().x;
    return true;
}

host::SceneObject* SceneControl::TakePiece(Supply& run, const std::string& name) {
    host::SceneObject* placed = fw::PoolManager::GetInstance().GetFruitObject(name);
    auto reportOnce = [&](const std::string& text) {
        if (std::find(run.reported.begin(), run.reported.end(), name) != run.reported.end()) return;
        run.reported.push_back(name);
        host::log::Warning(text, &Object());
    };
    if (placed == nullptr) {
        reportOnce("SceneControl: no piece \"" + name + "\" (template \"Prefabs/Objects/" + name +
                   "\"); its places on the belt stay empty");
        return nullptr;
    }
    piece::MakeRoomForLabel(*placed);  // nothing to do for a piece made by WarmPool
    if (host::SceneObject* base = piece::BaseOf(*placed)) {
        if (base->GetComponent<ObjectControl>() == nullptr) base->AddComponent<ObjectControl>();
    } else {
        reportOnce("SceneControl: piece \"" + name + "\" has no child \"" + piece::TemplateName(name) +
                   "_base\"; it does not react to the hammer or the belt's end");
    }
    return placed;
}

int SceneControl::WarmPool(host::SceneObject& carrier, const std::string& name, int count) {
    fw::PoolManager& pools = fw::PoolManager::GetInstance();
    std::vector<host::SceneObject*> made;
    // All made before any is parked: parked ones would be handed out again.
    for (int i = 0; i < count; ++i) {
        host::SceneObject* p = pools.FruitPool().MakeObj(name);
        if (p == nullptr) break;
        piece::MakeRoomForLabel(*p);
        if (host::SceneObject* base = piece::BaseOf(*p)) {
            if (base->GetComponent<ObjectControl>() == nullptr) base->AddComponent<ObjectControl>();
        }
        p->SetParent(&carrier, true);
        made.push_back(p);
    }
    for (host::SceneObject* p : made) pools.RecycleObj(p, fw::PoolType::Fruit);
    return static_cast<int>(made.size());
}

SceneControl::Mark SceneControl::Hang(Supply& run, host::SceneObject& carrier, host::SceneObject* placed, float s,
                                      float e) {
    host::Vec3 local = carrier.InverseTransformPoint(startPoint);
    if (placed != nullptr) {
        placed->SetPosition(startPoint);
        placed->SetParent(&carrier, true);
        local = placed->LocalPosition();
    }
    // The first piece of a level run is spaced from its own start position.
    if (run.lastObjLocPos.SqrMagnitude() < 1e-10f) run.lastObjLocPos = local;
    local.x = run.lastObjLocPos.x + s + e;
    if (placed != nullptr) placed->SetLocalPosition(local);
    run.lastObjLocPos = local;
    run.placedAny = true;

    Mark mark;
    mark.set = true;
    mark.missing = placed == nullptr;
    mark.piece = host::ObjectRef(placed);
    mark.local = local;
    run.lastPlaced = mark;
    return mark;
}

void SceneControl::PlaceObjectPiece(Supply& run, host::SceneObject& carrier) {
    host::SceneObject* placed = TakePiece(run, run.oName);
    if (placed != nullptr) {
        piece::RemoveLabel(*placed);  // left over from an earlier trip
        if (ObjSum % 50 == 0 || ObjSum == Data().ObjectPutSum) {
            host::SceneObject* holder = GetWorld().CreateObject("GameObject");
            holder->SetParent(placed, true);
            NumShowByArt(ObjSum, kDigitPath, holder);
        }
    }
    --run.oLineLength;
    ObjSum = fw::WrapSub(ObjSum, 1);
    const float e = run.placedAny && run.lastObjName == kBoardName ? kBoardTightening : 0.f;
    // Select the run's row again: a crush in the meantime selects others.
    const float s = IntervalOf(run.objID);
    Hang(run, carrier, placed, s, e);
    run.lastObjName = run.oName;
}

void SceneControl::PlaceGapPiece(Supply& run, host::SceneObject& carrier) {
    host::SceneObject* placed = TakePiece(run, run.gName);
    if (placed != nullptr) {
        host::SceneObject* base = piece::BaseOf(*placed);
        if (host::BoxCollider* box = base != nullptr ? base->GetComponent<host::BoxCollider>() : nullptr) {
            // The 1st, 3rd, 5th ... piece of the run gets the striking box,
            // the others a box of no size, which the hammer passes through.
            if ((run.length - run.gLineLength) % 2 == 0) {
                box->SetCenter(kGapBoxCenter);
                box->SetSize(kGapBoxSize);
            } else {
                box->SetSize(host::Vec3::Zero());
            }
        }
    }
    --run.gLineLength;
    // The gap after a piece: the selected row's interval at this moment (a
    // crush may have selected another row); none after a board, and none
    // before the very first piece of the level run.
    const float e = run.placedAny && run.lastObjName != kBoardName ? Data().ObjectInterval : 0.f;
    const float s = IntervalOf(run.gapID);
    const Mark mark = Hang(run, carrier, placed, s, e);
    if (run.gLineLength == 0) run.lastGap = mark;
    run.lastObjName = run.gName;
}

// ---------------------------------------------------------------------------
// number labels

void SceneControl::NumShowByArt(std::int32_t num, const std::string& resPath, host::SceneObject* parent) {
    if (parent == nullptr) return;
    host::World& world = parent->GetWorld();
    auto digit = [&](std::int32_t d, const host::Vec3* at) {
        const std::string path = resPath + std::to_string(d);
        host::SceneObject* shown = nullptr;
        try {
            shown = world.Instantiate(path);
        } catch (const host::GameError& e) {
            host::log::Error("SceneControl: digit \"" + path + "\" left out: " + e.what(), &Object());
            return;
        }
        shown->SetParent(parent, true);
        if (at != nullptr) shown->SetLocalPosition(*at);
    };
    const std::int32_t hundreds = (num / 100) % 10;
    const std::int32_t tens = (num / 10) % 10;
    const std::int32_t units = num % 10;
    // The digit set covers 0 to 9: a number below 0 shows no digit.
    const std::size_t length = num < 0 ? 0 : std::to_string(num).size();
    if (length == 3) {
        const host::Vec3 left{-0.25f, 0, 0}, right{0.25f, 0, 0};
        digit(hundreds, &left);
        digit(tens, nullptr);
        digit(units, &right);
    } else if (length == 2) {
        const host::Vec3 left{-0.125f, 0, 0}, right{0.125f, 0, 0};
        digit(tens, &left);
        digit(units, &right);
    } else if (length == 1) {
        digit(units, nullptr);
    }
    parent->SetName(std::string(piece::kLabelName));
    parent->SetLocalScale(host::Vec3::One());
    parent->SetLocalPosition({0, 0.25f, 0});
}

}  // namespace gameplay
