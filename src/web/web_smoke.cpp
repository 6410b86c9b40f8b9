// Browser smoke program: loads the start scene from the preloaded asset folder
// (/assets, packed at link time), steps the world a fixed number of frames with
// no front end attached, checks that a save survives a write and a rewrite on
// this target's file system, checks the made sounds against the files they
// stand for and the made pictures against their pinned pixels, and prints one
// summary line. Run under node with
// `node --no-experimental-fetch jb_web_smoke.js [frames [scene]]`; the scene
// (a template path under the asset root) replaces the start scene.
// Rule: exit status 0 only when the scene loaded and nothing logged an error
// (1: the scene could not be loaded, 2: the run logged errors).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/demo_components.h"
#include "game/component_catalogue.h"
#include "game/made_pictures.h"
#include "game/made_sounds.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/app.h"
#include "host/io/resources.h"
#include "host/io/storage.h"

namespace {

constexpr const char* kAssetRoot = "/assets";
// Saves live in the in-memory file system for this program.
constexpr const char* kDataDir = "/data";
// The game's start scene when the asset tree has one, else the runtime's demo.
constexpr const char* kScenes[] = {"Scenes/Start", "Scenes/Demo"};

// The save path on this target's file system: create, replace, read back.
// Reports a fault as an error line; true when both contents came back whole.
bool SaveRoundTrip(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / "web_smoke.txt";
    try {
        for (const char* text : {"first save", "second, longer save"}) {
            host::WriteFileAtomic(file, text);
            std::string why;
            const auto back = host::ReadFile(file, 1024, &why);
            if (!back || *back != text) {
                host::log::Error("save round trip on \"" + file.string() +
                                 "\": " + (back ? "read back \"" + *back + "\"" : "reading failed: " + why));
                return false;
            }
        }
    } catch (const host::GameError& e) {
        host::log::Error(e.what());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    if (argc > 1) {
        char* end = nullptr;
        const long n = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || n < 0 || n > 10000000) {
            std::fprintf(stderr, "web smoke: frames must be a number from 0 to 10000000, not \"%s\"\n", argv[1]);
            return 1;
        }
        frames = static_cast<int>(n);
    }
    const std::string requested = argc > 2 ? argv[2] : "";

    host::CaptureSink counter;
    host::ConsoleSink console;
    host::log::AddSink(&console);
    host::log::AddSink(&counter);
    host::app::SetPlatform(host::app::kPlatformWeb);
    host::Resources::SetRoot(kAssetRoot);
    std::error_code ec;
    if (!std::filesystem::is_directory(host::Resources::Root(), ec)) {
        host::log::Error(std::string("asset root \"") + kAssetRoot + "\" is not a folder (not preloaded?)");
        return 1;
    }
    host::data_dir::SetOverride(std::filesystem::path(kDataDir));
    // A save cut short on an earlier visit leaves its temporary; taking the
    // directory must sweep it although every page has the same process id.
    const std::filesystem::path leftover =
        std::filesystem::path(kDataDir) / (".web_smoke.txt.tmp-" + std::to_string(::getpid()) + "-Ab12Cd");
    std::filesystem::create_directories(kDataDir, ec);
    std::ofstream(leftover) << "cut short";
    std::filesystem::path dataDir;
    try {
        dataDir = host::data_dir::Path();
    } catch (const host::GameError& e) {
        host::log::Error(e.what());
        return 1;
    }
    if (std::filesystem::exists(leftover, ec)) {
        host::log::Error("the leftover temporary \"" + leftover.string() + "\" was not swept");
    }
    game::RegisterGameComponents();
    app::RegisterDemoComponents();
    // The sounds this target makes are the files the game shipped, byte for
    // byte, as natively: the same samples in every front end.
    for (const game::MadeSound& s : game::kMadeSounds) {
        if (!game::MadeSoundMatchesItsFile(s)) {
            host::log::Error(std::string("made sound \"") + s.path + "\" differs from the file it stands for");
        }
    }
    // So are the pictures it makes: the pixels of the native build.
    for (const game::MadePicturePin& p : game::kMadePicturePins) {
        if (!game::MadePictureMatchesItsPin(p)) {
            host::log::Error(std::string("made picture \"") + p.path + "\" differs from its pinned pixels");
        }
    }

    host::World world;
    world.Rng().Seed(1);
    const std::size_t errorsBefore = counter.Texts(host::LogLevel::Error).size();
    std::string scene;
    std::shared_ptr<host::Template> tpl;
    std::vector<std::string> names(std::begin(kScenes), std::end(kScenes));
    if (!requested.empty()) names = {requested};
    for (const std::string& name : names) {
        tpl = host::Resources::LoadTemplate(name);
        if (tpl) {
            scene = name;
            break;
        }
        // A template that exists but does not load has been reported: do not hide it behind the fallback.
        if (counter.Texts(host::LogLevel::Error).size() != errorsBefore) return 1;
    }
    if (!tpl) {
        std::string tried;
        for (const std::string& name : names) tried += (tried.empty() ? "\"" : ", \"") + name + "\"";
        host::log::Error("no scene template " + tried + " under " + kAssetRoot);
        return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    try {
        world.LoadScene(*tpl);
    } catch (const std::exception& e) {
        host::log::Error(e.what());
        return 1;
    }
    std::size_t peakObjects = world.ObjectCount();
    for (int i = 0; i < frames; ++i) {
        world.Step(1.0 / 60.0);
        if (world.ObjectCount() > peakObjects) peakObjects = world.ObjectCount();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const bool saved = SaveRoundTrip(dataDir);
    const std::size_t errors = counter.Texts(host::LogLevel::Error).size();
    std::printf("web smoke: scene %s, %d frames, %zu objects (%zu at most), %zu errors, save %s, %.3f s wall\n",
                scene.c_str(), frames, world.ObjectCount(), peakObjects, errors, saved ? "ok" : "failed", wall);
    return errors == 0 ? 0 : 2;
}
