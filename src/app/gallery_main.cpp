// juicebelt_gallery: plays the game headless and takes a picture of each
// moment a player meets - the main page, a level's start with its hint, a
// crush, a full cup, the win, the main page's gold counting up after it, an
// upgrade bought, an obstacle hit, the loss, and a tall phone's screen - for
// the README's gallery (scripts/gallery.sh).
// The autoplay plays until it has won a level and bought an upgrade; then
// the gallery itself starts a level, strikes only when an obstacle comes
// under the hammer and lets the rest of the level pass, which loses it. A moment that never comes is named on stderr
// and the exit status is 1; the pictures taken are kept.
//
// Usage: juicebelt_gallery OUTPUT_DIR [--width W] [--tall-width W --tall-height H]
// A fresh data directory of its own is made and removed; seed 1.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "autoplay/autoplay.h"
#include "backend/offscreen.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "game/face.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/draw/draw_system.h"
#include "host/draw/screen_fit.h"
#include "host/systems/input.h"
#include "host/ui/canvas.h"

namespace {

namespace fs = std::filesystem;

class Gallery {
public:
    Gallery(fs::path out, int width, int tallW, int tallH)
        : out_(std::move(out)), shot_(width, width * 16 / 9), tall_(tallW, tallH) {}

    int Run() {
        const fs::path data = fs::temp_directory_path() / ("juicebelt-gallery-" + std::to_string(::getpid()));
        fs::remove_all(data);
        app::RunOptions o;
        o.seed = 1;
        o.dataDir = data.string();
        o.mute = true;
        int status = 0;
        {
            app::GameSession session(o);
            if (!session.Start()) return 1;
            status = Play(session);
        }
        std::error_code ec;
        fs::remove_all(data, ec);
        return status;
    }

private:
    // Shoots `name` at the current frame, at the phone shape of `r`.
    void Take(host::World& w, backend::OffscreenRenderer& r, const std::string& name) {
        const host::Vec2 logical =
            host::FitLogicalScreen({static_cast<float>(r.Width()), static_cast<float>(r.Height())});
        host::UiSystem& ui = host::UiSystem::Of(w);
        const host::Vec2 before = ui.ScreenSize();
        list_.SetLogicalSize(logical);
        ui.SetScreenSize(logical);
        host::DrawSystem::Of(w).Build(list_);
        r.Draw(list_);
        ui.SetScreenSize(before);
        const fs::path file = out_ / (name + ".png");
        if (r.SavePng(file)) std::printf("%s\n", file.string().c_str());
        taken_.push_back(name);
    }
    bool Taken(const std::string& name) const {
        for (const std::string& t : taken_) {
            if (t == name) return true;
        }
        return false;
    }
    // Shoots `name` `delay` frames after `cond` first holds (once).
    void When(host::World& w, const std::string& name, bool cond, int delay) {
        if (Taken(name)) return;
        auto& at = due_[name];
        if (at == 0 && cond) at = w.FrameCount() + static_cast<std::uint64_t>(delay);
        if (at != 0 && w.FrameCount() >= at) Take(w, shot_, name);
    }
    void Pointer(game::GameFace& face, host::PointerPhase phase, host::Vec2 at) { face.Pointer({phase, at, 0}); }

    int Play(app::GameSession& s) {
        host::World& w = s.World();
        game::GameFace& face = s.Face();
        autoplay::AutoplaySettings ps;
        ps.seed = 1;
        ps.profile.videoChance = 0;  // the gold on the upgrade picture is the level's
        autoplay::Autoplay player(w, ps);
        bool crushed = false;
        auto crush = fw::CallBack<std::string>::Of([&crushed](const std::string& name) {
            crushed = crushed || (name != "muban" && name != "rock" && name != "bomb");
        });
        fw::EventCenter::AddListener(fw::EventCode::PressYes, crush);
        enum class Phase { Autoplay, StartRun, Hold, Done } phase = Phase::Autoplay;
        std::uint64_t phaseFrame = 0;
        const std::uint64_t kMaxFrames = 60 * 60 * 6;
        while (phase != Phase::Done && w.FrameCount() < kMaxFrames) {
            face.Read(view_);
            const std::int64_t gold = view_.gold < 0 ? 0 : view_.gold;
            const bool main = view_.screen == game::Screen::MainPage || view_.screen == game::Screen::Settings;
            const bool hud = view_.screen == game::Screen::Run;
            switch (phase) {
                case Phase::Autoplay: {
                    // Once the win is collected the player waits a moment, so
                    // the main page's gold shows counting up before it spends.
                    const bool counting = main && Taken("5-win") && !Taken("5-win-count-up");
                    // The win popup likewise, until it has faded in.
                    const bool winning = view_.screen == game::Screen::Won && !Taken("5-win");
                    if (!counting && !winning) player.BeforeStep();
                    When(w, "5-win-count-up", counting, 24);
                    When(w, "1-main-page", main, 4);  // before the player's first tap (its reaction is 9 frames)
                    When(w, "2-level-start", hud, 45);
                    if (crushed && !Taken("3-crush")) {
                        When(w, "3-crush", true, 3);
                        if (Taken("3-crush")) Take(w, tall_, "9-tall-phone");
                    }
                    When(w, "4-full-cup", view_.cupFullShows, 5);
                    When(w, "5-win", view_.screen == game::Screen::Won, 20);
                    // The player spends its winnings on the main page.
                    // Two frames on, before the player starts the next level.
                    When(w, "6-upgrade-bought", main && lastGold_ >= 0 && gold < lastGold_, 2);
                    lastGold_ = main ? gold : -1;
                    if (Taken("5-win") && Taken("6-upgrade-bought") && main &&
                        w.FrameCount() > due_["6-upgrade-bought"]) {
                        // Won and bought: the player lets go, the gallery plays the next level itself.
                        if (player.Holding()) Pointer(face, host::PointerPhase::Up, w.PointerInput().State().position);
                        phase = Phase::StartRun;
                        phaseFrame = w.FrameCount();
                    }
                    break;
                }
                case Phase::StartRun:
                    if (w.FrameCount() == phaseFrame + 10) {
                        if (view_.start.ok) {
                            upAt_ = view_.start.at;
                            Pointer(face, host::PointerPhase::Down, upAt_);
                        }
                    } else if (w.FrameCount() == phaseFrame + 11) {
                        Pointer(face, host::PointerPhase::Up, upAt_);
                    } else if (hud && w.FrameCount() > phaseFrame + 60) {
                        phase = Phase::Hold;
                        phaseFrame = w.FrameCount();
                    }
                    break;
                case Phase::Hold: {
                    // Strike only when an obstacle comes under the hammer (the
                    // cups stay short of full, so the level is lost at its end).
                    const bool near = ObstacleNear();
                    if (!holding_ && near && !Taken("7-obstacle-hit")) {
                        const host::Vec2 screen = host::UiSystem::Of(w).ScreenSize();
                        upAt_ = {screen.x * 0.5f, screen.y * 0.2f};  // low on the screen, clear of the HUD's buttons
                        Pointer(face, host::PointerPhase::Down, upAt_);
                        holding_ = true;
                        holdFrame_ = w.FrameCount();
                    } else if (holding_ && (view_.hitShows || w.FrameCount() > holdFrame_ + 90)) {
                        Pointer(face, host::PointerPhase::Up, upAt_);
                        holding_ = false;
                    }
                    When(w, "7-obstacle-hit", view_.hitShows, 3);
                    When(w, "8-loss", view_.screen == game::Screen::Lost, 30);
                    if (Taken("8-loss") || view_.screen == game::Screen::Won ||
                        w.FrameCount() > phaseFrame + 60 * 120) {
                        phase = Phase::Done;
                    }
                    break;
                }
                case Phase::Done: break;
            }
            s.Step();
        }
        fw::EventCenter::RemoveListener(fw::EventCode::PressYes, crush);
        int missing = 0;
        for (const char* name : {"1-main-page", "2-level-start", "3-crush", "4-full-cup", "5-win", "5-win-count-up",
                                 "6-upgrade-bought", "7-obstacle-hit", "8-loss", "9-tall-phone"}) {
            if (!Taken(name)) {
                std::fprintf(stderr, "juicebelt_gallery: no picture of %s (the moment did not come)\n", name);
                ++missing;
            }
        }
        return missing == 0 ? 0 : 1;
    }

    // An obstacle on the belt a little right of the hammer (x 0), coming its way.
    bool ObstacleNear() const {
        for (const game::PieceView& piece : view_.pieces) {
            if (piece.kind != game::PieceKind::Obstacle) continue;
            if (piece.x > 0.3f && piece.x < 1.4f) return true;  // the press takes a moment to start the hammer
        }
        return false;
    }

    fs::path out_;
    backend::OffscreenRenderer shot_, tall_;
    bool holding_ = false;
    std::uint64_t holdFrame_ = 0;
    std::int64_t lastGold_ = -1;  // the gold on the main page last frame (-1: elsewhere)
    game::GameView view_;         // read every frame through the game's face
    host::DrawList list_;
    std::vector<std::string> taken_;
    std::map<std::string, std::uint64_t> due_;
    host::Vec2 upAt_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: juicebelt_gallery OUTPUT_DIR [--width W] [--tall-width W --tall-height H]\n");
        return 1;
    }
    int width = 540, tallW = 390, tallH = 844;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        const int v = std::atoi(argv[i + 1]);
        if (v < 16 || v > 4320) {
            std::fprintf(stderr, "juicebelt_gallery: %s must be 16 to 4320 pixels\n", opt.c_str());
            return 1;
        }
        if (opt == "--width") {
            width = v;
        } else if (opt == "--tall-width") {
            tallW = v;
        } else if (opt == "--tall-height") {
            tallH = v;
        } else {
            std::fprintf(stderr, "juicebelt_gallery: unknown option %s\n", opt.c_str());
            return 1;
        }
    }
    // Error lines only: the game's info lines would bury the file names.
    struct Errors final : host::LogSink {
        void Write(const host::LogLine& line) override {
            if (line.level == host::LogLevel::Error) std::fprintf(stderr, "error: %s\n", line.text.c_str());
        }
    } errors;
    host::log::AddSink(&errors);
    try {
        fs::create_directories(argv[1]);
        Gallery g(argv[1], width, tallW, tallH);
        return g.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "juicebelt_gallery: %s\n", e.what());
        return 1;
    }
}
