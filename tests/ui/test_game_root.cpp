// The bootstrap component: the UI root when created, the main page on its
// first frame.
#include "host/core/catalogue.h"
#include "ui/game_root.h"
#include "ui_fixture.h"

namespace {

using My::UI::GameRoot;
using My::UI::UILayer;
using uitest::Lines;
using uitest::Take;
using uitest::UiTest;

// The component sits on a child object, so a canvas made below it or below the scene root would
// fail the null parent check.
const char* kStartScene =
    R"({"name": "Start", "children": [{"name": "GameRoot", "components": [{"type": "GameRoot"}]}]})";

class GameRootTest : public UiTest {
protected:
    // The scene text names the component by its type string, so the name has to be in the
    // catalogue before a test instantiates the scene.
    GameRootTest() { host::Catalogue::Register<GameRoot>("GameRoot"); }
};

TEST_F(GameRootTest, CreatingItMakesTheUIRootKeptAcrossSceneLoads) {
    tw.Instantiate(kStartScene, "Scenes/Start");
    host::SceneObject* canvas = tw->Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->Parent(), nullptr);
    EXPECT_TRUE(canvas->KeepOnLoad());
    EXPECT_EQ(ui().UIRoot(), canvas);
    // Instantiating runs the creation step alone; the main page waits for the first Step.
    EXPECT_TRUE(Take().empty());  // no panel before the first frame
}

TEST_F(GameRootTest, ItsFirstFrameOpensTheMainPageOnLayer2) {
    tw.Instantiate(kStartScene, "Scenes/Start");
    tw.Step();
    EXPECT_EQ(Take(), (Lines{"MainPagePanel:Create", "MainPagePanel:Init", "MainPagePanel:Open"}));
    My::UI::BaseUI* page = ui().GetPanel("MainPagePanel");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentLayer, UILayer::Layer2);
    EXPECT_EQ(page->Object().Parent(), tw->Find("Canvas/Layer2"));
    auto* standIn = dynamic_cast<uitest::StandInPanel*>(page);
    ASSERT_NE(standIn, nullptr);
    // The empty alternative of the argument shows that the main page is opened without an
    // argument.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(standIn->initArg));
    tw.Step(3);
    EXPECT_TRUE(Take().empty());  // once only
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(GameRootTest, AMissingMainPageIsAnErrorLineAndTheFrameGoesOn) {
    std::filesystem::remove(host::Resources::Root() / "UI/MainPagePanel.tpl.json");
    // Deleting the file is not enough on its own, because a template loaded earlier could still be
    // served from the cache.
    host::Resources::ClearCache();
    tw.Instantiate(kStartScene, "Scenes/Start");
    tw.Step(2);
    // Two frames ran but there is one error line, so the failed open is not tried again on the
    // second frame.
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("UI/MainPagePanel"), std::string::npos) << tw.Errors()[0];
    EXPECT_FALSE(ui().IsRecorded("MainPagePanel"));
    EXPECT_NE(tw->Find("Canvas"), nullptr);
}

TEST_F(GameRootTest, ASceneLoadKeepsTheCanvasAndItsPanels) {
    tw.Instantiate(kStartScene, "Scenes/Start");
    tw.Step();
    tw->LoadScene(host::ParseTemplate(R"({"name": "Other"})", "Scenes/Other"));
    // The old scene goes, and the GameRoot object with it. The panel survives because it hangs
    // below the canvas, which is kept across loads.
    EXPECT_EQ(tw->Find("Start"), nullptr);
    EXPECT_NE(tw->Find("Canvas/Layer2/MainPagePanel"), nullptr);
    EXPECT_TRUE(ui().IsRecorded("MainPagePanel"));
}

}  // namespace
