// A small level-run scene for the HUD and popup tests: the shipped UI root
// and panel templates with the gear sprites in a temporary asset root, a
// stand-in "MainPagePanel", small tables with a chosen fixed bonus and
// earning, a data center over them, a GameEntry whose platform component
// runs the simulated bridge, the start scene's canvas (sort order 0) with a
// full-screen "TouchArea", and a "ConveyorEnity" the tests fill with pieces.
// Presses go through the pointer at an element's screen centre.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/data_fixture.h"
#include "data/records.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "game/game_panels.h"
#include "game/made_pictures.h"
#include "host/core/scene.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/testing/test_world.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_graphic.h"
#include "host/ui_fixture.h"
#include "platform/game_entry.h"
#include "platform/platform_component.h"
#include "platform/platform_config.h"
#include "ui/panel_registry.h"
#include "ui/ui_mgr.h"
#include "ui_fixture.h"

namespace paneltest {

using uitest::Lines;

struct SceneSetup {
    std::int32_t fixedBonus = 100;     // of both levels
    std::int32_t upgradeEarning = 20;  // of object group 1 (upgrade number 1)
    std::int32_t gold = 100;           // in the save template
    int level = 1;                     // in the save template; 2 is the last level
};

// Two levels; group 1 moves the player to group 11 when level 1 is won.
inline std::string SceneTable(std::int32_t fixedBonus) {
    std::string rows;
    for (int id = 1; id <= 2; ++id) {
        if (!rows.empty()) rows += ",\n";
        rows += R"( {"ScenesID": )" + std::to_string(id) +
                R"(, "ConveyorID": "c1", "CupIDs": "cupA", "BackgroundColor": "sky1", "ObjectPut": "1,1,1",)"
                R"( "GapPut": "1,1,2", "CreateInterval": "0.5", "CupWaterColor": "255,128,0,255",)"
                R"( "ObjectPutSum": 1, "FixedBonus": )" +
                std::to_string(fixedBonus) + "}";
    }
    return "[\n" + rows + "\n]";
}

inline std::string AccountTable(std::int32_t upgradeEarning) {
    return R"([
 {"ObjectGroupID": 1, "ObjectGroupTexture": "grp1", "UnClockExpend": 0, "UpgradeExpend": 100,
  "UnClockEarning": 5, "UpgradeEarning": )" +
           std::to_string(upgradeEarning) + R"(, "MaxUpgrade": 10},
 {"ObjectGroupID": 11, "ObjectGroupTexture": "grp11", "UnClockExpend": 500, "UpgradeExpend": 300,
  "UnClockEarning": 20, "UpgradeEarning": 9, "MaxUpgrade": 10}
])";
}

inline std::string PlayerTemplate(std::int32_t gold, int level) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PlayerInfo>\n  <Player ID=\"1\">\n"
           "    <PlayerLevel>" +
           std::to_string(level) + "</PlayerLevel>\n    <PlayerGold>" + std::to_string(gold) +
           "</PlayerGold>\n    <PlayerMachineID>1</PlayerMachineID>\n"
           "    <PlayerObjectGroupID>1</PlayerObjectGroupID>\n    <PlayerUpgradeNum>1</PlayerUpgradeNum>\n"
           "  </Player>\n</PlayerInfo>";
}

inline void NotePause() { uitest::Journal().push_back("GamePause"); }
inline void NoteExit() { uitest::Journal().push_back("GameExit"); }

class PanelTest : public ::testing::Test {
protected:
    PanelTest() {
        ResetStatics();
        std::vector<std::string> shipped = {"UI/Canvas.tpl.json", "UI/GamePanel.tpl.json", "UI/PopFullPanel.tpl.json",
                                            "UI/PopUnFullPanel.tpl.json"};
        shipped.push_back("Textures/hand.png");  // the HUD coach's hand
        shipped.push_back("Textures/Coin.png");  // the gold box's icon
        std::vector<std::string> texts;
        for (const std::string& path : shipped) {
            texts.push_back(uitest::ShippedText(path));
            EXPECT_FALSE(texts.back().empty()) << path << " is not shipped";
        }
        tw.UseTempAssets();
        for (std::size_t i = 0; i < shipped.size(); ++i) tw.Asset(shipped[i], texts[i]);
        tw.Asset("UI/MainPagePanel.tpl.json", R"({"name": "MainPagePanel"})");
        // The gear badges are pictures the game draws, not files.
        game::RegisterMadePictures();
        game::RegisterGamePanels();
        My::UI::PanelRegistry::Register<uitest::MainPagePanel>("MainPagePanel");
        uitest::StandInPanel::OnCreateHook() = nullptr;
        uitest::Journal().clear();
    }
    ~PanelTest() override {
        if (listening_) {
            fw::EventCenter::RemoveListener(fw::EventCode::GamePause, fw::CallBack<>::Bind<&NotePause>());
            fw::EventCenter::RemoveListener(fw::EventCode::GameExit, fw::CallBack<>::Bind<&NoteExit>());
        }
        uitest::Journal().clear();
        ResetStatics();
    }
    static void ResetStatics() {
        data::DataCenter::ResetForTests();
        data::ClearAllHolders();
        platform::GameEntry::ResetForTests();
        platform::PlatformComponentBase::mClassName() = platform::PlatformConfig::kDefaultClassName;
    }

    // The scene: tables, data center, platform, both canvases, the carrier.
    void Build(const SceneSetup& setup = {}) {
        tw.Asset("SceneInfo.json", SceneTable(setup.fixedBonus));
        tw.Asset("AccountInfo.json", AccountTable(setup.upgradeEarning));
        tw.Asset("ConveyorInfo.json", data_test::kConveyorInfo);
        tw.Asset("ObjectInfo.json", data_test::kObjectInfo);
        tw.Asset("CupInfo.json", data_test::kCupInfo);
        tw.Asset("GearInfo.json", data_test::kGearInfo);
        tw.Asset("PlayerInfo.xml", PlayerTemplate(setup.gold, setup.level));
        tw.Asset("GoodsInfo.xml", data_test::kGoodsTemplate);
        tw->CreateObject("DataCenter")->AddComponent<data::DataCenter>();
        host::SceneObject* entry = tw->CreateObject("GameEntry");
        tw->CreateObject("Platform", entry)->AddComponent<platform::PlatformComponent>();
        entry->AddComponent<platform::GameEntry>();
        host::SceneObject* start = ui_fixture::MakeCanvas(tw.world(), "StartCanvas", 0);
        touchArea = ui_fixture::FullBox(start, "TouchArea", true);
        ui().InitUI();
        carrier = tw->CreateObject("ConveyorEnity");
        fw::EventCenter::AddListener(fw::EventCode::GamePause, fw::CallBack<>::Bind<&NotePause>());
        fw::EventCenter::AddListener(fw::EventCode::GameExit, fw::CallBack<>::Bind<&NoteExit>());
        listening_ = true;
        tw.Step();
        ASSERT_TRUE(tw.Errors().empty()) << tw.Errors().front();
    }

    // A piece on the carrier: its own active flag and its tag.
    host::SceneObject* Piece(const std::string& name, const std::string& tag = "Untagged", bool active = true) {
        host::SceneObject* p = tw->CreateObject(name, carrier);
        p->SetTag(tag);
        p->SetActive(active);
        return p;
    }

    My::UI::UIMgr& ui() { return My::UI::UIMgr::Instance(); }
    data::DataCenter& dc() { return data::DataCenter::Instance(); }
    host::SceneObject* Find(const std::string& path) { return tw->Find(path); }

    // Where `o` is on the screen: the centre of its rect.
    host::Vec2 ScreenCentre(const host::SceneObject& o) {
        host::UiSystem::Of(tw.world()).Refresh();
        const host::RectTransform* rt = host::RectTransform::Of(o);
        EXPECT_NE(rt, nullptr) << o.Name() << " has no rect";
        const host::Canvas* canvas = ui().UIRoot()->GetComponent<host::Canvas>();
        return canvas->CanvasToScreen(rt->CanvasRect().Center());
    }
    host::SceneObject* TopmostAt(host::Vec2 screen) {
        return host::UiSystem::Of(tw.world()).Router().TopmostAt(screen);
    }
    // Presses and releases the pointer at the element's centre, `times`
    // times within one frame, then steps that frame.
    void Press(const std::string& path, int times = 1) {
        host::SceneObject* o = Find(path);
        ASSERT_NE(o, nullptr) << "no " << path;
        const host::Vec2 at = ScreenCentre(*o);
        ASSERT_EQ(TopmostAt(at), o) << path << " is not the topmost element at its centre";
        for (int i = 0; i < times; ++i) {
            tw.PointerDown(at);
            tw.PointerUp(at);
        }
        tw.Step();
    }

    std::string SaveText() const { return host::ReadFile(tw.dataDir() / "PlayerInfo.xml").value_or("<no save>"); }
    bool Logged(const std::string& line) const {
        for (const std::string& l : tw.Infos()) {
            if (l == line) return true;
        }
        return false;
    }
    // Index of the first info line equal to `line`, or -1.
    int LineIndex(const std::string& line) const {
        const std::vector<std::string> lines = tw.Infos();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == line) return static_cast<int>(i);
        }
        return -1;
    }

    // The win and loss as the cups make them: popup on Layer3, HUD closed.
    void StartRun() { ui().OpenUI("GamePanel", My::UI::kNoArg, My::UI::UILayer::Layer3); }
    void Win() {
        ui().OpenUI("PopFullPanel", My::UI::kNoArg, My::UI::UILayer::Layer3);
        ui().CloseUI("GamePanel", true);
    }
    void Lose() {
        ui().OpenUI("PopUnFullPanel", My::UI::UILayer::Layer3, My::UI::UILayer::Layer3);
        ui().CloseUI("GamePanel", true);
    }

    static constexpr const char* kCloseBanner = "CloseAd###  type：AT_Banner_Bottom";
    static constexpr const char* kShowInterstitial = "type：AT_InterstitialplaceId：Interstitial";

    host::testing::TestWorld tw;
    host::SceneObject* touchArea = nullptr;
    host::SceneObject* carrier = nullptr;

private:
    bool listening_ = false;
};

}  // namespace paneltest
