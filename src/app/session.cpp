// A game session: options applied, catalogue registered, world made, scene
// loaded, fixed steps.
#include "app/session.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/demo_components.h"
#include "app/save_error_screen.h"
#include "data/data_center.h"
#include "game/component_catalogue.h"
#include "host/core/error.h"
#include "host/core/world.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/ui/button.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"

namespace app {

namespace {

// The panels' object names as their templates give them (the panels' own
// field names); a renamed button only makes the back key do nothing, and a
// test on the start scene says so.
constexpr const char* kHudPanel = "GamePanel";
constexpr const char* kHudBack = "BackBtn";
constexpr const char* kMainPage = "MainPagePanel";
constexpr const char* kSettings = "SetPanel";
constexpr const char* kSettingsClose = "SetCloseBtn";
constexpr const char* kTouchArea = "TouchArea";

// The first active object named `name` under `o` (depth first).
host::SceneObject* FindActiveBelow(host::SceneObject& o, std::string_view name) {
    for (host::SceneObject* c : o.Children()) {
        if (!c->ActiveInHierarchy()) continue;
        if (c->Name() == name) return c;
        if (host::SceneObject* hit = FindActiveBelow(*c, name)) return hit;
    }
    return nullptr;
}

data::DataCenter* FindDataCenter(const host::SceneObject& o) {
    if (auto* dc = o.GetComponent<data::DataCenter>()) return dc;
    for (host::SceneObject* c : o.Children()) {
        if (data::DataCenter* dc = FindDataCenter(*c)) return dc;
    }
    return nullptr;
}

// The save file a refresh fault is about, by the file name its message
// names (a read fault names the path, a missing record the file name); ""
// for faults of the tables. A file that is not there (its template failed)
// is no save to reset.
std::string SaveFileNamedIn(const std::string& fault) {
    const std::filesystem::path dir = host::data_dir::Path();
    for (const char* name : kSaveFiles) {
        if (fault.find(name) == std::string::npos) continue;
        std::error_code ec;
        const std::filesystem::path file = dir / name;
        if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found) {
            return file.string();
        }
    }
    return {};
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

std::string MoveSavesAside() {
    const std::filesystem::path dir = host::data_dir::Path();
    std::string moved;
    for (const char* name : kSaveFiles) {
        if (const std::optional<std::filesystem::path> aside = host::MoveFileAside(dir / name)) {
            moved += (moved.empty() ? "" : ", ") + std::string(name) + " to \"" + aside->string() + "\"";
        }
    }
    host::prefs::DeleteKey("ShowId");
    if (moved.empty()) return "progress reset: no saves in \"" + dir.string() + "\"";
    return "progress reset: moved " + moved;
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

    if (options_.resetSave) {
        try {
            // A warning, so a player's console (which hides info lines) shows
            // where the old progress went.
            host::log::Warning(MoveSavesAside());
        } catch (const host::GameError& e) {
            host::log::Error(e.what());
            return false;
        }
    }

    scene_ = ResolveScene(options_);
    world_ = std::make_unique<host::World>();
    world_->Rng().Seed(options_.seed);
    if (!LoadStartScene()) {
        world_.reset();
        return false;
    }
    peakObjects_ = world_->ObjectCount();
    CheckSaves();
    return true;
}

bool GameSession::LoadStartScene() {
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
        world_->LoadScene(*tpl);
    } catch (const std::exception& e) {
        host::log::Error(e.what());
        return false;
    }
    return true;
}

// The data center refreshes while the scene is built. When it did not
// publish itself, the refresh is tried once more to learn its fault (the same
// reads, so the same fault); a fault about a save file gets the reset screen.
void GameSession::CheckSaves() {
    data::DataCenter* dc = nullptr;
    for (host::SceneObject* root : world_->Roots()) {
        if ((dc = FindDataCenter(*root)) != nullptr) break;
    }
    if (dc == nullptr || data::DataCenter::InstanceOrNull() != nullptr) return;
    std::string fault;
    try {
        dc->RefreshAllData();
        return;  // it works now; the scene's own error lines told what failed before
    } catch (const std::exception& e) {
        fault = e.what();
    }
    const std::string file = SaveFileNamedIn(fault);
    if (file.empty()) return;
    saveFault_ = SaveFault{file, fault};
    host::log::Warning("the game cannot start: " + fault +
                       "; \"Reset progress\" (or --reset-save) moves the file aside and starts anew");
    host::SceneObject* screen = nullptr;
    try {
        screen = world_->Instantiate(SaveErrorScreen::kTemplate);
    } catch (const std::exception& e) {
        host::log::Error(e.what());
        return;
    }
    if (screen == nullptr) {
        host::log::Error(std::string("no reset screen template \"") + SaveErrorScreen::kTemplate + "\"");
        return;
    }
    screen->SetKeepOnLoad(true);
    resetScreen_ = host::ObjectRef(screen);
    screen->AddComponent<SaveErrorScreen>()->Show(file, fault, [this] { ResetProgress(); });
}

host::SceneObject* GameSession::ResetScreen() const { return resetScreen_.get(); }

bool GameSession::ResetProgress() {
    if (!world_ || !saveFault_) {
        host::log::Error("reset progress: no save fault to reset");
        return false;
    }
    const SaveFault fault = *saveFault_;
    try {
        const std::optional<std::filesystem::path> aside = host::MoveFileAside(fault.file);
        host::log::Warning("Save file \"" + fault.file + "\" could not be read; " +
                           (aside ? "moved it to \"" + aside->string() + "\"" : std::string("it is gone")) +
                           "; starting anew");
        if (std::filesystem::path(fault.file).filename() == kSaveFiles[0]) host::prefs::DeleteKey("ShowId");
    } catch (const host::GameError& e) {
        host::log::Error(std::string("reset progress: ") + e.what());
        return false;
    }
    // Every root goes but the screen, which may be running this very click;
    // it goes at the end of the frame.
    host::SceneObject* screen = resetScreen_.get();
    for (host::SceneObject* root : world_->Roots()) root->SetKeepOnLoad(root == screen);
    saveFault_.reset();
    resetScreen_ = {};
    const bool loaded = LoadStartScene();
    if (screen != nullptr) world_->Destroy(screen);
    if (loaded) CheckSaves();
    return loaded;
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

std::optional<host::Vec2> GameSession::PressSpot() {
    if (!world_) return std::nullopt;
    host::SceneObject* hud = world_->Find(kHudPanel);
    host::SceneObject* touch = hud != nullptr ? world_->Find(kTouchArea) : nullptr;
    if (touch == nullptr) return std::nullopt;
    host::UiSystem& ui = host::UiSystem::Of(*world_);
    ui.Refresh();
    const host::RectTransform* rt = host::RectTransform::Of(*touch);
    const host::Canvas* canvas = touch->GetComponentInParent<host::Canvas>();
    if (rt == nullptr || canvas == nullptr) return std::nullopt;
    const host::Vec2 at = canvas->CanvasToScreen(rt->CanvasRect().Center());
    if (ui.Router().TopmostAt(at) != touch) return std::nullopt;
    return at;
}

void GameSession::Step() {
    world_->Step(StepSeconds());
    ++frames_;
    if (world_->ObjectCount() > peakObjects_) peakObjects_ = world_->ObjectCount();
    if (frameHook_) frameHook_(frames_);
}

}  // namespace app
