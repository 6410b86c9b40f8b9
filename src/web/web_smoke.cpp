// Browser smoke program: loads the start scene from the preloaded asset folder
// (/assets, packed at link time), steps the world a fixed number of frames with
// no front end attached and prints one summary line. Run under node with
// `node --no-experimental-fetch jb_web_smoke.js [frames]`.
// Rule: exit status 0 only when the scene loaded and nothing logged an error
// (1: the scene could not be loaded, 2: the run logged errors).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "app/demo_components.h"
#include "game/component_catalogue.h"
#include "host/app.h"
#include "host/error.h"
#include "host/log.h"
#include "host/resources.h"
#include "host/storage.h"
#include "host/world.h"

namespace {

constexpr const char* kAssetRoot = "/assets";
// Saves live in the in-memory file system for this program.
constexpr const char* kDataDir = "/data";
// The game's start scene when the asset tree has one, else the runtime's demo.
constexpr const char* kScenes[] = {"Scenes/Start", "Scenes/Demo"};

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
    try {
        host::data_dir::Path();
    } catch (const host::GameError& e) {
        host::log::Error(e.what());
        return 1;
    }
    game::RegisterGameComponents();
    app::RegisterDemoComponents();

    host::World world;
    world.Rng().Seed(1);
    const std::size_t errorsBefore = counter.Texts(host::LogLevel::Error).size();
    std::string scene;
    std::shared_ptr<host::Template> tpl;
    for (const char* name : kScenes) {
        tpl = host::Resources::LoadTemplate(name);
        if (tpl) {
            scene = name;
            break;
        }
        // A template that exists but does not load has been reported: do not hide it behind the fallback.
        if (counter.Texts(host::LogLevel::Error).size() != errorsBefore) return 1;
    }
    if (!tpl) {
        host::log::Error(std::string("no scene template \"") + kScenes[0] + "\" nor \"" + kScenes[1] + "\" under " +
                         kAssetRoot);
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
    const std::size_t errors = counter.Texts(host::LogLevel::Error).size();
    std::printf("web smoke: scene %s, %d frames, %zu objects (%zu at most), %zu errors, %.3f s wall\n", scene.c_str(),
                frames, world.ObjectCount(), peakObjects, errors, wall);
    return errors == 0 ? 0 : 2;
}
