// The panel manager over stand-in panels and a temporary asset root: the UI
// root, first and repeated opens, closes with and without destroy, the
// "NotContains" line, and every failure recording nothing.
#include <string>
#include <variant>

#include "framework/event_center.h"
#include "host/core/error.h"
#include "host/io/template.h"
#include "ui_fixture.h"

namespace {

using My::UI::BaseUI;
using My::UI::kNoArg;
using My::UI::PanelArg;
using My::UI::UILayer;
using My::UI::UIMgr;
using uitest::Lines;
using uitest::Take;
using uitest::UiTest;

// Runs the call and returns the text of the GameError it raised, so a test can look for a name
// inside the message. A call that returns normally gives "<no error>", which a test can compare
// against. Exceptions of other types are not caught here and fail the test.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const host::GameError& e) {
        return e.what();
    }
    return "<no error>";
}

// --- the instance and the UI root ---------------------------------------------

TEST_F(UiTest, TheInstanceIsOneObjectWhoseRecordsSurviveBetweenReads) {
    UIMgr& first = UIMgr::Instance();
    first.InitUI();
    first.OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
    UIMgr& second = UIMgr::Instance();
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(second.IsRecorded("MainPagePanel"));
}

TEST_F(UiTest, TheUIRootIsMadeOnceFromTheCanvasTemplateAndNamedCanvas) {
    host::SceneObject* root = ui().UIRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Canvas");
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(ui().UIRoot(), root);
    // UIRoot has been asked for several times by now, so a single root object shows that repeated
    // calls reuse the first canvas.
    EXPECT_EQ(tw->Roots().size(), 1u);
}

TEST_F(UiTest, TheShippedCanvasHasFiveActiveLayerNodesInOrder) {
    host::SceneObject* root = ui().UIRoot();
    ASSERT_EQ(root->ChildCount(), 5u);
    for (int i = 0; i < 5; ++i) {
        host::SceneObject* layer = root->Child(static_cast<std::size_t>(i));
        // Child indexes start at 0 and layer names at 1, so child 0 must be Layer1 and child 4
        // must be Layer5.
        EXPECT_EQ(layer->Name(), "Layer" + std::to_string(i + 1));
        EXPECT_TRUE(layer->ActiveInHierarchy());
    }
}

TEST_F(UiTest, InitUIKeepsTheRootAcrossSceneLoads) {
    ui().InitUI();
    host::SceneObject* root = ui().UIRoot();
    EXPECT_TRUE(root->KeepOnLoad());
    // Loading a scene drops root objects that are not marked to be kept, so the canvas is still
    // found only because InitUI marked it.
    tw->LoadScene(host::ParseTemplate(R"({"name": "Next"})", "next"));
    EXPECT_EQ(ui().UIRoot(), root);
    EXPECT_EQ(tw->Find("Canvas"), root);
}

TEST_F(UiTest, ADestroyedRootIsMadeAgainOnTheNextRequest) {
    host::SceneObject* root = ui().UIRoot();
    tw->Destroy(root);
    // Destroy takes effect at the end of the frame. Without this step the old canvas would still
    // exist when the root is requested again.
    tw.Step();
    host::SceneObject* again = ui().UIRoot();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Name(), "Canvas");
    EXPECT_EQ(tw->Roots().size(), 1u);
}

TEST_F(UiTest, AMissingCanvasTemplateRaises) {
    std::filesystem::remove(host::Resources::Root() / "UI/Canvas.tpl.json");
    host::Resources::ClearCache();
    EXPECT_THROW(ui().UIRoot(), host::GameError);
    EXPECT_TRUE(tw->Roots().empty());
}

// --- opening ---------------------------------------------------------------------

TEST_F(UiTest, AFirstOpenCreatesInitialisesOpensAndRecordsThePanel) {
    ui().InitUI();
    ui().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
    EXPECT_EQ(Take(), (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open"}));
    BaseUI* panel = ui().GetPanel("MainPagePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Object().Parent(), Layer("Layer2"));
    EXPECT_TRUE(panel->Object().ActiveInHierarchy());
    EXPECT_EQ(panel->parentLayer, UILayer::Layer2);
    EXPECT_EQ(ui().RecordCount(), 1u);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(UiTest, ThePanelObjectIsNamedExactlyAfterThePanel) {
    ui().InitUI();
    ui().OpenUI("GamePanel", kNoArg, UILayer::Layer3);  // its template's root is "HudRoot"
    BaseUI* panel = ui().GetPanel("GamePanel");
    ASSERT_NE(panel, nullptr);
    // Only the root object is renamed, from "HudRoot" to the panel name. Its children keep their
    // template names, as the Gear lookup below shows.
    EXPECT_EQ(panel->Object().Name(), "GamePanel");
    EXPECT_EQ(tw->Find("GamePanel"), &panel->Object());
    EXPECT_EQ(tw->Find("Layer3/GamePanel/Gear")->Name(), "Gear");
}

TEST_F(UiTest, ATemplateWithoutThePanelComponentGetsOneAdded) {
    ui().InitUI();
    ui().OpenUI("GamePanel", kNoArg, UILayer::Layer3);
    host::SceneObject* o = tw->Find("GamePanel");
    ASSERT_NE(o, nullptr);
    // The query by base class also counts derived panels, so a count of one means that the added
    // GamePanel component is the only panel on the object.
    EXPECT_EQ(o->GetComponents<BaseUI>().size(), 1u);
    EXPECT_NE(o->GetComponent<uitest::GamePanel>(), nullptr);
    EXPECT_EQ(Take(), (Lines{"GamePanel:Create", "GamePanel:Init", "GamePanel:Open"}));
}

TEST_F(UiTest, ATemplateCarryingThePanelComponentGetsNoSecondOne) {
    ui().InitUI();
    ui().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
    // This template already holds its panel component, so adding one without looking first would
    // make the count 2.
    EXPECT_EQ(tw->Find("MainPagePanel")->GetComponents<BaseUI>().size(), 1u);
}

TEST_F(UiTest, OpeningKeepsTheTemplatesLocalPlacementUnderTheLayer) {
    ui().InitUI();
    // The layer is shifted so that local and world placement differ. The template's local (1, 2,
    // 0) must stay as it is and give world (1, 12, 0).
    Layer("Layer3")->SetLocalPosition({0, 10, 0});
    ui().OpenUI("GamePanel", kNoArg, UILayer::Layer3);
    host::SceneObject* o = tw->Find("GamePanel");
    EXPECT_EQ(o->LocalPosition(), host::Vec3(1, 2, 0));
    EXPECT_EQ(o->Position(), host::Vec3(1, 12, 0));
}

TEST_F(UiTest, TheArgumentReachesInitAndOpen) {
    ui().InitUI();
    // UILayer::Layer3 appears twice with different roles: the first is the argument handed to the
    // panel, the second picks the layer node to place it under.
    ui().OpenUI("PopUnFullPanel", PanelArg{UILayer::Layer3}, UILayer::Layer3);
    auto* panel = dynamic_cast<uitest::StandInPanel*>(ui().GetPanel("PopUnFullPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(std::holds_alternative<UILayer>(panel->initArg));
    EXPECT_EQ(std::get<UILayer>(panel->initArg), UILayer::Layer3);
    EXPECT_TRUE(std::holds_alternative<UILayer>(panel->openArg));
}

TEST_F(UiTest, OpeningARecordedPanelAgainOnlyReopensIt) {
    ui().InitUI();
    ui().OpenUI("PopUnFullPanel", PanelArg{UILayer::Layer3}, UILayer::Layer3);
    BaseUI* first = ui().GetPanel("PopUnFullPanel");
    ui().OpenUI("PopUnFullPanel", PanelArg{UILayer::Layer3}, UILayer::Layer3);
    EXPECT_EQ(ui().GetPanel("PopUnFullPanel"), first);
    // The second open skips creation and Init and goes straight to Open. Setup that must run once
    // per panel object belongs in Init, and work for each showing belongs in Open.
    EXPECT_EQ(Take(),
              (Lines{"PopUnFullPanel:Create", "PopUnFullPanel:Init", "PopUnFullPanel:Open", "PopUnFullPanel:Open"}));
    EXPECT_EQ(tw->Find("Layer3")->ChildCount(), 1u);
}

TEST_F(UiTest, OpeningARecordedPanelOnAnotherLayerMovesItThere) {
    ui().InitUI();
    ui().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
    ui().OpenUI("MainPagePanel", kNoArg, UILayer::Layer3);
    BaseUI* panel = ui().GetPanel("MainPagePanel");
    EXPECT_EQ(panel->Object().Parent(), Layer("Layer3"));
    EXPECT_EQ(panel->parentLayer, UILayer::Layer3);
    // The panel was moved and not copied, so nothing is left under its first layer.
    EXPECT_EQ(Layer("Layer2")->ChildCount(), 0u);
}

TEST_F(UiTest, APanelStoredInactiveIsCreatedWhenItOpens) {
    ui().InitUI();
    ui().OpenUI("PopFullPanel", kNoArg, UILayer::Layer3);
    // The creation hook runs when an object first becomes active. This template is stored
    // inactive, so Init and Open are logged first and Create comes last, when opening activates
    // the object. A panel stored this way cannot rely on its creation hook having run before Init.
    EXPECT_EQ(Take(), (Lines{"PopFullPanel:Init", "PopFullPanel:Open", "PopFullPanel:Create"}));
    EXPECT_TRUE(tw->Find("PopFullPanel")->ActiveInHierarchy());
}

TEST_F(UiTest, ACreationHookRunsInsideTheOpenAndMayCloseAnotherPanel) {
    ui().InitUI();
    ui().OpenUI("GamePanel", kNoArg, UILayer::Layer3);
    // Discards the lines from opening GamePanel, so that the comparison at the end covers only
    // what the popup's open sets off.
    Take();
    int pauses = 0;
    auto pause = fw::CallBack<>::Of([&pauses] { ++pauses; });
    fw::EventCenter::AddListener(fw::EventCode::GamePause, pause);
    // The hook calls back into the manager while OpenUI for the popup is still running, and
    // removes another panel's record in the middle of it. It is set only after GamePanel has been
    // created, so that panel does not trigger it.
    uitest::StandInPanel::OnCreateHook() = [] {
        fw::EventCenter::Broadcast(fw::EventCode::GamePause);
        UIMgr::Instance().CloseUI("GamePanel", true);
    };
    ui().OpenUI("PopUnFullPanel", kNoArg, UILayer::Layer3);
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(ui().IsRecorded("GamePanel"));
    EXPECT_TRUE(ui().IsRecorded("PopUnFullPanel"));
    uitest::StandInPanel::OnCreateHook() = nullptr;
    // GamePanel was closed during the open, but its Destroy line appears only once the frame ends,
    // which puts it after the popup's own lines.
    tw.Step();
    EXPECT_EQ(Take(),
              (Lines{"PopUnFullPanel:Create", "PopUnFullPanel:Init", "PopUnFullPanel:Open", "GamePanel:Destroy"}));
    // The callback holds a reference to the local counter, so it must be removed before the test
    // returns.
    fw::EventCenter::RemoveListener(fw::EventCode::GamePause, pause);
}

// --- closing ---------------------------------------------------------------------

TEST_F(UiTest, ClosingWithDestroyForgetsThePanelAndTheNextOpenMakesANewOne) {
    ui().InitUI();
    ui().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
    const host::Ref<BaseUI> first(ui().GetPanel("MainPagePanel"));
    ui().CloseUI("MainPagePanel", true);
    // The record goes at once, while the object lasts until the frame ends. Between the two, the
    // manager no longer knows a panel that still exists in the scene.
    EXPECT_FALSE(ui().IsRecorded("MainPagePanel"));
    tw.Step();
    EXPECT_FALSE(first);
    ui().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
    // Destroy stands before the second Create because a frame was stepped between the close and
    // the next open.
    EXPECT_EQ(Take(),
              (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open", "MainPagePanel:Destroy",
                     "MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open"}));
    EXPECT_EQ(Layer("Layer2")->ChildCount(), 1u);
}

TEST_F(UiTest, APanelClosedWithDestroyLastsUntilTheEndOfTheFrame) {
    ui().InitUI();
    ui().OpenUI("GamePanel", kNoArg, UILayer::Layer3);
    BaseUI* panel = ui().GetPanel("GamePanel");
    const host::ObjectRef o(&panel->Object());
    ui().CloseUI("GamePanel", true);
    // Code that closes its own panel can still use the object for the rest of this frame; only the
    // step below removes it.
    EXPECT_TRUE(o);
    EXPECT_TRUE(o->DestroyPending());
    tw.Step();
    EXPECT_FALSE(o);
}

TEST_F(UiTest, ClosingTwiceDestroysOnceThenLogsNotContains) {
    ui().InitUI();
    ui().OpenUI("GamePanel", kNoArg, UILayer::Layer3);
    ui().CloseUI("GamePanel", true);
    // A close that finds its record logs nothing. The second close comes in the same frame, when
    // the object still exists, so the line depends on the record and not on the object.
    EXPECT_TRUE(tw.Infos().empty());
    ui().CloseUI("GamePanel", true);
    EXPECT_EQ(tw.Infos(), (Lines{"NotContains"}));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(UiTest, ClosingANameNeverOpenedOnlyLogsNotContains) {
    ui().CloseUI("PopFullPanel", false);
    ui().CloseUI("Nothing", true);
    EXPECT_EQ(tw.Infos(), (Lines{"NotContains", "NotContains"}));
    EXPECT_TRUE(tw.Errors().empty());
    // InitUI was not called, so the empty scene also shows that closing does not create the UI
    // root as a side effect.
    EXPECT_TRUE(tw->Roots().empty());
}

TEST_F(UiTest, ClosingWithoutDestroyHidesThePanelAndTheNextOpenShowsTheSameOne) {
    ui().InitUI();
    ui().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
    BaseUI* panel = ui().GetPanel("MainPagePanel");
    ui().CloseUI("MainPagePanel", false);
    // A close without destroy keeps the record. That is why the next open finds the same object
    // and runs Open without another Create or Init.
    EXPECT_TRUE(ui().IsRecorded("MainPagePanel"));
    EXPECT_FALSE(panel->Object().ActiveSelf());
    tw.Step();
    ui().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
    EXPECT_EQ(ui().GetPanel("MainPagePanel"), panel);
    EXPECT_TRUE(panel->Object().ActiveSelf());
    EXPECT_EQ(Take(),
              (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open", "MainPagePanel:Open"}));
}

TEST_F(UiTest, APanelDestroyedBehindTheManagersBackStaysRecordedAndIsMadeAnewOnOpen) {
    ui().InitUI();
    ui().OpenUI("GamePanel", kNoArg, UILayer::Layer3);
    // The object is destroyed through the scene and not through CloseUI, so the manager is not
    // told and its record outlives the panel.
    tw->Destroy(tw->Find("GamePanel"));
    tw.Step();
    ui().CloseUI("GamePanel", true);  // the panel is gone: nothing to close, the record stays
    EXPECT_TRUE(ui().IsRecorded("GamePanel"));
    // A recorded name can have no live panel, so IsRecorded being true does not mean that GetPanel
    // returns an object. Callers have to check the pointer.
    EXPECT_EQ(ui().GetPanel("GamePanel"), nullptr);
    EXPECT_TRUE(tw.Infos().empty());
    ui().OpenUI("GamePanel", kNoArg, UILayer::Layer3);
    ASSERT_NE(ui().GetPanel("GamePanel"), nullptr);
    // The stale record does not turn the second open into a plain reopen: the new object goes
    // through Create and Init again.
    EXPECT_EQ(Take(), (Lines{"GamePanel:Create", "GamePanel:Init", "GamePanel:Open", "GamePanel:Destroy",
                             "GamePanel:Create", "GamePanel:Init", "GamePanel:Open"}));
}

// --- failures --------------------------------------------------------------------

TEST_F(UiTest, AMissingTemplateRaisesAndRecordsNothing) {
    ui().InitUI();
    std::filesystem::remove(host::Resources::Root() / "UI/GamePanel.tpl.json");
    host::Resources::ClearCache();
    const std::string error = ErrorOf([&] { ui().OpenUI("GamePanel", kNoArg, UILayer::Layer3); });
    // The message must name the template that could not be loaded, so that the log line alone
    // leads to the file.
    EXPECT_NE(error.find("UI/GamePanel"), std::string::npos) << error;
    EXPECT_FALSE(ui().IsRecorded("GamePanel"));
    EXPECT_EQ(tw->Roots().size(), 1u);  // the canvas only
}

TEST_F(UiTest, ANameWithoutAPanelClassIsAConfigurationError) {
    ui().InitUI();
    // The template is valid and even carries a registered panel component, so only the missing
    // class for the panel's own name can stop the open. That component would log a Create line if
    // the template were instantiated, so the empty log below shows that the class is checked
    // first.
    tw.Asset("UI/SettingsPanel.tpl.json", R"({"name": "SettingsPanel", "components": [{"type": "MainPagePanel"}]})");
    const std::string error = ErrorOf([&] { ui().OpenUI("SettingsPanel", kNoArg, UILayer::Layer3); });
    EXPECT_NE(error.find("no panel class for \"SettingsPanel\""), std::string::npos) << error;
    EXPECT_FALSE(ui().IsRecorded("SettingsPanel"));
    EXPECT_EQ(tw->Roots().size(), 1u);  // nothing was made
    EXPECT_TRUE(Take().empty());        // and no template hook ran
}

TEST_F(UiTest, ANameWhoseTypeIsNoPanelIsAConfigurationError) {
    ui().InitUI();
    // With the component registered and a template in place, the name passes every lookup except
    // the test that its type is a panel.
    host::RegisterHostComponents();
    tw.Asset("UI/BoxCollider.tpl.json", R"({"name": "BoxCollider"})");
    EXPECT_THROW(ui().OpenUI("BoxCollider", kNoArg, UILayer::Layer3), host::GameError);
    EXPECT_FALSE(ui().IsRecorded("BoxCollider"));
    EXPECT_EQ(tw->Roots().size(), 1u);
}

TEST_F(UiTest, AMissingLayerNodeStopsAFirstOpenBeforeActivatingAndLeavesNothing) {
    // No InitUI: there is no canvas, so no layer nodes.
    const std::string error = ErrorOf([&] { ui().OpenUI("PopFullPanel", kNoArg, UILayer::Layer3); });
    EXPECT_NE(error.find("\"Layer3\""), std::string::npos) << error;
    EXPECT_FALSE(ui().IsRecorded("PopFullPanel"));
    // Stored inactive, the panel never became active, so its creation hook never ran.
    EXPECT_EQ(Take(), (Lines{"PopFullPanel:Init", "PopFullPanel:Open"}));
    // The half-opened panel is removed at the end of the frame, so the scene is checked only after
    // a step.
    tw.Step();
    EXPECT_TRUE(tw->Roots().empty());
}

TEST_F(UiTest, AMissingLayerNodeLeavesNoStrayPanelWithItsHooks) {
    // This panel is stored active, so its creation hook runs before the layer lookup fails. The
    // cleanup therefore has to log Destroy as well, unlike the inactive popup in the test above,
    // which logs neither.
    const std::string error = ErrorOf([&] { ui().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2); });
    EXPECT_NE(error, "<no error>");
    EXPECT_FALSE(ui().IsRecorded("MainPagePanel"));
    tw.Step();
    EXPECT_TRUE(tw->Roots().empty());
    EXPECT_EQ(Take(),
              (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open", "MainPagePanel:Destroy"}));
    // A later open, with the layers there, makes exactly one panel.
    ui().InitUI();
    ui().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
    EXPECT_EQ(Layer("Layer2")->ChildCount(), 1u);
}

TEST_F(UiTest, AMissingLayerNodeOnAReopenKeepsThePanelWhereItWas) {
    ui().InitUI();
    ui().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2);
    // An inactive layer node counts as missing, which makes this reopen fail although the canvas
    // and the panel both exist. A failed reopen keeps the record and the old placement, while a
    // failed first open discards the panel.
    Layer("Layer4")->SetActive(false);
    EXPECT_THROW(ui().OpenUI("MainPagePanel", kNoArg, UILayer::Layer4), host::GameError);
    BaseUI* panel = ui().GetPanel("MainPagePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Object().Parent(), Layer("Layer2"));
    EXPECT_EQ(panel->parentLayer, UILayer::Layer2);
}

TEST_F(UiTest, ALayerValueOutsideTheEnumerationFindsNoNode) {
    ui().InitUI();
    // The cast gives a layer value that has no name, so the message carries the number 7 instead.
    // The open then fails as it does for a missing layer node, and no record is left.
    const std::string error = ErrorOf([&] { ui().OpenUI("GamePanel", kNoArg, static_cast<UILayer>(7)); });
    EXPECT_NE(error.find("\"7\""), std::string::npos) << error;
    EXPECT_FALSE(ui().IsRecorded("GamePanel"));
}

}  // namespace
