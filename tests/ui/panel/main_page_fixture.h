// A minimal scene for the main page and its cards: a temporary asset root
// with the shipped UI root, main page and card templates, group pictures and
// small fixture tables; a save written by the test; a data center, a
// GameEntry with a platform component on the simulated bridge, the UI root,
// and a stand-in HUD under "GamePanel". Presses go through pointer events at
// an element's screen centre, found from its RectTransform.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/file_operate.h"
#include "data/records.h"
#include "framework/event_center.h"
#include "framework/testing_reset.h"
#include "game/game_panels.h"
#include "game/made_pictures.h"
#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/draw/texture.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/testing/test_world.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_text.h"
#include "platform/game_entry.h"
#include "platform/platform_component.h"
#include "platform/platform_config.h"
#include "ui/base_ui.h"
#include "ui/panel/main_page_panel.h"
#include "ui/panel/obj_group_grid_panel.h"
#include "ui/panel_registry.h"
#include "ui/ui_mgr.h"

namespace mainpagetest {

// Every TestWorld of this binary starts and ends with clean statics.
inline const bool kResetsRegistered = [] {
    host::testing::AddReset(fw::ResetForTests);
    host::testing::AddReset(My::UI::UIMgr::ResetForTests);
    host::testing::AddReset(data::DataCenter::ResetForTests);
    host::testing::AddReset(data::ClearAllHolders);
    host::testing::AddReset(platform::GameEntry::ResetForTests);
    host::testing::AddReset(host::storage_faults::Reset);
    host::testing::AddReset(
        [] { platform::PlatformComponentBase::mClassName() = platform::PlatformConfig::kDefaultClassName; });
    return true;
}();

// The HUD of another room, standing in: it notes its creation.
class StandInGamePanel final : public My::UI::BaseUI {
public:
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> lines;
        return lines;
    }

protected:
    void OnCreate() override { Journal().push_back("GamePanel created"); }
};

struct Group {
    int id;
    int unlockCost;
    int upgradeCost;
    int earning;
    int maxUpgrade;
};

// Groups id .. id + count - 1 with growing prices.
inline std::vector<Group> Groups(int first, int count) {
    std::vector<Group> g;
    for (int i = 0; i < count; ++i) g.push_back({first + i, 1000 + 200 * i, 100 + 50 * i, 5 + i, 10});
    return g;
}

inline std::string AccountTable(const std::vector<Group>& groups) {
    std::string s = "[";
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        s += std::string(i > 0 ? "," : "") + "{\"ObjectGroupID\":" + std::to_string(g.id) +
             ",\"ObjectGroupTexture\":\"group_" + std::to_string(g.id) +
             "\",\"UnClockExpend\":" + std::to_string(g.unlockCost) +
             ",\"UpgradeExpend\":" + std::to_string(g.upgradeCost) +
             ",\"UnClockEarning\":" + std::to_string(g.earning) + ",\"UpgradeEarning\":" + std::to_string(g.earning) +
             ",\"MaxUpgrade\":" + std::to_string(g.maxUpgrade) + "}";
    }
    return s + "]";
}

// `levels` level rows, all on conveyor c1 and cup cupA.
inline std::string SceneTable(int levels) {
    std::string s = "[";
    for (int i = 1; i <= levels; ++i) {
        s += std::string(i > 1 ? "," : "") + "{\"ScenesID\":" + std::to_string(i) +
             ",\"ConveyorID\":\"c1\",\"CupIDs\":\"cupA\",\"BackgroundColor\":\"sky\",\"ObjectPut\":\"1,1,1\","
             "\"GapPut\":\"1,1,2\",\"CreateInterval\":\"0.5\",\"CupWaterColor\":\"1,2,3,4\",\"ObjectPutSum\":1,"
             "\"FixedBonus\":10}";
    }
    return s + "]";
}

struct Save {
    int level = 1;
    int gold = 0;
    int group = 10;
    int upgrade = 1;
};

inline std::string PlayerXml(const Save& s) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PlayerInfo>\n\t<Player ID=\"1\">\n\t\t<PlayerLevel>" +
           std::to_string(s.level) + "</PlayerLevel>\n\t\t<PlayerGold>" + std::to_string(s.gold) +
           "</PlayerGold>\n\t\t<PlayerMachineID>1</PlayerMachineID>\n\t\t<PlayerObjectGroupID>" +
           std::to_string(s.group) + "</PlayerObjectGroupID>\n\t\t<PlayerUpgradeNum>" + std::to_string(s.upgrade) +
           "</PlayerUpgradeNum>\n\t</Player>\n</PlayerInfo>\n";
}

inline std::string Shipped(const std::string& relative) {
    const std::optional<std::string> text =
        host::ReadFile(host::Resources::Root() / relative, host::read_limit::kTemplate);
    EXPECT_TRUE(text.has_value()) << "the shipped asset " << relative << " is missing";
    return text.value_or("");
}

class MainPageTest : public ::testing::Test {
protected:
    MainPageTest() {
        // Read before the asset root moves to the temporary folder.
        const std::string canvas = Shipped("UI/Canvas.tpl.json");
        const std::string page = Shipped("UI/MainPagePanel.tpl.json");
        const std::string card = Shipped("UI/ObjGroupGridPanel.tpl.json");
        // A card picture of the group pictures' size (the game draws the shipped ones).
        picture_ = host::EncodePng(120, 120, std::vector<std::uint8_t>(120 * 120 * 4, 255));
        // The top bar's pictures: the title the game draws its bar with, and the gold coin.
        const std::string logo = Shipped("Textures/Logo.png"), coin = Shipped("Textures/Coin.png");
        tw.Asset("Textures/Logo.png", logo);
        tw.Asset("Textures/Coin.png", coin);
        tw.Asset("UI/Canvas.tpl.json", canvas);
        tw.Asset("UI/MainPagePanel.tpl.json", page);
        tw.Asset("UI/ObjGroupGridPanel.tpl.json", card);
        tw.Asset("UI/GamePanel.tpl.json", R"({"name": "GamePanel"})");
        tw.Asset("SceneInfo.json", SceneTable(30));
        tw.Asset("ConveyorInfo.json",
                 R"([{"ConveyorID": "c1", "ConveyorName": "belt", "ConveyorSpeed": 1.5, "ConveyorStyle": "wood"}])");
        tw.Asset("ObjectInfo.json", R"([{"ObjectID": 1, "ObjectName": "apple", "ObjectFlowColor": "200,0,0,255",
                                        "ObjectOutPut": 3, "ObjectInterval": 0.5}])");
        tw.Asset("CupInfo.json",
                 R"([{"CupID": "cupA", "CupModelType": "small", "CupMaxCapacity": 12, "CupPassCapacity": 9}])");
        tw.Asset("GearInfo.json", R"([{"GearID": 1, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,1"}])");
        tw.Asset("PlayerInfo.xml", PlayerXml(Save{}));
        tw.Asset("GoodsInfo.xml",
                 "<GoodsInfo><Goods ID=\"1\"><GoodsName>Mallet</GoodsName><GoodsValue>1,2,3</GoodsValue>"
                 "<GoodsPrice>0</GoodsPrice><GoodsClock>False</GoodsClock></Goods></GoodsInfo>");
        // The top bar is a picture the game draws (with the logo), not a file.
        game::RegisterMadePictures();
        game::RegisterGamePanels();
        My::UI::PanelRegistry::Register<StandInGamePanel>("GamePanel");
        StandInGamePanel::Journal().clear();
    }
    ~MainPageTest() override {
        // The catalogue outlives the test: the game's own classes go back in.
        game::RegisterGamePanels();
        StandInGamePanel::Journal().clear();
    }

    void SetGroups(const std::vector<Group>& groups) {
        tw.Asset("AccountInfo.json", AccountTable(groups));
        for (const Group& g : groups) tw.Asset("Textures/group_" + std::to_string(g.id) + ".png", picture_);
    }

    // Writes the save, builds the scene and opens the main page on Layer2
    // (its first frame included).
    void Start(const Save& save, const std::vector<Group>& groups = Groups(10, 4)) {
        SetGroups(groups);
        WriteSave(save);
        tw->CreateObject("DataCenter")->AddComponent<data::DataCenter>();
        host::SceneObject* entry = tw->CreateObject("GameEntry");
        tw->CreateObject("Platform", entry)->AddComponent<platform::PlatformComponent>();
        entry->AddComponent<platform::GameEntry>();
        ui().InitUI();
        ui().OpenUI("MainPagePanel", My::UI::kNoArg, My::UI::UILayer::Layer2);
        tw.Step(2);
    }

    void WriteSave(const Save& save) {
        std::ofstream(tw.dataDir() / "PlayerInfo.xml", std::ios::binary) << PlayerXml(save);
    }
    // The save as the next refresh reads it.
    data::PlayerInfo Saved() {
        data::FileOperate::GetPlayerInfo((tw.dataDir() / "PlayerInfo.xml").string(), "PlayerInfo");
        return data::PlayerInfoDic::playerInfoDic.At("1");
    }
    std::string SaveText() const { return host::ReadFile(tw.dataDir() / "PlayerInfo.xml").value_or("<missing>"); }

    My::UI::UIMgr& ui() { return My::UI::UIMgr::Instance(); }
    data::DataCenter& dc() { return data::DataCenter::Instance(); }
    platform::PlatformComponent& platformComponent() { return platform::GameEntry::Platform(); }

    My::UI::Panel::MainPagePanel* Page() {
        return dynamic_cast<My::UI::Panel::MainPagePanel*>(ui().GetPanel("MainPagePanel"));
    }
    host::SceneObject& PageObject() {
        My::UI::Panel::MainPagePanel* page = Page();
        if (page == nullptr) throw host::GameError("no main page is open");
        return page->Object();
    }
    // An element of the open main page by its path under the page.
    host::SceneObject& Element(const std::string& path) {
        host::SceneObject* o = PageObject().FindChild(path);
        if (o == nullptr) throw host::GameError("the main page has no \"" + path + "\"");
        return *o;
    }
    std::string TextOf(host::SceneObject& o) { return o.GetComponent<host::Text>()->GetText(); }

    // The live cards of the list, in list order (cards being destroyed left out).
    std::vector<My::UI::Panel::ObjGroupGridPanel*> Cards() {
        std::vector<My::UI::Panel::ObjGroupGridPanel*> out;
        host::SceneObject& content = Element("ActSV/Content");
        for (std::size_t i = 0; i < content.ChildCount(); ++i) {
            host::SceneObject* c = content.Child(i);
            if (c->DestroyPending()) continue;
            out.push_back(c->GetComponent<My::UI::Panel::ObjGroupGridPanel>());
        }
        return out;
    }
    std::vector<std::string> CardIds() {
        std::vector<std::string> ids;
        for (auto* c : Cards()) ids.push_back(c->objGrpId);
        return ids;
    }
    host::SceneObject& CardPart(std::size_t index, const std::string& path) {
        auto cards = Cards();
        if (index >= cards.size()) throw host::GameError("no card " + std::to_string(index));
        host::SceneObject* o = cards[index]->Object().FindChild(path);
        if (o == nullptr) throw host::GameError("a card has no \"" + path + "\"");
        return *o;
    }

    // --- the pointer --------------------------------------------------------
    host::Canvas& UiCanvas() { return *ui().UIRoot()->GetComponent<host::Canvas>(); }
    host::Rect CanvasRectOf(host::SceneObject& o) {
        host::UiSystem::Of(tw.world()).Refresh();
        host::RectTransform* rt = host::RectTransform::Of(o);
        if (rt == nullptr) throw host::GameError("\"" + o.Name() + "\" has no rect");
        return rt->CanvasRect();
    }
    // The element's centre in screen pixels.
    host::Vec2 ScreenCentre(host::SceneObject& o) { return UiCanvas().CanvasToScreen(CanvasRectOf(o).Center()); }
    // The topmost receiving element under a screen position.
    host::SceneObject* TopmostAt(host::Vec2 screen) {
        host::UiSystem& uis = host::UiSystem::Of(tw.world());
        uis.Refresh();
        return uis.Router().TopmostAt(screen);
    }
    // A press and release at the element's centre, then one frame.
    void Press(host::SceneObject& o) {
        const host::Vec2 at = ScreenCentre(o);
        tw.PointerDown(at);
        tw.PointerUp(at);
        tw.Step();
    }
    void Drag(host::Vec2 from, host::Vec2 to, int steps = 10) {
        tw.PointerDown(from);
        tw.Step();
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            tw.PointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            tw.Step();
        }
        tw.PointerUp(to);
        tw.Step();
    }

    int Count(const std::vector<std::string>& lines, const std::string& text) {
        int n = 0;
        for (const auto& l : lines) n += l == text;
        return n;
    }

    host::testing::TestWorld tw;
    std::string picture_;
};

}  // namespace mainpagetest
