// Stand-in panels under the game's panel names, journaling their hooks and
// operations, and a temporary asset root holding the shipped UI root and
// small panel templates.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/scene.h"
#include "host/io/resources.h"
#include "host/testing/test_world.h"
#include "ui/base_ui.h"
#include "ui/panel_registry.h"
#include "ui/ui_mgr.h"

namespace uitest {

using Lines = std::vector<std::string>;

inline Lines& Journal() {
    static Lines lines;
    return lines;
}
// Swapping with an empty vector returns the lines and clears the journal in one step, so a second
// call gives only what was noted in between.
inline Lines Take() {
    Lines out;
    out.swap(Journal());
    return out;
}

class StandInPanel : public My::UI::BaseUI {
public:
    My::UI::PanelArg initArg, openArg;
    // Runs in the creation hook when set (a popup's broadcast, say).
    static std::function<void()>& OnCreateHook() {
        static std::function<void()> hook;
        return hook;
    }

    void InitPanel(const My::UI::PanelArg& o) override {
        // Noted before the base call, so lines journaled from inside that call come after this
        // one.
        Note("Init");
        initArg = o;
        BaseUI::InitPanel(o);
    }
    void OpenPanel(const My::UI::PanelArg& o, My::UI::UILayer layer) override {
        Note("Open");
        openArg = o;
        BaseUI::OpenPanel(o, layer);
    }

protected:
    virtual const char* Label() const = 0;
    void OnCreate() override {
        Note("Create");
        // Calling an empty std::function throws, hence the test first.
        if (OnCreateHook()) OnCreateHook()();
    }
    void OnDestroy() override { Note("Destroy"); }

private:
    // Label() is virtual, which gives lines such as "GamePanel:Init" from this one base.
    void Note(const char* what) { Journal().push_back(std::string(Label()) + ":" + what); }
};

#define UITEST_STAND_IN(Name)                                \
    class Name final : public StandInPanel {                 \
        const char* Label() const override { return #Name; } \
    }
UITEST_STAND_IN(MainPagePanel);
UITEST_STAND_IN(GamePanel);
UITEST_STAND_IN(PopFullPanel);
UITEST_STAND_IN(PopUnFullPanel);
#undef UITEST_STAND_IN

// A file that cannot be opened gives an empty string, not an error, so the caller has to check.
inline std::string ShippedText(const std::string& relative) {
    std::ifstream in(host::Resources::Root() / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// MainPagePanel's template carries its component; GamePanel's does not (it
// gets one added) and its root has another name and a placement;
// PopFullPanel's is stored inactive; PopUnFullPanel's carries its component.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        const std::string canvas = ShippedText("UI/Canvas.tpl.json");
        // An EXPECT, because the ASSERT macros cannot be used in a constructor.
        EXPECT_FALSE(canvas.empty()) << "the shipped UI root template is missing";
        tw.Asset("UI/Canvas.tpl.json", canvas);
        tw.Asset("UI/MainPagePanel.tpl.json",
                 R"({"name": "MainPagePanel", "components": [{"type": "MainPagePanel"}]})");
        tw.Asset("UI/GamePanel.tpl.json",
                 R"({"name": "HudRoot", "position": [1, 2, 0], "children": [{"name": "Gear"}]})");
        tw.Asset("UI/PopFullPanel.tpl.json", R"({"name": "PopFullPanel", "active": false})");
        tw.Asset("UI/PopUnFullPanel.tpl.json",
                 R"({"name": "PopUnFullPanel", "components": [{"type": "PopUnFullPanel"}]})");
        My::UI::PanelRegistry::Register<MainPagePanel>("MainPagePanel");
        My::UI::PanelRegistry::Register<GamePanel>("GamePanel");
        My::UI::PanelRegistry::Register<PopFullPanel>("PopFullPanel");
        My::UI::PanelRegistry::Register<PopUnFullPanel>("PopUnFullPanel");
        StandInPanel::OnCreateHook() = nullptr;
        Journal().clear();
    }
    ~UiTest() override {
        StandInPanel::OnCreateHook() = nullptr;
        // The member tw is destroyed after this body, so lines noted during its teardown land
        // behind this clear; the next fixture's constructor drops them.
        Journal().clear();
    }

    My::UI::UIMgr& ui() { return My::UI::UIMgr::Instance(); }
    host::SceneObject* Layer(const char* name) { return ui().UIRoot()->FindChild(name); }

    host::testing::TestWorld tw;
};

}  // namespace uitest
