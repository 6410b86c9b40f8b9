// Shared set-up of the spawner and piece tests: a test world with a seeded
// random source over a temporary asset root holding small tables, piece
// templates (apple, pear, kiwi, muban, rock; "ghost" has a row but no
// template), digit templates and a sky, a published data center, and a
// minimal scene: "ConveyorEnity" at the origin, a "Limit" volume at world x
// -3.4 and the SceneControl on its own object. Tests move the carrier by hand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/data_fixture.h"
#include "data/records.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "framework/testing_reset.h"
#include "gameplay/scene_control.h"
#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/draw/texture.h"
#include "host/io/resources.h"
#include "host/systems/collider.h"
#include "host/testing/test_world.h"

namespace spawn_test {

using host::SceneObject;
using host::Vec3;

inline constexpr const char* kObjectInfo = R"([
 {"ObjectID": 1, "ObjectName": "apple", "ObjectFlowColor": "200,0,0,255", "ObjectOutPut": 2, "ObjectInterval": 0.5},
 {"ObjectID": 2, "ObjectName": "pear", "ObjectFlowColor": "0,200,0,255", "ObjectOutPut": 1, "ObjectInterval": 0.4},
 {"ObjectID": 3, "ObjectName": "kiwi", "ObjectFlowColor": "0,0,200,255", "ObjectOutPut": 1, "ObjectInterval": 0.45},
 {"ObjectID": 9, "ObjectName": "ghost", "ObjectFlowColor": "0,0,0,255", "ObjectOutPut": 1, "ObjectInterval": 0.7},
 {"ObjectID": 20, "ObjectName": "muban", "ObjectFlowColor": "150,110,70,255", "ObjectOutPut": 0, "ObjectInterval": 0.6},
 {"ObjectID": 21, "ObjectName": "rock", "ObjectFlowColor": "128,128,128,255", "ObjectOutPut": 0, "ObjectInterval": 0.3},
 {"ObjectID": 29, "ObjectName": "void", "ObjectFlowColor": "0,0,0,255", "ObjectOutPut": 0, "ObjectInterval": 0.35}
])";

// A piece template as the game's are built: striking box first, rail second.
inline std::string PieceTemplate(const std::string& name, const std::string& tag = "Untagged") {
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(",
      "components": [{"type": "Animator", "settings": {"controller": "Animations/Piece"}}],
      "children": [{"name": ")" +
           name + R"(_base", "components": [
        {"type": "BoxCollider", "settings": {"center": [0, 0.2, 0], "size": [0.4, 0.4, 1], "isTrigger": false}},
        {"type": "BoxCollider", "settings": {"center": [0, 0.2, 0.6], "size": [0.1, 0.1, 0.08]}}]},
        {"name": "Model", "position": [0, 0.2, 0]}]})";
}

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Level {
    std::string objectPut = "1,1,1";
    std::string gapPut = "1,1,20";
    std::string createInterval = "0.5";
    int objectPutSum = 1;
    std::string backColor = "sky1";
};

class SpawnFixture : public ::testing::Test {
protected:
    static constexpr std::uint64_t kSeed = 7;

    SpawnFixture() : tw(1.0 / 60.0, kSeed) {
        [[maybe_unused]] static const bool registered = [] {
            host::testing::AddReset(fw::ResetForTests);
            return true;
        }();
        fw::ResetForTests();
    }

    void SetUp() override {
        const std::filesystem::path shipped = host::Resources::Root();
        tw.UseTempAssets();
        tw.Asset("Animations/Piece.controller.json", ReadBytes(shipped / "Animations/Piece.controller.json"));
        // Two skies of their own (the game draws the shipped ones; this layer has no maker).
        tw.Asset("Textures/sky1.png", host::EncodePng(4, 4, std::vector<std::uint8_t>(64, 200)));
        tw.Asset("Textures/sky2.png", host::EncodePng(4, 4, std::vector<std::uint8_t>(64, 255)));
        tw.Asset("Textures/notapicture.txt", "text");
        tw.Asset("Materials/Sky.mat.json", "{}");
        for (const char* n : {"apple", "pear", "kiwi", "muban"}) {
            tw.Asset(std::string("Prefabs/Objects/") + n + ".tpl.json", PieceTemplate(n));
        }
        tw.Asset("Prefabs/Objects/rock.tpl.json", PieceTemplate("rock", "zhangai"));
        for (int d = 0; d < 10; ++d) {
            // A stored position, so tests can tell a digit left where it was made.
            tw.Asset("Prefabs/3DNum/" + std::to_string(d) + ".tpl.json",
                     R"({"name": ")" + std::to_string(d) + R"(", "position": [0, 0.05, 0]})");
        }
        tw.Asset("ObjectInfo.json", kObjectInfo);
        tw.Asset("ConveyorInfo.json", data_test::kConveyorInfo);
        tw.Asset("CupInfo.json", data_test::kCupInfo);
        tw.Asset("GearInfo.json", data_test::kGearInfo);
        tw.Asset("AccountInfo.json", data_test::kAccountInfo);
        tw.Asset("PlayerInfo.xml", data_test::kPlayerTemplate);
        tw.Asset("GoodsInfo.xml", data_test::kGoodsTemplate);
        data::ClearAllHolders();
        data::DataCenter::ResetForTests();
    }

    void TearDown() override {
        data::DataCenter::ResetForTests();
        data::ClearAllHolders();
    }

    // Writes the level table (level 1) and publishes a data center.
    void UseLevel(const Level& l) {
        tw.Asset("SceneInfo.json", R"([{"ScenesID": 1, "ConveyorID": "c1", "CupIDs": "cupA", "BackgroundColor": ")" +
                                       l.backColor + R"(", "ObjectPut": ")" + l.objectPut + R"(", "GapPut": ")" +
                                       l.gapPut + R"(", "CreateInterval": ")" + l.createInterval +
                                       R"(", "CupWaterColor": "1,2,3,4", "ObjectPutSum": )" +
                                       std::to_string(l.objectPutSum) + R"(, "FixedBonus": 10}])");
        if (dc == nullptr) {
            dc = tw->CreateObject("DataCenter")->AddComponent<data::DataCenter>();
        } else {
            dc->RefreshAllData();
        }
        ASSERT_EQ(data::DataCenter::InstanceOrNull(), dc);
    }

    // The scene: carrier, "Limit", the controller (created last, as it looks
    // the carrier up by name).
    void BuildScene() {
        carrier = tw->CreateObject("ConveyorEnity");
        limit = tw->CreateObject("Limit");
        limit->SetPosition({-3.4f, -0.7f, 0});
        auto* box = limit->AddComponent<host::BoxCollider>();
        box->SetSize({0.2f, 2, 2});
        control = tw->CreateObject("SceneControl")->AddComponent<gameplay::SceneControl>();
        control->SkyMater = host::Resources::LoadMaterial("Materials/Sky");
        fw::EventCenter::AddListener(fw::EventCode::ObjPutFinish, fw::CallBack<>::Of([this] { ++finished; }));
        fw::EventCenter::AddListener(
            fw::EventCode::PressYes,
            fw::CallBack<std::string>::Of([this](const std::string& n) { pressed.push_back(n); }));
    }

    // Removes the scene and the data center, for a test that starts again.
    void TearScene() {
        for (SceneObject* o : {carrier, limit, &control->Object(), &dc->Object()}) tw->Destroy(o);
        tw.Step();
        fw::ResetForTests();
        data::DataCenter::ResetForTests();
        dc = nullptr;
        finished = 0;
        pressed.clear();
    }

    void Start(const Level& l) {
        UseLevel(l);
        BuildScene();
        Enter();
    }
    void Enter() { fw::EventCenter::Broadcast<std::string>(fw::EventCode::GameEnter, "进入游戏"); }

    // The pieces on the carrier, in order, active or parked.
    std::vector<SceneObject*> Pieces() const { return carrier->Children(); }
    std::vector<std::string> PieceNames() const {
        std::vector<std::string> out;
        for (SceneObject* p : carrier->Children()) out.push_back(p->Name());
        return out;
    }
    // Steps until the supply routine has ended (or `frames` frames).
    void RunSupply(int frames = 5000) {
        for (int i = 0; i < frames && control->IsRoutineRunning(gameplay::SceneControl::kRoutineName); ++i) tw.Step();
    }
    void MoveCarrierTo(float x) { carrier->SetPosition({x, 0, 0}); }

    // Declared before the world, so they outlive it and its listeners.
    int finished = 0;
    std::vector<std::string> pressed;
    host::testing::TestWorld tw;
    data::DataCenter* dc = nullptr;
    SceneObject* carrier = nullptr;
    SceneObject* limit = nullptr;
    gameplay::SceneControl* control = nullptr;
};

// The digits of a piece's label, as shown left to right ("" without label).
inline std::string LabelOf(const SceneObject& piece) {
    if (piece.ChildCount() == 0) return "";
    const SceneObject* label = piece.Child(piece.ChildCount() - 1);
    if (label->Name() != "numParent") return "";
    std::string digits;
    for (const SceneObject* d : label->Children()) digits += d->Name();
    return digits;
}

}  // namespace spawn_test
