// Shared set-up of the conveyor and hammer tests: a test world whose asset
// root is a temp folder holding small tables (the gear table chosen per test),
// a published data center, the gameplay component types in the catalogue, and
// builders for the belt's and the hammer's scene objects.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/data_fixture.h"
#include "data/records.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "framework/testing_reset.h"
#include "gameplay/conveyor_control.h"
#include "gameplay/hammer_control.h"
#include "gameplay/interactive_extension.h"
#include "host/anim/animator.h"
#include "host/core/catalogue.h"
#include "host/core/scene.h"
#include "host/systems/collider.h"
#include "host/testing/test_world.h"

namespace belt_test {

// Five gears with time factors 1 and change times 0.5 s (hold) and 0.3 s (release).
inline constexpr const char* kGears = R"([
 {"GearID": 1, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,0.3"},
 {"GearID": 2, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,0.3"},
 {"GearID": 3, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,0.3"},
 {"GearID": 4, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,0.3"},
 {"GearID": 5, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,0.3"}
])";

// A hammer controller with short clips (at 60 frames a second: fall 6 frames,
// dwell 3, rise 6, bounce 6), wired like the shipped one.
inline constexpr const char* kHammerController = R"({
 "parameters": [
  {"name": "HammerInt", "type": "int", "default": 0},
  {"name": "HammerBool", "type": "bool", "default": false},
  {"name": "IsBottom", "type": "bool", "default": true},
  {"name": "DownSpeed", "type": "float", "default": 1},
  {"name": "PauseSpeed", "type": "float", "default": 1},
  {"name": "UpSpeed", "type": "float", "default": 1},
  {"name": "StaySpeed", "type": "float", "default": 1}],
 "defaultState": "rest",
 "states": [
  {"name": "rest", "length": 0.5, "loop": true, "speedParameter": "StaySpeed",
   "tracks": [{"path": "Hammer", "position": [{"time": 0, "value": [0, 0, 0]}]}]},
  {"name": "fall", "length": 0.1, "speedParameter": "DownSpeed",
   "tracks": [{"path": "Hammer", "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.1, "value": [0, -1.2, 0]}]}]},
  {"name": "dwell", "length": 0.05, "speedParameter": "PauseSpeed",
   "tracks": [{"path": "Hammer", "position": [{"time": 0, "value": [0, -1.2, 0]}]}]},
  {"name": "rise", "length": 0.1, "speedParameter": "UpSpeed",
   "tracks": [{"path": "Hammer", "position": [{"time": 0, "value": [0, -1.2, 0]}, {"time": 0.1, "value": [0, 0, 0]}]}]},
  {"name": "bounce", "length": 0.1, "speedParameter": "UpSpeed",
   "tracks": [{"path": "Hammer", "position": [{"time": 0, "value": [0, -1.2, 0]}, {"time": 0.1, "value": [0, 0, 0]}]}]}],
 "transitions": [
  {"from": "rest", "to": "fall", "duration": 0,
   "conditions": [{"parameter": "HammerInt", "mode": "equals", "value": 1}, {"parameter": "HammerBool", "mode": "true"}]},
  {"from": "fall", "to": "dwell", "exitTime": 1, "duration": 0.001},
  {"from": "dwell", "to": "rise", "exitTime": 1, "duration": 0.001,
   "conditions": [{"parameter": "IsBottom", "mode": "true"}]},
  {"from": "dwell", "to": "bounce", "exitTime": 1, "duration": 0.001,
   "conditions": [{"parameter": "IsBottom", "mode": "false"}]},
  {"from": "rise", "to": "rest", "exitTime": 1, "duration": 0.001},
  {"from": "bounce", "to": "rest", "exitTime": 1, "duration": 0.001}]
})";

// The splash: plays once (0.2 s) each time its object is activated.
inline constexpr const char* kSplashController = R"({
 "states": [{"name": "splash", "length": 0.2,
   "tracks": [{"path": "", "scale": [{"time": 0, "value": [0, 0, 1]}, {"time": 0.2, "value": [1, 1, 1]}]}]}]
})";

// Drives the belt's animator from ConveyorInt alone. Exactly 1 moves CSDStay to CSDRun, and a
// value below 1 moves it back, so 0 stops the belt; a 2 would start nothing, yet would keep a
// running belt in CSDRun. The states have no tracks, so tests see the state change while no object
// is moved by the clips.
inline constexpr const char* kConveyorController = R"({
 "parameters": [{"name": "ConveyorInt", "type": "int", "default": 0}],
 "defaultState": "CSDStay",
 "states": [{"name": "CSDStay", "length": 0.5, "loop": true}, {"name": "CSDRun", "length": 0.5, "loop": true}],
 "transitions": [
  {"from": "CSDStay", "to": "CSDRun", "conditions": [{"parameter": "ConveyorInt", "mode": "equals", "value": 1}]},
  {"from": "CSDRun", "to": "CSDStay", "conditions": [{"parameter": "ConveyorInt", "mode": "less", "value": 1}]}]
})";

// The hammer rig: "Hammers" at (0, 0.5) with its controller, "Hammer" with
// the striking volume and the component, the splash (inactive until the first
// obstacle) and the touch area.
inline constexpr const char* kHammerRig = R"({"name": "HammerRig", "children": [
 {"name": "Hammers", "position": [0, 0.5, 0],
  "components": [{"type": "Animator", "settings": {"controller": "Animations/Hammer"}}],
  "children": [{"name": "Hammer", "components": [
    {"type": "BoxCollider", "settings": {"center": [0, -0.05, 0], "size": [0.5, 0.3, 1]}},
    {"type": "HammerControl", "settings": {"BoLangAniObj": {"$object": "Splash"},
      "TouchArea": {"$component": "TouchArea", "type": "InteractiveExtension"}}}]}]},
 {"name": "Splash", "active": false, "position": [0, -0.9, 0],
  "components": [{"type": "Animator", "settings": {"controller": "Animations/Splash"}}]},
 {"name": "TouchArea", "components": [{"type": "InteractiveExtension"}]}]})";

// The belt's animator and component sit on one object, with the carrier as its sibling. The
// spelling "ConveyorEnity" has to stay as it is, because Carrier() looks the object up by that
// exact name and dereferences the result.
inline constexpr const char* kBeltRig = R"({"name": "BeltRig", "children": [
 {"name": "Conveyor", "position": [0.25, -0.98, 0],
  "components": [{"type": "Animator", "settings": {"controller": "Animations/Conveyor"}}, {"type": "ConveyorControl"}]},
 {"name": "ConveyorEnity"}]})";

// Every pointer event lands on the touch area.
struct WholeScreenRouter : host::PointerRouter {
    // Null until BuildHammer fills it in; the BeltWorld destructor also reads it to tell whether a
    // router was set.
    host::SceneObject* area = nullptr;
    // The point is ignored, so a test may press at whatever position it likes and still reach the
    // gesture component.
    host::SceneObject* HitTest(host::World&, host::Vec2) override { return area; }
};

// The texts broadcast with ShowGear, with the frame of each.
struct GearLog {
    // Runs parallel to frames: entry i here was broadcast in frame frames[i]. The listener in
    // BeltWorld appends to both together, so a test that clears one must clear the other.
    std::vector<std::string> gears;
    std::vector<std::uint64_t> frames;
};

// Puts back what outlives a world: framework state, table holders, the data center and the
// hammer's static press flag. BeltWorld calls it on both sides of a world's life; without it a
// press left held by one test would still read as held in the next.
inline void ResetGameplayStatics() {
    fw::ResetForTests();
    data::ClearAllHolders();
    data::DataCenter::ResetForTests();
    gameplay::HammerControl::isLongPress = false;
}

// The rigs name their components by string, so each name here has to equal the "type" in
// kHammerRig and kBeltRig, and registration has to come before those rigs are instantiated.
// DataCenter is not listed because the constructor adds it directly by its C++ type.
inline void RegisterGameplayTypes() {
    host::RegisterHostComponents();
    host::Catalogue::Register<gameplay::InteractiveExtension>("InteractiveExtension");
    host::Catalogue::Register<gameplay::HammerControl>("HammerControl");
    host::Catalogue::Register<gameplay::ConveyorControl>("ConveyorControl");
}

// A world with tables, controllers and a published data center.
class BeltWorld {
public:
    // Statics are cleared and types registered before the world exists, and the assets are written
    // before the DataCenter component is added, so the tables are in place by the time it can read
    // them. The default step of 1/60 s gives the frame counts quoted for the hammer's clips: 0.1 s
    // is 6 frames. A test that passes another dt has to work those counts out again.
    explicit BeltWorld(double dt = 1.0 / 60.0, const std::string& gears = kGears,
                       const std::string& conveyors = data_test::kConveyorInfo) {
        ResetGameplayStatics();
        RegisterGameplayTypes();
        tw_ = std::make_unique<host::testing::TestWorld>(dt);
        tw_->Asset("SceneInfo.json", data_test::kSceneInfo);
        tw_->Asset("ConveyorInfo.json", conveyors);
        tw_->Asset("ObjectInfo.json", data_test::kObjectInfo);
        tw_->Asset("CupInfo.json", data_test::kCupInfo);
        tw_->Asset("GearInfo.json", gears);
        tw_->Asset("AccountInfo.json", data_test::kAccountInfo);
        tw_->Asset("PlayerInfo.xml", data_test::kPlayerTemplate);
        tw_->Asset("GoodsInfo.xml", data_test::kGoodsTemplate);
        tw_->Asset("Animations/Hammer.controller.json", kHammerController);
        tw_->Asset("Animations/Splash.controller.json", kSplashController);
        tw_->Asset("Animations/Conveyor.controller.json", kConveyorController);
        dc_ = (*tw_)->CreateObject("DataCenter")->AddComponent<data::DataCenter>();
        // The callback captures this, so the log it fills is the one inside this very object,
        // which must stay at the same address while the listener is registered.
        fw::EventCenter::AddListener(fw::EventCode::ShowGear,
                                     fw::CallBack<std::string>::Of([this](const std::string& g) {
                                         gearLog.gears.push_back(g);
                                         gearLog.frames.push_back((*tw_)->FrameCount());
                                     }));
    }
    // The order matters. The world holds a plain pointer to router_, so that is taken back first;
    // then the world goes, while the statics its components may use during teardown still stand;
    // the statics are reset last, leaving nothing of this run for the next test.
    ~BeltWorld() {
        if (router_.area != nullptr) (*tw_)->PointerInput().SetRouter(nullptr);
        tw_.reset();
        ResetGameplayStatics();
    }
    // Copying is ruled out, and with it the implicit move, because the listener holds this and the
    // world holds the address of router_.
    BeltWorld(const BeltWorld&) = delete;
    BeltWorld& operator=(const BeltWorld&) = delete;

    host::testing::TestWorld& tw() { return *tw_; }
    host::World& world() { return tw_->world(); }
    data::DataCenter& dc() { return *dc_; }

    // --- the hammer ---------------------------------------------------------
    gameplay::HammerControl* BuildHammer() {
        // The rig has to be instantiated before the lookup of its touch area. From here on pointer
        // events go to that area, and the hammer accessors below may be used; most of them
        // dereference what they find without a check.
        tw_->Instantiate(kHammerRig, "HammerRig");
        router_.area = world().Find("TouchArea");
        world().PointerInput().SetRouter(&router_);
        return Hammer();
    }
    // Looked up afresh on each call, so it gives null once the object is gone or before
    // BuildHammer. "Hammer" is the child with the component; "Hammers" is its animated parent.
    gameplay::HammerControl* Hammer() {
        host::SceneObject* h = world().Find("Hammer");
        return h != nullptr ? h->GetComponent<gameplay::HammerControl>() : nullptr;
    }
    host::Animator& HamAni() { return *world().Find("Hammers")->GetComponent<host::Animator>(); }
    host::BoxCollider* HammerBox() { return world().Find("Hammer")->GetComponent<host::BoxCollider>(); }
    gameplay::InteractiveExtension& Gestures() {
        return *world().Find("TouchArea")->GetComponent<gameplay::InteractiveExtension>();
    }
    // A hammer whose state machine does not exist yet reads as NullStateID, but the hammer itself
    // has to be there.
    fw::StateID HamState() {
        const fw::FSMSystem* m = Hammer()->Machine();
        return m != nullptr ? m->CurrentStateID() : fw::StateID::NullStateID;
    }
    // A piece root tagged `tag` with a "_base" child carrying a trigger volume
    // at belt height (x as given), the way the spawner places them.
    host::BoxCollider* AddPiece(const std::string& tag, float x = 0, const std::string& name = "apple") {
        // The tag goes on the root while the volume goes on the child, and the child's box is what
        // the caller gets. In height the box spans -0.88 to -0.48. The hammer's box spans 0.30 to
        // 0.60 at rest and, 1.2 lower, -0.90 to -0.60 at the bottom, so it meets the piece only in
        // the lower part of its stroke. Sideways the half widths are 0.25 and 0.225, so a piece
        // further than 0.475 from x = 0 is missed.
        host::SceneObject* piece = world().CreateObject(name);
        piece->SetTag(tag);
        piece->SetPosition({x, -0.88f, 0});
        host::SceneObject* base = world().CreateObject(name + "_base", piece);
        auto* box = base->AddComponent<host::BoxCollider>();
        box->SetCenter({0, 0.2f, 0});
        box->SetSize({0.45f, 0.4f, 1});
        return box;
    }
    std::string CurrentAniState() {
        host::Animator& ani = HamAni();
        const host::AnimatorStateInfo info = ani.GetCurrentStateInfo();
        // The state info is asked about one name at a time, so this list has to match the states
        // of kHammerController; a state added there and not here would come back as "?".
        for (const char* n : {"rest", "fall", "dwell", "rise", "bounce"}) {
            if (info.IsName(n)) return n;
        }
        return "?";
    }

    // --- the belt -----------------------------------------------------------
    gameplay::ConveyorControl* BuildBelt() {
        tw_->Instantiate(kBeltRig, "BeltRig");
        return world().Find("Conveyor")->GetComponent<gameplay::ConveyorControl>();
    }
    host::Animator& ConAni() { return *world().Find("Conveyor")->GetComponent<host::Animator>(); }
    host::SceneObject& Carrier() { return *world().Find("ConveyorEnity"); }

    // The type is spelled out because the literal is a character array, while this event goes out
    // with a std::string. GameExit and GamePause are sent without a value.
    static void Enter() { fw::EventCenter::Broadcast<std::string>(fw::EventCode::GameEnter, "进入游戏"); }
    static void Exit() { fw::EventCenter::Broadcast(fw::EventCode::GameExit); }
    static void Pause() { fw::EventCenter::Broadcast(fw::EventCode::GamePause); }

    // Declared ahead of tw_, so it is still alive while the world is torn down.
    GearLog gearLog;

private:
    std::unique_ptr<host::testing::TestWorld> tw_;
    // Owned by the world's DataCenter object, so it is valid only as long as tw_ is.
    data::DataCenter* dc_ = nullptr;
    WholeScreenRouter router_;
};

}  // namespace belt_test
