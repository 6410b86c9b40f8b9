// The start scene on phones taller than 9:16, drawn offscreen as a headless
// run draws it: the logical screen takes the picture's shape
// (host::FitLogicalScreen), the scene's background reaches every edge (no
// band of the camera's clear colour or black), and the world keeps its
// scale, so a world point keeps its place relative to the belt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "backend/offscreen.h"
#include "host/draw/draw_system.h"
#include "host/draw/screen_fit.h"
#include "session_fixture.h"

namespace {

using backend::Rgba;
using session_test::StartSceneSession;

struct Shape {
    const char* name;
    int width, height;  // the picture
};

// 9:16, 9:19.5 (390 x 844 in CSS pixels), 9:21.
const Shape kShapes[] = {{"9x16", 360, 640}, {"9x19_5", 390, 844}, {"9x21", 360, 840}};

class TallScreenTest : public StartSceneSession, public ::testing::WithParamInterface<Shape> {
protected:
    // The level screen after the start button, drawn at `shape` without the
    // UI root (the scene alone: what would show in a band).
    void ShootScene(const Shape& shape) {
        Start();
        Steps(5);
        ASSERT_TRUE(session_test::TapObject(*session, "MainPagePanel/StartGameBtn"));
        Steps(60);
        host::World& world = session->World();
        list.SetLogicalSize(
            host::FitLogicalScreen({static_cast<float>(shape.width), static_cast<float>(shape.height)}));
        host::UiSystem::Of(world).SetScreenSize(list.LogicalSize());
        host::SceneObject* ui = world.Find("Canvas");
        ASSERT_NE(ui, nullptr);
        ui->SetActive(false);
        shot = std::make_unique<backend::OffscreenRenderer>(shape.width, shape.height);
        host::DrawSystem::Of(world).Build(list);
        shot->Draw(list);
        if (const char* dir = std::getenv("JB_TEST_SHOTS"))
            shot->SavePng(std::string(dir) + "/tall_" + shape.name + ".png");
    }

    host::DrawList list;
    std::unique_ptr<backend::OffscreenRenderer> shot;
};

bool Close(Rgba p, int r, int g, int b) {
    return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
}

TEST_P(TallScreenTest, TheSceneReachesEveryEdgeOfThePicture) {
    const Shape shape = GetParam();
    ShootScene(shape);
    ASSERT_TRUE(shot);
    const host::Vec3 clear{0.1f, 0.1f, 0.12f};  // "Main Camera"'s background
    const int cr = static_cast<int>(clear.x * 255 + 0.5f), cg = static_cast<int>(clear.y * 255 + 0.5f),
              cb = static_cast<int>(clear.z * 255 + 0.5f);
    int bandPixels = 0;
    for (int y : {0, 1, shape.height / 2, shape.height - 2, shape.height - 1}) {
        for (int x = 0; x < shape.width; ++x) {
            const Rgba p = shot->Pixel(x, y);
            bandPixels += Close(p, cr, cg, cb) || Close(p, 0, 0, 0);
        }
    }
    for (int y = 0; y < shape.height; ++y) {
        for (int x : {0, shape.width - 1}) {
            const Rgba p = shot->Pixel(x, y);
            bandPixels += Close(p, cr, cg, cb) || Close(p, 0, 0, 0);
        }
    }
    EXPECT_EQ(bandPixels, 0) << "rows and columns at the edges show the clear colour or a black bar";
}

TEST_P(TallScreenTest, AWorldPointKeepsItsPlaceRelativeToTheBelt) {
    const Shape shape = GetParam();
    ShootScene(shape);
    host::World& world = session->World();
    const host::ScreenMapping& m = host::DrawSystem::Of(world).Mapping();
    // The logical screen is 1080 wide at every height: the world's scale stays.
    EXPECT_FLOAT_EQ(list.LogicalSize().x, host::kLogicalWidth);
    EXPECT_NEAR(list.LogicalSize().y, host::kLogicalWidth * shape.height / shape.width, 1.f);
    EXPECT_FLOAT_EQ(m.pixelsPerUnit, 192.f) << "the 9:16 screen's 1920 pixels over the camera's 10 units";
    host::SceneObject* belt = world.Find("Conveyor");
    host::SceneObject* slot = world.Find("CupsPos/Slot0");
    ASSERT_NE(belt, nullptr);
    ASSERT_NE(slot, nullptr);
    const host::Vec2 b = m.ToScreen(belt->Position()), s = m.ToScreen(slot->Position());
    // At 9:16 the pour slot sits 1.05 units (201.6 px) below the belt; the same at every height.
    EXPECT_NEAR(s.y - b.y, (belt->Position().y - slot->Position().y) * 192.f, 0.01f);
    EXPECT_NEAR(s.x - b.x, (slot->Position().x - belt->Position().x) * 192.f, 0.01f);
    // The camera's middle stays the screen's middle: the belt is as far from it in units.
    EXPECT_NEAR(b.y - list.LogicalSize().y / 2, -belt->Position().y * 192.f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TallScreenTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
