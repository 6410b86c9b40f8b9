// Shared set-up of the cup tests: a test world over a temporary asset root
// holding small tables, save templates, cup templates, a UI root and result
// popups; a minimal scene with the data center, "Cups" (its row manager
// disabled), "CupsPos" with slots and the full-cup effect; stand-in panels
// under the result panels' names whose creation broadcasts GamePause, as the
// real popups do.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "data/data_center.h"
#include "data/records.h"
#include "framework/event_center.h"
#include "framework/testing_reset.h"
#include "gameplay/cup_control.h"
#include "gameplay/cups_ctr_manager.h"
#include "host/anim/animator.h"
#include "host/core/catalogue.h"
#include "host/core/scene.h"
#include "host/draw/renderer.h"
#include "host/io/resources.h"
#include "host/testing/test_world.h"
#include "ui/base_ui.h"
#include "ui/panel_registry.h"
#include "ui/ui_mgr.h"

namespace cups_test {

using gameplay::CupControl;
using gameplay::CupsCtrManager;

// One log shared by the panels, the effect probe and the tests, so the order of lines shows the
// order of events across them. Lines read like "PopFullPanel create" or "effect on @12".
// StaticsReset empties it around each test, and Build empties it once the scene stands.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

// A panel that notes its opens; the popups pause the run when created.
class StandInPanel : public My::UI::BaseUI {
public:
    My::UI::PanelArg openArg;
    int opens = 0;
    // The open is counted and logged before the base class acts on it, so whatever the base call
    // sets off is logged after the "open" line. openArg keeps just the latest argument, while
    // opens counts them all.
    void OpenPanel(const My::UI::PanelArg& o, My::UI::UILayer layer) override {
        ++opens;
        openArg = o;
        Journal().push_back(Label() + std::string(" open"));
        BaseUI::OpenPanel(o, layer);
    }

protected:
    virtual const char* Label() const = 0;
    virtual bool Pauses() const { return true; }
    // The "create" line is written before the broadcast, so lines that listeners of GamePause add
    // come after it.
    void OnCreate() override {
        Journal().push_back(Label() + std::string(" create"));
        if (Pauses()) fw::EventCenter::Broadcast(fw::EventCode::GamePause);
    }
};
// Build opens this panel before a run starts, so it must not pause as the popups do. Label()
// repeats the name the panel is registered under in CupsTest, which keeps the journal in the same
// terms as Recorded().
class HudPanel final : public StandInPanel {
    const char* Label() const override { return "GamePanel"; }
    bool Pauses() const override { return false; }
};
class WinPopup final : public StandInPanel {
    const char* Label() const override { return "PopFullPanel"; }
};
class LossPopup final : public StandInPanel {
    const char* Label() const override { return "PopUnFullPanel"; }
};

// Notes when the full-cup effect is switched off and on, by frame.
class EffectProbe final : public host::Component {
protected:
    // The frame number is part of the text, so a test can tell an off and on within one frame from
    // a pair spread over several.
    void OnEnable() override { Journal().push_back("effect on @" + std::to_string(GetWorld().FrameCount())); }
    void OnDisable() override { Journal().push_back("effect off @" + std::to_string(GetWorld().FrameCount())); }
};

// Resets the process-wide holders before the world is made and after it is
// gone (the cups remove their listeners while the world is torn down).
struct StaticsReset {
    // Works through its lifetime: CupsTest declares it ahead of the world, so C++ constructs it
    // before the world and destroys it after.
    StaticsReset() { Run(); }
    ~StaticsReset() { Run(); }
    static void Run() {
        fw::ResetForTests();
        data::ClearAllHolders();
        data::DataCenter::ResetForTests();
        My::UI::UIMgr::ResetForTests();
        Journal().clear();
    }
};

// One level whose keys lead into the tables below: "c1" is in kConveyorInfo and "c10" in kCupInfo.
// StartRun replaces the cup row, so this CupIDs value counts only for tests that leave it alone.
inline constexpr const char* kSceneInfo = R"([
 {"ScenesID": 1, "ConveyorID": "c1", "CupIDs": "c10", "BackgroundColor": "sky1", "ObjectPut": "2",
  "GapPut": "1", "CreateInterval": "0.5", "CupWaterColor": "10,20,30,255", "ObjectPutSum": 2, "FixedBonus": 50}
])";
inline constexpr const char* kConveyorInfo =
    R"([{"ConveyorID": "c1", "ConveyorName": "slow", "ConveyorSpeed": 1.5, "ConveyorStyle": "wood"}])";
// The rows differ where it matters to a cup: outputs of 1, 4 and 0, a melon colour with alpha 51
// (51 / 255 = 0.2), and a pear colour with three numbers in place of four.
inline constexpr const char* kObjectInfo = R"([
 {"ObjectID": 1, "ObjectName": "apple", "ObjectFlowColor": "200,0,0,255", "ObjectOutPut": 1, "ObjectInterval": 0.6},
 {"ObjectID": 2, "ObjectName": "melon", "ObjectFlowColor": "0,255,0,51", "ObjectOutPut": 4, "ObjectInterval": 0.8},
 {"ObjectID": 3, "ObjectName": "rock", "ObjectFlowColor": "90,90,90,255", "ObjectOutPut": 0, "ObjectInterval": 0.4},
 {"ObjectID": 4, "ObjectName": "pear", "ObjectFlowColor": "1,2,3", "ObjectOutPut": 1, "ObjectInterval": 0.6}
])";
// Each pass capacity lies below the maximum, leaving a small gap: 10 of 12 for "c10", 5 of 6 for
// "c5". Outputs of 4 add up to 4, 8, 12 and so step over 10 to land on 12, while outputs of 1 meet
// 10 exactly. An ID added here also needs a template from AddCup.
inline constexpr const char* kCupInfo = R"([
 {"CupID": "c10", "CupModelType": "glass", "CupMaxCapacity": 12, "CupPassCapacity": 10},
 {"CupID": "c5", "CupModelType": "mug", "CupMaxCapacity": 6, "CupPassCapacity": 5},
 {"CupID": "c3", "CupModelType": "jar", "CupMaxCapacity": 4, "CupPassCapacity": 3},
 {"CupID": "2", "CupModelType": "glass", "CupMaxCapacity": 5, "CupPassCapacity": 4},
 {"CupID": "5", "CupModelType": "jug", "CupMaxCapacity": 8, "CupPassCapacity": 6}
])";
inline constexpr const char* kGearInfo = R"([{"GearID": 1, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,1"}])";
inline constexpr const char* kAccountInfo = R"([
 {"ObjectGroupID": 1, "ObjectGroupTexture": "grp1", "UnClockExpend": 0, "UpgradeExpend": 100,
  "UnClockEarning": 5, "UpgradeEarning": 7, "MaxUpgrade": 10}
])";
inline constexpr const char* kPlayerTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PlayerInfo>\n  <Player ID=\"1\">\n"
    "    <PlayerLevel>1</PlayerLevel>\n    <PlayerGold>100</PlayerGold>\n"
    "    <PlayerMachineID>1</PlayerMachineID>\n    <PlayerObjectGroupID>1</PlayerObjectGroupID>\n"
    "    <PlayerUpgradeNum>1</PlayerUpgradeNum>\n  </Player>\n</PlayerInfo>";
inline constexpr const char* kGoodsTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GoodsInfo>\n"
    "  <Goods ID=\"1\"><GoodsName>Mallet</GoodsName><GoodsValue>1,2,3</GoodsValue>"
    "<GoodsPrice>0</GoodsPrice><GoodsClock>False</GoodsClock></Goods>\n</GoodsInfo>";

// A cup template like the shipped ones, reduced to what the cup uses. With
// sharedMaterials the two material settings name the loaded materials.
inline std::string CupTemplate(const std::string& id, bool sharedMaterials = false) {
    // The two forms point at different things: the resource form names the material file itself,
    // the component form names the renderer on this cup's own child.
    const std::string flow = sharedMaterials ? R"({"$resource": "Materials/Flow"})"
                                             : R"({"$component": "WaterObj", "type": "ShapeRenderer"})";
    const std::string water = sharedMaterials ? R"({"$resource": "Materials/Water"})"
                                              : R"({"$component": "guozhi/Juice", "type": "ShapeRenderer"})";
    // The pieces of raw text are joined around the id and the two settings, so the result has to
    // stay valid JSON for both forms. CupControl starts disabled and the stream inactive. The
    // juice has its pivot at the lower edge and its parent a y scale of 0, so an empty cup shows
    // none, and raising that scale grows the juice upward from a fixed bottom.
    return R"({"name": ")" + id + R"(", "components": [{"type": "CupControl", "enabled": false, "settings": {
        "WaterAni": {"$component": "WaterObj", "type": "Animator"}, "guozhi": {"$object": "guozhi"},
        "WaterObj": {"$object": "WaterObj"}, "guozhiFlow": )" +
           flow + R"(, "guozhiWater": )" + water + R"(}}],
      "children": [
        {"name": "guozhi", "position": [0, -0.4, 0], "scale": [1, 0, 1], "children": [
          {"name": "Juice", "components": [{"type": "ShapeRenderer",
            "settings": {"pivot": [0.5, 0], "material": {"$resource": "Materials/Water"}}}]}]},
        {"name": "WaterObj", "active": false, "components": [
          {"type": "Animator", "settings": {"controller": "Animations/JuiceStream"}},
          {"type": "ShapeRenderer", "settings": {"material": {"$resource": "Materials/Flow"}}}]}]})";
}

// Slots as the start scene has them: the pour place, then the waiting row.
inline constexpr const char* kFourSlots = R"([
    {"name": "Slot0", "position": [0.09, -2.03, 0]}, {"name": "Slot1", "position": [1.0, -3.4, 0]},
    {"name": "Slot2", "position": [1.7, -3.4, 0]}, {"name": "Slot3", "position": [2.4, -3.4, 0]}])";

// The constructor prepares types and files, but no scene: a test calls Build, or StartRun which
// includes it, before using the accessors below. AddCup calls that change a template belong before
// the run that uses it.
class CupsTest : public ::testing::Test {
protected:
    CupsTest() {
        // The names have to equal the "type" strings in Build and CupTemplate, and the panel names
        // those passed to OpenUI.
        host::Catalogue::Register<data::DataCenter>("DataCenter");
        host::Catalogue::Register<CupControl>("CupControl");
        host::Catalogue::Register<CupsCtrManager>("CupsCtrManager");
        host::Catalogue::Register<EffectProbe>("EffectProbe");
        My::UI::PanelRegistry::Register<HudPanel>("GamePanel");
        My::UI::PanelRegistry::Register<WinPopup>("PopFullPanel");
        My::UI::PanelRegistry::Register<LossPopup>("PopUnFullPanel");

        // Read before the first tw.Asset call, while the resource root still leads to the shipped
        // files; the text is then written into the test's own assets. A missing file gives an
        // empty string, which the check below reports without stopping, since googletest's fatal
        // assertions cannot be used in a constructor.
        const std::string stream = ShippedText("Animations/JuiceStream.controller.json");
        EXPECT_FALSE(stream.empty()) << "the shipped juice stream controller is missing";
        tw.Asset("Animations/JuiceStream.controller.json", stream);
        tw.Asset("SceneInfo.json", kSceneInfo);
        tw.Asset("ConveyorInfo.json", kConveyorInfo);
        tw.Asset("ObjectInfo.json", kObjectInfo);
        tw.Asset("CupInfo.json", kCupInfo);
        tw.Asset("GearInfo.json", kGearInfo);
        tw.Asset("AccountInfo.json", kAccountInfo);
        tw.Asset("PlayerInfo.xml", kPlayerTemplate);
        tw.Asset("GoodsInfo.xml", kGoodsTemplate);
        // Both materials start black, so a colour put on them by a cup stands out; their alphas, 1
        // and 0.9, tell the two apart.
        tw.Asset("Materials/Flow.mat.json", R"({"colors": {"_Color": [0, 0, 0, 1]}})");
        tw.Asset("Materials/Water.mat.json", R"({"colors": {"_Color": [0, 0, 0, 0.9]}})");
        tw.Asset("UI/Canvas.tpl.json", R"({"name": "Canvas", "children": [{"name": "Layer1"}, {"name": "Layer2"},
            {"name": "Layer3"}, {"name": "Layer4"}, {"name": "Layer5"}]})");
        tw.Asset("UI/GamePanel.tpl.json", R"({"name": "GamePanel"})");
        tw.Asset("UI/PopFullPanel.tpl.json", R"({"name": "PopFullPanel"})");
        tw.Asset("UI/PopUnFullPanel.tpl.json", R"({"name": "PopUnFullPanel"})");
        // The same five IDs as in kCupInfo, so a row made of them finds both its values and its
        // template.
        for (const char* id : {"c10", "c5", "c3", "2", "5"}) AddCup(id);
    }

    static std::string ShippedText(const std::string& relative) {
        // Binary mode keeps line ends as they are on every platform.
        std::ifstream in(host::Resources::Root() / relative, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void AddCup(const std::string& id, bool sharedMaterials = false) {
        tw.Asset("Prefabs/Cup/" + id + ".tpl.json", CupTemplate(id, sharedMaterials));
    }

    // The scene, with the HUD open as during a level run; journal cleared.
    void Build(const std::string& slots = kFourSlots) {
        // The slots text is spliced in as the whole "children" array, so a test passing its own
        // has to include the brackets. The row manager starts disabled, and nothing here enables
        // it directly.
        tw.Instantiate(R"({"name": "Scene", "children": [
            {"name": "DataCenter", "components": [{"type": "DataCenter"}]},
            {"name": "Cups", "position": [0, 0, -6.95], "components": [{"type": "CupsCtrManager", "enabled": false,
              "settings": {"FullAniObj": {"$object": "FullAniObj"}}}]},
            {"name": "CupsPos", "children": )" +
                           slots + R"(},
            {"name": "FullAniObj", "components": [{"type": "EffectProbe"}]}]})",
                       "Scenes/CupsTest");
        // On failure the first logged error becomes the message, if there is one. A fatal
        // assertion returns from this function only.
        ASSERT_NE(data::DataCenter::InstanceOrNull(), nullptr) << (tw.Errors().empty() ? "" : tw.Errors().front());
        ui().InitUI();
        ui().OpenUI("GamePanel", My::UI::kNoArg, My::UI::UILayer::Layer3);
        // Drops the lines made by the set-up itself, such as the HUD's "create" and "open", so a
        // test's expected journal starts with its own first event. The log is cleared for the same
        // reason, which lets Infos() be compared whole.
        Journal().clear();
        tw.log().Clear();
    }

    // Builds the scene, sets the level's row and starts a level run: the row
    // is made and its first cup has taken its values.
    void StartRun(std::vector<std::string> ids) {
        Build();
        // Set after Build, because the data center exists only from then on, and before GameEnter,
        // which starts the run from it. With {"c10", "c5"} the first cup is "c10".
        dc().CupIds = std::move(ids);
        EnterGame();
        tw.Step();
    }

    void EnterGame() { fw::EventCenter::Broadcast<std::string>(fw::EventCode::GameEnter, "进入游戏"); }
    void Pour(const std::string& name, int times = 1) {
        // The broadcasts follow one another with no frame between them, so Pour("apple", 10)
        // delivers ten pieces within one frame. A test that needs them spread out has to step the
        // world itself.
        for (int i = 0; i < times; ++i) fw::EventCenter::Broadcast<std::string>(fw::EventCode::PressYes, name);
    }
    // One frame with the screen touched (the pointer goes down, stays down).
    void TouchedFrame() {
        // Going down only when not already held makes repeated calls one long touch rather than a
        // series of new presses.
        if (!tw->PointerInput().State().held) tw.PointerDown();
        tw.Step();
    }
    void Release() {
        // The frame after the pointer goes up lets the world see the release before the test looks
        // at the result.
        tw.PointerUp();
        tw.Step();
    }

    data::DataCenter& dc() { return data::DataCenter::Instance(); }
    My::UI::UIMgr& ui() { return My::UI::UIMgr::Instance(); }
    host::SceneObject* Row() { return tw->Find("Cups"); }
    CupsCtrManager* Manager() { return Row()->GetComponent<CupsCtrManager>(); }
    host::SceneObject* CupObject(std::size_t i) { return Row()->Child(i); }
    // Gives null for a missing cup object or one without the component, whereas JuiceScale
    // dereferences the result, so it is for cups known to exist.
    CupControl* Cup(std::size_t i) {
        host::SceneObject* o = CupObject(i);
        return o != nullptr ? o->GetComponent<CupControl>() : nullptr;
    }
    host::Vec3 JuiceScale(std::size_t i) { return Cup(i)->guozhi->LocalScale(); }
    bool Recorded(const char* panel) { return ui().IsRecorded(panel); }
    std::vector<std::string> Infos() { return tw.Infos(); }

    // Has to stay above tw: members are destroyed in reverse order, so the cups can still remove
    // their listeners while the world goes, and the holders are cleared afterwards.
    StaticsReset reset_;
    host::testing::TestWorld tw;
};

// Compares axis by axis, with a difference equal to eps still accepted, so the limit is per axis
// and not on the distance. A NaN fails, since its comparison is false. The failure text gives both
// vectors, which a plain bool would not.
inline ::testing::AssertionResult Near(host::Vec3 a, host::Vec3 b, float eps = 1e-4f) {
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

}  // namespace cups_test
