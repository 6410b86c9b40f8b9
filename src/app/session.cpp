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
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/ui/button.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"

namespace app {

namespace {

// The HUD's panel and the question's buttons, as their templates name them.
constexpr const char* kHudPanel = "GamePanel";
// The two button paths start at the question's own root (FindChild), while the HUD panel and the
// touch area are looked up in the whole world.
constexpr const char* kQuestionLeave = "Box/LeaveBtn";
constexpr const char* kQuestionStay = "Box/StayBtn";
constexpr const char* kTouchArea = "TouchArea";

// Depth first, parent before children; the first match wins and null means the subtree has none.
// CheckSaves needs this walk because the center it looks for has not become the registered
// instance.
data::DataCenter* FindDataCenter(const host::SceneObject& o) {
    if (auto* dc = o.GetComponent<data::DataCenter>()) return dc;
    for (host::SceneObject* c : o.Children()) {
        if (data::DataCenter* dc = FindDataCenter(*c)) return dc;
    }
    return nullptr;
}

}  // namespace

// Returns the message for the first bad option, or an empty string when all pass.
std::string ValidateOptions(const RunOptions& o) {
    // NaN compares false with both bounds and would slip through, hence the isfinite test.
    if (!std::isfinite(o.fps) || o.fps < 1 || o.fps > 1000) return "--fps must be a number from 1 to 1000";
    if (!std::isfinite(o.speed) || o.speed <= 0 || o.speed > 1000) {
        return "--speed must be a number above 0 and at most 1000";
    }
    if (o.frames < 0) return "--frames must not be negative";
    if (o.screenshotEvery < 0) return "--screenshot-every must not be negative";
    std::error_code ec;
    // A data directory that does not exist yet is accepted; only an existing path that is
    // something else is refused. The error_code overloads keep the file system calls from
    // throwing.
    if (!o.dataDir.empty() && std::filesystem::exists(o.dataDir, ec) && !std::filesystem::is_directory(o.dataDir, ec)) {
        return "data directory \"" + o.dataDir + "\" is not a folder";
    }
    return {};
}

// A scene named in the options is taken unchecked, and a wrong name surfaces in LoadStartScene.
// The fallback looks on disk under the asset root, so the root must be set before this runs.
std::string ResolveScene(const RunOptions& o) {
    if (!o.scene.empty()) return o.scene;
    std::error_code ec;
    const std::filesystem::path start = host::Resources::Root() / (std::string(RunOptions::kStartScene) + ".tpl.json");
    return std::filesystem::is_regular_file(start, ec) ? RunOptions::kStartScene : RunOptions::kDemoScene;
}

// Names with nothing to move are skipped. A GameError from a move passes to the caller: files
// already moved stay moved, and "ShowId" is not yet deleted.
std::string MoveSavesAside() {
    const std::filesystem::path dir = host::data_dir::Path();
    std::string moved;
    for (const char* name : kSaveFiles) {
        if (const std::optional<std::filesystem::path> aside = host::MoveFileAside(dir / name)) {
            // The separator goes in front of every entry but the first, so two moved files a and b
            // read: a to "...", b to "...".
            moved += (moved.empty() ? "" : ", ") + std::string(name) + " to \"" + aside->string() + "\"";
        }
    }
    host::prefs::DeleteKey("ShowId");
    if (moved.empty()) return "progress reset: no saves in \"" + dir.string() + "\"";
    return "progress reset: moved " + moved;
}

// The counter listens from construction on, so errors logged during Start are counted and
// LoadStartScene can compare totals.
GameSession::GameSession(RunOptions options) : options_(std::move(options)) { host::log::AddSink(&counter_); }

GameSession::~GameSession() {
    // The face was built on a reference to the world, so it has to go first.
    face_.reset();
    world_.reset();  // its teardown may still log
    host::log::RemoveSink(&counter_);
}

// The order matters: options are checked before anything is touched, asset root and data directory
// are settled before they are used, and old saves are moved before the scene loads, because the
// data center reads them while the scene is built. A failed start leaves neither world nor face.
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
    // Has to come before the Path() call below, which fixes the directory for the run.
    if (!options_.dataDir.empty()) host::data_dir::SetOverride(std::filesystem::path(options_.dataDir));
    try {
        host::data_dir::Path();  // takes the data directory for the whole run: one game per directory
    } catch (const host::GameError& e) {
        host::log::Error(e.what());
        return false;
    }
    // A function-local static runs its initializer once per process, so a second session does not
    // register the components again.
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
    // Seeded before the scene loads, so random draws made while it is built also follow the seed.
    world_->Rng().Seed(options_.seed);
    face_ = std::make_unique<game::GameFace>(*world_);
    // Gives the face the same reset path as the reset screen's button.
    face_->SetResetHandler([this] { return ResetProgress(); });
    if (!LoadStartScene()) {
        face_.reset();
        world_.reset();
        return false;
    }
    // The peak starts from the loaded scene alone; objects of a reset screen opened next are
    // counted from the first Step.
    peakObjects_ = world_->ObjectCount();
    // An unusable save does not fail the start: the session runs on and waits for ResetProgress.
    CheckSaves();
    return true;
}

bool GameSession::LoadStartScene() {
    // A template that does not parse, or a path the loader refuses, has
    // already been reported by the loader; only a plain miss is named here.
    const std::size_t errorsBefore = counter_.errors;
    // If the error count goes from 3 to 4 here, the loader has spoken and nothing is added; if it
    // stays at 3, the miss is named below.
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

// The data center refreshes while the scene is built; when that failed on a
// save file, the data center says which and how, and the reset screen shows.
void GameSession::CheckSaves() {
    data::DataCenter* dc = nullptr;
    for (host::SceneObject* root : world_->Roots()) {
        if ((dc = FindDataCenter(*root)) != nullptr) break;
    }
    // All three must hold to go on: the scene has a data center, none is registered as the
    // instance, and the one found recorded a save fault.
    if (dc == nullptr || data::DataCenter::InstanceOrNull() != nullptr || !dc->LastSaveFault()) return;
    // Stored before the screen is made, so ResetProgress still works through the face when the
    // screen's template is missing or throws.
    face_->SetSaveFault(dc->LastSaveFault());
    const std::string& file = dc->LastSaveFault()->file;
    const std::string& fault = dc->LastSaveFault()->message;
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
    // ResetProgress loads a scene from inside this screen's click; without the flag that load
    // would take the screen away under its own handler.
    screen->SetKeepOnLoad(true);
    resetScreen_ = host::ObjectRef(screen);
    screen->AddComponent<SaveErrorScreen>()->Show(file, fault, [this] { ResetProgress(); });
}

// Null when no screen was opened, and again once ResetProgress lets go of it, although the object
// itself lasts until the end of that frame.
host::SceneObject* GameSession::ResetScreen() const { return resetScreen_.get(); }

// The result is a reference, so the case without a face needs an empty value that outlives the
// call.
const std::optional<data::SaveFault>& GameSession::SaveProblem() const {
    static const std::optional<data::SaveFault> kNone;
    return face_ ? face_->SaveFault() : kNone;
}

// The file is moved before the scene is touched: if that throws, fault and screen stay in place
// and the reset can be tried again.
bool GameSession::ResetProgress() {
    if (!world_ || !face_->SaveFault()) {
        host::log::Error("reset progress: no save fault to reset");
        return false;
    }
    const data::SaveFault fault = *face_->SaveFault();
    try {
        // An empty result means there was no file left to move, which counts as success.
        const std::optional<std::filesystem::path> aside = host::MoveFileAside(fault.file);
        host::log::Warning("Save file \"" + fault.file + "\" could not be read; " +
                           (aside ? "moved it to \"" + aside->string() + "\"" : std::string("it is gone")) +
                           "; starting anew");
        // Only the first save file takes "ShowId" with it. The fault's file may carry a folder, so
        // just the last path part is compared.
        if (std::filesystem::path(fault.file).filename() == kSaveFiles[0]) host::prefs::DeleteKey("ShowId");
    } catch (const host::GameError& e) {
        host::log::Error(std::string("reset progress: ") + e.what());
        return false;
    }
    // Every root goes but the screen, which may be running this very click;
    // it goes at the end of the frame.
    host::SceneObject* screen = resetScreen_.get();
    // Without a screen the pointer is null and equals no root, so every root is dropped by the
    // load.
    for (host::SceneObject* root : world_->Roots()) root->SetKeepOnLoad(root == screen);
    // Fault and screen reference are cleared before the new load, since CheckSaves fills both
    // again if that load fails on a save.
    face_->SetSaveFault(std::nullopt);
    resetScreen_ = {};
    const bool loaded = LoadStartScene();
    if (screen != nullptr) world_->Destroy(screen);
    // One reset moves one file. If a second save is bad too, the new load reports it here and a
    // fresh screen opens for it.
    if (loaded) CheckSaves();
    return loaded;
}

// An open question is answered with stay, a visible HUD opens the question, and otherwise the face
// decides. The question is tested first, so it cannot be opened twice.
bool GameSession::Back() {
    if (!world_ || !face_) return false;
    if (question_) return AnswerStay();
    if (world_->Find(kHudPanel) != nullptr) {
        OpenQuestion();
        return question_.get() != nullptr;
    }
    return face_->Back();
}

void GameSession::OpenQuestion() {
    host::SceneObject* q = nullptr;
    try {
        q = world_->Instantiate(kLeaveQuestion);
    } catch (const std::exception& e) {
        host::log::Error(e.what());
        return;
    }
    if (q == nullptr) {
        host::log::Error(std::string("no question template \"") + kLeaveQuestion + "\"");
        return;
    }
    host::SceneObject* leave = q->FindChild(kQuestionLeave);
    host::SceneObject* stay = q->FindChild(kQuestionStay);
    host::Button* leaveBtn = leave != nullptr ? leave->GetComponent<host::Button>() : nullptr;
    host::Button* stayBtn = stay != nullptr ? stay->GetComponent<host::Button>() : nullptr;
    if (leaveBtn == nullptr || stayBtn == nullptr) {
        host::log::Error(std::string("the question \"") + kLeaveQuestion + "\" lacks its buttons \"" + kQuestionLeave +
                         "\" or \"" + kQuestionStay + "\"");
        // No click of this object is running yet, so it can go at once.
        world_->DestroyImmediate(q);
        return;
    }
    // Nothing is stored or frozen until both buttons are found, so a broken template leaves the
    // game running.
    question_ = host::ObjectRef(q);
    leaveBtn->onClick.Add([this] { AnswerLeave(); });
    stayBtn->onClick.Add([this] { AnswerStay(); });
    // Saved before the freeze: a game at scale 2 drops to 0 under the question and returns to 2 in
    // CloseQuestion.
    scaleBeforeQuestion_ = world_->TimeScale();
    world_->SetTimeScale(0);
}

void GameSession::CloseQuestion() {
    host::SceneObject* q = question_.get();
    if (q == nullptr) return;
    // Cleared at once though the object lives on until the frame ends, so another answer in the
    // same frame finds no question and returns false.
    question_ = {};
    world_->Destroy(q);  // at the end of the frame: its own click may be running
    world_->SetTimeScale(scaleBeforeQuestion_);
}

bool GameSession::AnswerStay() {
    if (!question_) return false;
    CloseQuestion();
    return true;
}

bool GameSession::AnswerLeave() {
    if (!question_) return false;
    // Closing first restores the time scale before the face acts. The call below goes to the face
    // because this class's own Back would find the HUD and ask again.
    CloseQuestion();
    // Exactly the HUD's back button, as a tap would press it.
    if (face_) face_->Back();
    return true;
}

// Repeating either call is harmless: a second show keeps the present screen and a second hide
// finds nothing. The time scale is not changed here.
void GameSession::ShowPaused(bool shown) {
    if (!world_) return;
    if (!shown) {
        if (host::SceneObject* p = paused_.get()) world_->Destroy(p);
        paused_ = {};
        return;
    }
    if (paused_) return;
    try {
        paused_ = host::ObjectRef(world_->Instantiate(kPausedScreen));
    } catch (const std::exception& e) {
        host::log::Error(e.what());
    }
}

// Gives a screen point where a press would really reach the touch area, or nothing when HUD or
// area is absent or something else lies on top of its center.
std::optional<host::Vec2> GameSession::PressSpot() {
    if (!world_) return std::nullopt;
    host::SceneObject* hud = world_->Find(kHudPanel);
    host::SceneObject* touch = hud != nullptr ? world_->Find(kTouchArea) : nullptr;
    if (touch == nullptr) return std::nullopt;
    host::UiSystem& ui = host::UiSystem::Of(*world_);
    // Brings the UI up to date before the rectangle and the topmost object are read.
    ui.Refresh();
    const host::RectTransform* rt = host::RectTransform::Of(*touch);
    const host::Canvas* canvas = touch->GetComponentInParent<host::Canvas>();
    if (rt == nullptr || canvas == nullptr) return std::nullopt;
    const host::Vec2 at = canvas->CanvasToScreen(rt->CanvasRect().Center());
    if (ui.Router().TopmostAt(at) != touch) return std::nullopt;
    return at;
}

// Peak and frame count are updated before the hook runs, so the hook sees the finished step, and
// its first call gets one more than the starting count.
void GameSession::Step() {
    world_->Step(StepSeconds());
    ++frames_;
    if (world_->ObjectCount() > peakObjects_) peakObjects_ = world_->ObjectCount();
    if (frameHook_) frameHook_(frames_);
}

}  // namespace app
