// Shared by the tests that run the real start scene in a game session: a
// private data directory, the session made and started on the shipped
// assets, taps as pointer events at the screen centre of a UI element, and
// (FaceSession) steps and taps through the game's face.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "game/face.h"
#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/systems/input.h"
#include "host/testing/test_world.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"

namespace session_test {

// The UI screen's pixels (x right, y up) at the middle of `o`'s rect, after
// a layout; none when `o` has no rect or no canvas above it.
inline std::optional<host::Vec2> ScreenCentre(host::World& world, const host::SceneObject& o) {
    host::UiSystem::Of(world).Refresh();
    const host::RectTransform* rt = host::RectTransform::Of(o);
    const host::Canvas* canvas = o.GetComponentInParent<host::Canvas>();
    if (rt == nullptr || canvas == nullptr) return std::nullopt;
    return canvas->CanvasToScreen(rt->CanvasRect().Center());
}

// Down in one frame, up in the next, at `at`.
inline void Tap(app::GameSession& s, host::Vec2 at) {
    s.World().PointerInput().Queue({host::PointerPhase::Down, at, 0});
    s.Step();
    s.World().PointerInput().Queue({host::PointerPhase::Up, at, 0});
    s.Step();
}

// Taps the middle of the active object at `path`; false when it is not there.
inline bool TapObject(app::GameSession& s, const std::string& path) {
    host::SceneObject* o = s.World().Find(path);
    if (o == nullptr) return false;
    const std::optional<host::Vec2> at = ScreenCentre(s.World(), *o);
    if (!at) return false;
    Tap(s, *at);
    return true;
}

// Files in `dir` whose name starts with `prefix`.
inline std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& dir,
                                                            const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
    }
    return found;
}

class StartSceneSession : public ::testing::Test {
protected:
    void TearDown() override {
        session.reset();
        host::Resources::ResetRoot();
        host::data_dir::SetOverride(std::nullopt);
    }
    std::filesystem::path DataDir() const { return tmp.path() / "data"; }
    // A session on the shipped assets and the private data directory.
    app::GameSession& Start(app::RunOptions o = {}) {
        o.dataDir = DataDir().string();
        session = std::make_unique<app::GameSession>(o);
        EXPECT_TRUE(session->Start());
        return *session;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) session->Step();
    }
    host::testing::TempDir tmp;
    std::unique_ptr<app::GameSession> session;
};

// The same, read and driven through the game's face as a front end does.
class FaceSession : public StartSceneSession {
protected:
    // Steps until the view shows `screen` with its texts set; false after `frames`.
    bool StepUntil(game::Screen screen, int frames = 120) {
        for (int i = 0; i < frames; ++i) {
            session->Face().Read(view);
            if (view.screen == screen && !view.settling) return true;
            session->Step();
        }
        return false;
    }
    // Down in one frame, up in the next, through the face's pointer.
    void TapAt(host::Vec2 at) {
        session->Face().Pointer({host::PointerPhase::Down, at, 0});
        session->Step();
        session->Face().Pointer({host::PointerPhase::Up, at, 0});
        session->Step();
    }
    game::GameView view;
};

}  // namespace session_test
