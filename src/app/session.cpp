// A game session: options applied, catalogue registered, world made, scene
// loaded, fixed steps.
#include "app/session.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/demo_components.h"
#include "game/component_catalogue.h"
#include "host/button.h"
#include "host/error.h"
#include "host/resources.h"
#include "host/storage.h"
#include "host/world.h"

namespace app {

namespace {

// The panels' object names as their templates give them (the panels' own
// field names). TODO: check against the shipped panel templates once they
// exist; a renamed button only makes the back key do nothing.
constexpr const char* kHudPanel = "GamePanel";
constexpr const char* kHudBack = "BackBtn";
constexpr const char* kMainPage = "MainPagePanel";
constexpr const char* kSettings = "SetPanel";
constexpr const char* kSettingsClose = "SetCloseBtn";

// The first active object named `name` under `o` (depth first).
host::SceneObject* FindActiveBelow(host::SceneObject& o, std::string_view name) {
    for (host::SceneObject* c : o.Children()) {
        if (!c->ActiveInHierarchy()) continue;
        if (c->Name() == name) return c;
        if (host::SceneObject* hit = FindActiveBelow(*c, name)) return hit;
    }
    return nullptr;
}

bool ClickButton(host::SceneObject* o) {
    host::Button* b = o != nullptr ? o->GetComponent<host::Button>() : nullptr;
    if (b == nullptr || !b->IsActiveAndEnabled() || !b->Interactable()) return false;
    b->Click();
    return true;
}

}  // namespace

std::string ValidateOptions(const RunOptions& o) {
    if (!std::isfinite(o.fps) || o.fps < 1 || o.fps > 1000) return "--fps must be a number from 1 to 1000";
    if (!std::isfinite(o.speed) || o.speed <= 0 || o.speed > 1000) {
        return "--speed must be a number above 0 and at most 1000";
    }
    if (o.frames < 0) return "--frames must not be negative";
    if (o.screenshotEvery < 0) return "--screenshot-every must not be negative";
    std::error_code ec;
    if (!o.dataDir.empty() && std::filesystem::exists(o.dataDir, ec) && !std::filesystem::is_directory(o.dataDir, ec)) {
        return "data directory \"" + o.dataDir + "\" is not a folder";
    }
    return {};
}

std::string ResolveScene(const RunOptions& o) {
    if (!o.scene.empty()) return o.scene;
    std::error_code ec;
    const std::filesystem::path start = host::Resources::Root() / (std::string(RunOptions::kStartScene) + ".tpl.json");
    return std::filesystem::is_regular_file(start, ec) ? RunOptions::kStartScene : RunOptions::kDemoScene;
}

GameSession::GameSession(RunOptions options) : options_(std::move(options)) { host::log::AddSink(&counter_); }

GameSession::~GameSession() {
    world_.reset();  // its teardown may still log
    host::log::RemoveSink(&counter_);
}

bool GameSession::Start() {
    if (const std::string fault = ValidateOptions(options_); !fault.empty()) {
        host::log::Error(fault);
        return false;
    }
    std::error_code ec;
    if (!options_.assets.empty()) host::Resources::SetRoot(options_.assets);
    if (!std::filesystem::is_directory(host::Resources::Root(), ec)) {
        host::log::Error("asset root \"" + host::Resources::Root().string() + "\" is not a folder");
        return false;
    }
    if (!options_.dataDir.empty()) host::data_dir::SetOverride(std::filesystem::path(options_.dataDir));
    try {
        host::data_dir::Path();  // takes the data directory for the whole run: one game per directory
    } catch (const host::GameError& e) {
        host::log::Error(e.what());
        return false;
    }
    static const bool registered = [] {
        game::RegisterGameComponents();
        RegisterDemoComponents();
        return true;
    }();
    (void)registered;

    scene_ = ResolveScene(options_);
    auto world = std::make_unique<host::World>();
    world->Rng().Seed(options_.seed);
    // A template that does not parse, or a path the loader refuses, has
    // already been reported by the loader; only a plain miss is named here.
    const std::size_t errorsBefore = counter_.errors;
    auto tpl = host::Resources::LoadTemplate(scene_);
    if (!tpl) {
        if (counter_.errors == errorsBefore) {
            host::log::Error("no scene template \"" + scene_ + "\" under " + host::Resources::Root().string());
        }
        return false;
    }
    try {
        world->LoadScene(*tpl);
    } catch (const std::exception& e) {
        host::log::Error(e.what());
        return false;
    }
    world_ = std::move(world);
    peakObjects_ = world_->ObjectCount();
    return true;
}

bool GameSession::Back() {
    if (!world_) return false;
    if (host::SceneObject* hud = world_->Find(kHudPanel)) return ClickButton(FindActiveBelow(*hud, kHudBack));
    if (host::SceneObject* main = world_->Find(kMainPage)) {
        host::SceneObject* settings = FindActiveBelow(*main, kSettings);
        if (settings != nullptr) return ClickButton(FindActiveBelow(*main, kSettingsClose));
    }
    return false;
}

void GameSession::Step() {
    world_->Step(StepSeconds());
    ++frames_;
    if (world_->ObjectCount() > peakObjects_) peakObjects_ = world_->ObjectCount();
    if (frameHook_) frameHook_(frames_);
}

}  // namespace app
