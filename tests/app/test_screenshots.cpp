// Pictures of the real start scene drawn offscreen as a headless run draws
// them, checked at known pixels of known objects (not whole images): the
// main page's gold text and start button; after the start button is
// pressed (a pointer event), the belt, a cup and the HUD's back button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "backend/offscreen.h"
#include "gameplay/cup_control.h"
#include "host/draw/draw_system.h"
#include "host/draw/renderer.h"
#include "host/ui/ui_graphic.h"
#include "session_fixture.h"

namespace {

using backend::Rgba;
using session_test::StartSceneSession;

constexpr int kWidth = 540, kHeight = 960;  // the headless run's default picture

int Channel(float c) { return static_cast<int>(c * 255.f + 0.5f); }

// Within a few steps of `want` on every channel (the software renderer rounds).
bool Near(Rgba got, host::Color want, int tolerance = 6) {
    return std::abs(got.r - Channel(want.r)) <= tolerance && std::abs(got.g - Channel(want.g)) <= tolerance &&
           std::abs(got.b - Channel(want.b)) <= tolerance;
}

std::string Text(Rgba p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

class ScreenshotTest : public StartSceneSession {
protected:
    void Shoot() {
        host::DrawSystem::Of(session->World()).Build(list);
        shot.Draw(list);
        if (const char* dir = std::getenv("JB_TEST_SHOTS")) {
            shot.SavePng(std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                         ".png");
        }
    }
    // A point of the UI screen (pixels, y up from the bottom) as a picture pixel (y down).
    Rgba AtUi(host::Vec2 ui) const {
        const host::Vec2 screen = host::UiSystem::Of(session->World()).ScreenSize();
        return shot.Pixel(static_cast<int>(ui.x * kWidth / screen.x),
                          static_cast<int>((screen.y - ui.y) * kHeight / screen.y));
    }
    // A logical point of the draw list (y down) as a picture pixel.
    Rgba AtLogical(host::Vec2 p) const {
        const host::Vec2 logical = list.LogicalSize();
        return shot.Pixel(static_cast<int>(p.x * kWidth / logical.x), static_cast<int>(p.y * kHeight / logical.y));
    }
    // The UI element's rect on the UI screen (pixels, y up).
    host::Rect UiRect(const std::string& path) {
        host::SceneObject* o = session->World().Find(path);
        EXPECT_NE(o, nullptr) << path;
        if (o == nullptr) return {};
        host::UiSystem::Of(session->World()).Refresh();
        const host::Canvas* canvas = o->GetComponentInParent<host::Canvas>();
        const host::Rect r = host::RectTransform::Of(*o)->CanvasRect();
        return {canvas->CanvasToScreen(r.min), canvas->CanvasToScreen(r.max)};
    }
    host::Color ImageColour(const std::string& path) {
        host::SceneObject* o = session->World().Find(path);
        return o != nullptr && o->GetComponent<host::Image>() != nullptr ? o->GetComponent<host::Image>()->color
                                                                         : host::Color{};
    }
    void PressStart() {
        ASSERT_TRUE(session_test::TapObject(*session, "MainPagePanel/StartGameBtn"));
        Steps(30);
        ASSERT_NE(session->World().Find("GamePanel"), nullptr);
    }

    host::DrawList list;
    backend::OffscreenRenderer shot{kWidth, kHeight};
};

// Pixels of `r` (UI screen, y up) that are near `colour`, and all pixels looked at.
struct Count {
    int near = 0, all = 0;
};

TEST_F(ScreenshotTest, TheMainPageShowsTheGoldTextOnItsTopBar) {
    Start();
    Steps(5);
    Shoot();
    const host::Rect r = UiRect("MainPagePanel/TopBar/GoldTex");
    // The top bar draws its picture (Textures/TitleBar), orange where the gold sits.
    const host::Color bar{0.95f, 0.52f, 0.16f};
    Count white, barColour;
    for (float y = r.min.y; y < r.max.y; y += 2) {
        for (float x = r.min.x; x < r.min.x + 120; x += 2) {  // the digit "0" sits at the left
            const Rgba p = AtUi({x, y});
            ++white.all;
            white.near += Near(p, host::Color{1, 1, 1}, 20);
            barColour.near += Near(p, bar);
        }
    }
    EXPECT_GT(white.near, 20) << "the gold text is drawn";
    EXPECT_GT(barColour.near, white.all / 3) << "on the top bar's colour";
}

TEST_F(ScreenshotTest, TheMainPageShowsTheStartButtonWithItsLabel) {
    Start();
    Steps(5);
    Shoot();
    const host::Rect r = UiRect("MainPagePanel/StartGameBtn");
    const host::Color green = ImageColour("MainPagePanel/StartGameBtn");
    const float midY = (r.min.y + r.max.y) * 0.5f;
    EXPECT_TRUE(Near(AtUi({r.min.x + 10, midY}), green)) << Text(AtUi({r.min.x + 10, midY}));
    EXPECT_TRUE(Near(AtUi({r.max.x - 10, r.min.y + 10}), green)) << Text(AtUi({r.max.x - 10, r.min.y + 10}));
    Count label;
    for (float x = r.min.x; x < r.max.x; x += 2) label.near += Near(AtUi({x, midY}), host::Color{1, 1, 1}, 20);
    EXPECT_GT(label.near, 10) << "\"START\" is drawn across the middle";
    // Just outside the button: the page's background, not green.
    EXPECT_FALSE(Near(AtUi({r.min.x - 12, midY}), green));
}

TEST_F(ScreenshotTest, AfterStartTheHudShowsItsBackButton) {
    Start();
    Steps(5);
    PressStart();
    Shoot();
    const host::Rect r = UiRect("GamePanel/TopBar/BackBtn");
    const host::Color red = ImageColour("GamePanel/TopBar/BackBtn");
    EXPECT_TRUE(Near(AtUi({r.min.x + 6, r.min.y + 6}), red)) << Text(AtUi({r.min.x + 6, r.min.y + 6}));
    EXPECT_TRUE(Near(AtUi({r.max.x - 6, r.max.y - 6}), red)) << Text(AtUi({r.max.x - 6, r.max.y - 6}));
    Count label;
    const float midY = (r.min.y + r.max.y) * 0.5f;
    for (float x = r.min.x; x < r.max.x; x += 2) label.near += Near(AtUi({x, midY}), host::Color{1, 1, 1}, 20);
    EXPECT_GT(label.near, 5) << "\"Back\" is drawn";
}

TEST_F(ScreenshotTest, AfterStartTheBeltShowsWithItsStripes) {
    Start();
    Steps(5);
    PressStart();
    Shoot();
    host::SceneObject* belt = session->World().Find("Conveyor");
    ASSERT_NE(belt, nullptr);
    const host::Color beltColour = belt->GetComponent<host::ShapeRenderer>()->TintColor();
    const host::Vec2 centre = host::DrawSystem::Of(session->World()).Mapping().ToScreen(belt->Position());
    Count body, stripes;
    for (float x = 4; x < list.LogicalSize().x; x += 4) {
        const Rgba p = AtLogical({x, centre.y});
        ++body.all;
        body.near += Near(p, beltColour);
        stripes.near += Near(p, host::Color{0.55f, 0.55f, 0.6f});
    }
    EXPECT_GT(body.near, body.all * 6 / 10) << "the belt crosses the screen";
    EXPECT_GT(stripes.near, 5) << "its stripes show its motion";
    // Above the belt: the sky, not the belt.
    EXPECT_FALSE(Near(AtLogical({centre.x, centre.y - 60}), beltColour));
}

TEST_F(ScreenshotTest, AfterStartACupShowsItsGlassOverTheScene) {
    Start();
    Steps(5);
    PressStart();
    host::SceneObject* cups = session->World().Find("Cups");
    ASSERT_NE(cups, nullptr);
    host::SceneObject* cup = nullptr;
    for (host::SceneObject* c : cups->Children()) {
        if (c->ActiveInHierarchy() && c->GetComponent<gameplay::CupControl>() != nullptr) cup = c;
    }
    ASSERT_NE(cup, nullptr) << "the level's first cup";
    host::SceneObject* body = cup->FindChild("Body");
    ASSERT_NE(body, nullptr);
    const host::Color glass = body->GetComponent<host::ShapeRenderer>()->TintColor();
    // Sampled near the glass's top, above the juice.
    const host::Vec3 at = body->Position() + host::Vec3{0, 0.3f, 0};
    Shoot();
    const host::Vec2 p = host::DrawSystem::Of(session->World()).Mapping().ToScreen(at);
    const Rgba with = AtLogical(p);
    body->SetActive(false);
    Shoot();
    const Rgba behind = AtLogical(p);
    body->SetActive(true);
    const auto blend = [&](int under, float over) {
        return static_cast<float>(under) / 255.f * (1 - glass.a) + over * glass.a;
    };
    EXPECT_TRUE(Near(with, host::Color{blend(behind.r, glass.r), blend(behind.g, glass.g), blend(behind.b, glass.b)}))
        << "with " << Text(with) << ", behind " << Text(behind);
    EXPECT_NE(with, behind);
}

}  // namespace
