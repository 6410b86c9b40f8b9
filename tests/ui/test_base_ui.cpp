// The panel base: placing under a layer node, showing, hiding, destroying.
#include <gtest/gtest.h>

#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/testing/test_world.h"
#include "ui/base_ui.h"

namespace {

using My::UI::BaseUI;
using My::UI::kNoArg;
using My::UI::UILayer;

// Drives a bare BaseUI with no manager around it, so the tests see what OpenPanel and ClosePanel
// do by themselves. The constructor builds a canvas with two layer nodes and an inactive panel
// outside that canvas. Each test then opens the panel by layer value and checks its parent, its
// active flag and parentLayer.
class BaseUITest : public ::testing::Test {
protected:
    BaseUITest() {
        host::SceneObject* canvas = tw->CreateObject("Canvas");
        // The canvas stands off the origin so that keeping the local position differs from keeping
        // the world position: local x 1 must end up as world x 101.
        canvas->SetPosition({100, 0, 0});
        layer2 = tw->CreateObject("Layer2", canvas);
        layer3 = tw->CreateObject("Layer3", canvas);
        host::SceneObject* o = tw->CreateObject("Panel");
        o->SetLocalPosition({1, 2, 3});
        o->SetLocalScale({2, 2, 2});
        o->SetActive(false);
        panel = o->AddComponent<BaseUI>();
    }

    host::testing::TestWorld tw;
    host::SceneObject* layer2 = nullptr;
    host::SceneObject* layer3 = nullptr;
    BaseUI* panel = nullptr;
};

TEST_F(BaseUITest, OpeningPlacesThePanelUnderTheLayerKeepingItsLocalPlacement) {
    panel->OpenPanel(kNoArg, UILayer::Layer2);
    host::SceneObject& o = panel->Object();
    EXPECT_EQ(o.Parent(), layer2);
    EXPECT_EQ(o.LocalPosition(), host::Vec3(1, 2, 3));
    EXPECT_EQ(o.LocalScale(), host::Vec3(2, 2, 2));
    EXPECT_EQ(o.Position(), host::Vec3(101, 2, 3));
}

TEST_F(BaseUITest, OpeningActivatesThePanelAndRemembersTheLayer) {
    EXPECT_EQ(static_cast<int>(panel->parentLayer), 0);
    panel->OpenPanel(kNoArg, UILayer::Layer3);
    EXPECT_TRUE(panel->Object().ActiveSelf());
    EXPECT_EQ(panel->parentLayer, UILayer::Layer3);
    EXPECT_EQ(panel->Object().Parent(), layer3);
}

TEST_F(BaseUITest, OpeningOnAMissingLayerRaisesAndChangesNothing) {
    // The fixture has only Layer2 and Layer3, so this lookup fails. The checks below require that
    // it fails before the panel is activated, moved or given a new parentLayer.
    EXPECT_THROW(panel->OpenPanel(kNoArg, UILayer::Layer5), host::GameError);
    EXPECT_FALSE(panel->Object().ActiveSelf());
    EXPECT_EQ(panel->Object().Parent(), nullptr);
    EXPECT_EQ(static_cast<int>(panel->parentLayer), 0);
}

TEST_F(BaseUITest, AnInactiveLayerNodeCountsAsMissing) {
    layer2->SetActive(false);
    EXPECT_THROW(panel->OpenPanel(kNoArg, UILayer::Layer2), host::GameError);
}

TEST_F(BaseUITest, ClosingWithoutDestroyHidesThePanel) {
    panel->OpenPanel(kNoArg, UILayer::Layer2);
    EXPECT_TRUE(panel->ClosePanel(false));
    EXPECT_FALSE(panel->Object().ActiveSelf());
    EXPECT_EQ(panel->Object().Parent(), layer2);
}

TEST_F(BaseUITest, ClosingWithDestroyRemovesThePanelAtTheEndOfTheFrame) {
    panel->OpenPanel(kNoArg, UILayer::Layer2);
    // The reference turns false once the object is gone, where a raw pointer would dangle after
    // the step.
    const host::ObjectRef o(&panel->Object());
    EXPECT_TRUE(panel->ClosePanel(true));
    EXPECT_TRUE(o);
    EXPECT_TRUE(o->DestroyPending());
    tw.Step();
    EXPECT_FALSE(o);
}

}  // namespace
