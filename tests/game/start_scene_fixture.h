// Shared set-up of the tests that run the real start scene: a test world with
// a seeded random source over a copy of the shipped assets in a temporary
// asset root, the game's catalogue, and small stand-in panels under the
// panel names (templates "UI/<name>" written into the copy), so the level-run
// flow can be driven without the real panels: the stand-in main page's start
// button does what the real one does for the flow (close the main page, open
// the HUD on Layer3, broadcast GameEnter "进入游戏"); the HUD's back button and
// the popups' buttons leave the run with GameExit, and the popups broadcast
// GamePause when created. Buttons sit at fixed screen positions and are
// pressed with pointer events routed by the UI (the canvases of the scene and
// of the UI root). Tests may replace any table with a small one of their own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/records.h"
#include "framework/event_center.h"
#include "game/component_catalogue.h"
#include "game/game_state.h"
#include "gameplay/cup_control.h"
#include "gameplay/cups_ctr_manager.h"
#include "host/core/scene.h"
#include "host/io/resources.h"
#include "host/testing/test_world.h"
#include "host/ui/button.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "ui/base_ui.h"
#include "ui/panel/game_panel.h"
#include "ui/panel_registry.h"
#include "ui/ui_mgr.h"

namespace level_test {

using My::UI::UILayer;

// Screen positions (pixels of the 1080 x 1920 reference screen, y up).
inline constexpr host::Vec2 kCentre{540, 960};
inline constexpr host::Vec2 kHudBack{120, 1800};
inline constexpr host::Vec2 kBelowBelt{540, 500};  // on the touch area, below the belt

// Panel creations and button presses in order.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

// A stand-in panel: notes its creation and wires the button named by
// ButtonName() (a child of the panel) to Press().
class StandIn : public My::UI::BaseUI {
protected:
    virtual const char* Label() const = 0;
    virtual const char* ButtonName() const = 0;
    virtual void Press() = 0;
    void OnCreate() override {
        Journal().push_back(std::string(Label()) + " create");
        if (host::SceneObject* b = Object().FindChild(ButtonName())) {
            if (auto* button = b->GetComponent<host::Button>()) button->onClick.Add([this] { Press(); });
        }
    }
    static My::UI::UIMgr& Ui() { return My::UI::UIMgr::Instance(); }
};

class MainPage final : public StandIn {
    const char* Label() const override { return "MainPagePanel"; }
    const char* ButtonName() const override { return "StartBtn"; }
    void Press() override {
        Journal().push_back("start");
        Ui().CloseUI("MainPagePanel", true);
        Ui().OpenUI("GamePanel", My::UI::kNoArg, UILayer::Layer3);
        fw::EventCenter::Broadcast<std::string>(fw::EventCode::GameEnter, "进入游戏");
    }
};

class Hud final : public StandIn {
    const char* Label() const override { return "GamePanel"; }
    const char* ButtonName() const override { return "BackBtn"; }
    void Press() override {
        Journal().push_back("back");
        Ui().CloseUI("GamePanel", true);
        Ui().OpenUI("MainPagePanel", My::UI::kNoArg, UILayer::Layer2);
        fw::EventCenter::Broadcast(fw::EventCode::GameExit);
    }
};

class WinPopup final : public StandIn {
    const char* Label() const override { return "PopFullPanel"; }
    const char* ButtonName() const override { return "BackBtn"; }
    void OnCreate() override {
        StandIn::OnCreate();
        fw::EventCenter::Broadcast(fw::EventCode::GamePause);
    }
    void Press() override {
        Journal().push_back("win back");
        Ui().CloseUI("PopFullPanel", true);
        Ui().OpenUI("MainPagePanel", UILayer::Layer3, UILayer::Layer3);
        fw::EventCenter::Broadcast(fw::EventCode::GameExit);
    }
};

class LossPopup final : public StandIn {
    const char* Label() const override { return "PopUnFullPanel"; }
    const char* ButtonName() const override { return "CloseBtn"; }
    void OnCreate() override {
        StandIn::OnCreate();
        fw::EventCenter::Broadcast(fw::EventCode::GamePause);
    }
    void Press() override {
        Journal().push_back("loss close");
        Ui().CloseUI("PopUnFullPanel", true);
        Ui().OpenUI("MainPagePanel", My::UI::kNoArg, UILayer::Layer2);
        fw::EventCenter::Broadcast(fw::EventCode::GameExit);
    }
};

// A full-screen panel (its background receives, so it blocks the touch
// area) with one button in the middle; or the HUD: a root that does not
// receive and a back button in the top-left corner.
inline std::string PanelTemplate(const std::string& name, const std::string& button, bool hud = false) {
    const std::string background = hud ? "" : R"(, {"type": "Image", "settings": {"color": [0, 0, 0, 0.6]}})";
    const std::string place = hud ? R"("anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [120, -120])"
                                  : R"("anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5])";
    return R"({"name": ")" + name + R"(", "components": [
        {"type": "RectTransform", "settings": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}})" +
           background + R"(],
      "children": [{"name": ")" +
           button + R"(", "components": [{"type": "RectTransform", "settings": {)" + place +
           R"(, "sizeDelta": [200, 200]}},
        {"type": "Image"}, {"type": "Button"}]}]})";
}

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void ResetStatics() {
    game::ResetGameState();
    Journal().clear();
}

// Resets the process-wide holders before the world is made and after it is
// gone (components remove their listeners while the world is torn down).
struct StaticsReset {
    StaticsReset() { ResetStatics(); }
    ~StaticsReset() { ResetStatics(); }
};

inline void RegisterStandInPanels() {
    My::UI::PanelRegistry::Register<MainPage>("MainPagePanel");
    My::UI::PanelRegistry::Register<Hud>("GamePanel");
    My::UI::PanelRegistry::Register<WinPopup>("PopFullPanel");
    My::UI::PanelRegistry::Register<LossPopup>("PopUnFullPanel");
}

// The shipped asset root, as the build knows it (before a test moves it).
inline const std::filesystem::path& ShippedRoot() {
    static const std::filesystem::path root = host::Resources::Root();
    return root;
}

class StartSceneWorld {
public:
    explicit StartSceneWorld(std::uint64_t seed = 11, double dt = 1.0 / 60.0) : tw(dt, seed) {
        game::RegisterGameComponents();
        RegisterStandInPanels();
        const std::filesystem::path shipped = ShippedRoot();
        tw.UseTempAssets();
        std::filesystem::copy(
            shipped, host::Resources::Root(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        tw.Asset("UI/MainPagePanel.tpl.json", PanelTemplate("MainPagePanel", "StartBtn"));
        tw.Asset("UI/GamePanel.tpl.json", PanelTemplate("GamePanel", "BackBtn", true));
        tw.Asset("UI/PopFullPanel.tpl.json", PanelTemplate("PopFullPanel", "BackBtn"));
        tw.Asset("UI/PopUnFullPanel.tpl.json", PanelTemplate("PopUnFullPanel", "CloseBtn"));
    }

    // The real HUD (class and shipped template) instead of the stand-in.
    void UseRealHud() {
        My::UI::PanelRegistry::Register<My::UI::Panel::GamePanel>("GamePanel");
        tw.Asset("UI/GamePanel.tpl.json", ReadText(ShippedRoot() / "UI/GamePanel.tpl.json"));
    }
    // Where an element of the UI root is on the screen: the centre of its rect.
    host::Vec2 ScreenCentre(const host::SceneObject& o) {
        host::UiSystem::Of(tw.world()).Refresh();
        const host::RectTransform* rt = host::RectTransform::Of(o);
        const host::Canvas* canvas = o.GetComponentInParent<host::Canvas>();
        if (rt == nullptr || canvas == nullptr) return {};
        return canvas->CanvasToScreen(rt->CanvasRect().Center());
    }

    // Replaces a table (or any asset) of the copy before the scene is built.
    void Asset(const std::string& relative, const std::string& content) { tw.Asset(relative, content); }

    // Builds the start scene and runs its first frame (the main page opens).
    void Build() {
        tw->Instantiate("Scenes/Start");
        tw.Step();
    }

    // A tap: down and up at the same place, one frame each.
    void Tap(host::Vec2 at) {
        tw.PointerDown(at);
        tw.Step();
        tw.PointerUp(at);
        tw.Step();
    }
    // Presses the main page's start button; the run begins in that frame.
    void PressStart() { Tap(kCentre); }

    host::SceneObject* Carrier() { return tw->Find("ConveyorEnity"); }
    host::SceneObject* Cups() { return tw->Find("Cups"); }
    gameplay::CupControl* Cup(std::size_t i) {
        host::SceneObject* c = Cups() != nullptr ? Cups()->Child(i) : nullptr;
        return c != nullptr ? c->GetComponent<gameplay::CupControl>() : nullptr;
    }
    // The cup whose component is enabled, or null.
    gameplay::CupControl* CurrentCup() {
        host::SceneObject* row = Cups();
        for (std::size_t i = 0; row != nullptr && i < row->ChildCount(); ++i) {
            auto* c = row->Child(i)->GetComponent<gameplay::CupControl>();
            if (c != nullptr && c->Enabled()) return c;
        }
        return nullptr;
    }
    bool Open(const char* panel) { return My::UI::UIMgr::Instance().GetPanel(panel) != nullptr; }
    std::size_t Count(const std::vector<std::string>& lines, const std::string& text) {
        std::size_t n = 0;
        for (const std::string& l : lines) n += l == text ? 1 : 0;
        return n;
    }

    StaticsReset reset_;
    host::testing::TestWorld tw;
};

}  // namespace level_test
