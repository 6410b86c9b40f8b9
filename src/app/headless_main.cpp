// Headless runner: builds a scene from a template and runs it for a number of
// fixed-step frames with a seeded random source, then prints a summary. Until
// the game scene exists it runs the runtime's demo scene. With --screenshot it
// draws frames offscreen (no display needed) and writes them as PNGs; without
// it nothing is drawn at all.
// Rule: every refused option or unusable path ends the run with one error
// line naming it and exit status 1 (2: the run itself logged errors).
#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/cli_checks.h"
#include "app/demo_components.h"
#include "backend/offscreen.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/draw/draw_system.h"
#include "host/io/resources.h"
#include "host/io/storage.h"

using app::kFinite;

int main(int argc, char** argv) {
    CLI::App cli{"Juicebelt headless runner"};
    std::string scene = "Scenes/Demo";
    int frames = 600;
    double fps = 60;
    std::uint64_t seed = 1;
    std::string assets, dataDir;
    std::string screenshot;
    int screenshotEvery = 0;
    int screenshotWidth = 540;
    cli.add_option("--scene", scene, "template of the scene to run");
    cli.add_option("--frames", frames, "frames to run")->check(CLI::Range(0, 10000000));
    cli.add_option("--fps", fps, "fixed frames per second")->check(kFinite)->check(CLI::Range(1.0, 1000.0));
    cli.add_option("--seed", seed, "random seed");
    cli.add_option("--assets", assets, "asset root (default: the build's assets/ or $JUICEBELT_ASSETS)");
    cli.add_option("--data-dir", dataDir, "persistent data directory");
    auto* shotOpt = cli.add_option("--screenshot", screenshot, "write the last frame as a PNG to this file");
    cli.add_option("--screenshot-every", screenshotEvery,
                   "also write every Nth frame, to the --screenshot name with _<frame> before the extension")
        ->check(CLI::Range(1, 10000000))
        ->needs(shotOpt);
    cli.add_option("--screenshot-width", screenshotWidth, "screenshot width in pixels (height: 16:9 portrait)")
        ->check(CLI::Range(9, 4320))
        ->needs(shotOpt);
    CLI11_PARSE(cli, argc, argv);

    host::CaptureSink counter;
    host::ConsoleSink console;
    host::log::AddSink(&console);
    host::log::AddSink(&counter);
    std::error_code ec;
    if (!assets.empty()) host::Resources::SetRoot(assets);
    if (!std::filesystem::is_directory(host::Resources::Root(), ec)) {
        host::log::Error("asset root \"" + host::Resources::Root().string() + "\" is not a folder");
        return 1;
    }
    if (!dataDir.empty()) {
        if (std::filesystem::exists(dataDir, ec) && !std::filesystem::is_directory(dataDir, ec)) {
            host::log::Error("data directory \"" + dataDir + "\" is not a folder");
            return 1;
        }
        host::data_dir::SetOverride(std::filesystem::path(dataDir));
    }

    try {
        host::data_dir::Path();  // takes the data directory for the whole run: one game per directory
    } catch (const host::GameError& e) {
        host::log::Error(e.what());
        return 1;
    }
    app::RegisterDemoComponents();

    host::World world;
    world.Rng().Seed(seed);
    // A template that does not parse, or a path the loader refuses, has
    // already been reported by the loader; only a plain miss is named here.
    const std::size_t errorsBefore = counter.Texts(host::LogLevel::Error).size();
    auto tpl = host::Resources::LoadTemplate(scene);
    if (!tpl) {
        if (counter.Texts(host::LogLevel::Error).size() == errorsBefore) {
            host::log::Error("no scene template \"" + scene + "\" under " + host::Resources::Root().string());
        }
        return 1;
    }
    try {
        world.LoadScene(*tpl);
    } catch (const std::exception& e) {
        host::log::Error(e.what());
        return 1;
    }
    // Screenshots: the drawing pass and the offscreen picture exist only when asked for.
    std::unique_ptr<backend::OffscreenRenderer> shot;
    host::DrawList drawList;
    int shotsWritten = 0;
    if (!screenshot.empty()) {
        const host::Vec2 logical = drawList.LogicalSize();
        const int height = static_cast<int>(static_cast<float>(screenshotWidth) * logical.y / logical.x + 0.5f);
        try {
            const std::filesystem::path folder = std::filesystem::path(screenshot).parent_path();
            if (!folder.empty()) std::filesystem::create_directories(folder);
            shot = std::make_unique<backend::OffscreenRenderer>(screenshotWidth, height);
        } catch (const std::exception& e) {
            host::log::Error(e.what());
            return 1;
        }
    }
    auto writeShot = [&](const std::filesystem::path& file) {
        host::DrawSystem::Of(world).Build(drawList);
        shot->Draw(drawList);
        if (shot->SavePng(file)) ++shotsWritten;
    };
    auto numbered = [&](int frame) {
        const std::filesystem::path p(screenshot);
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "_%06d", frame);
        return p.parent_path() / (p.stem().string() + suffix + p.extension().string());
    };

    const auto t0 = std::chrono::steady_clock::now();
    std::size_t peakObjects = world.ObjectCount();
    for (int i = 0; i < frames; ++i) {
        world.Step(1.0 / fps);
        if (world.ObjectCount() > peakObjects) peakObjects = world.ObjectCount();
        if (shot && screenshotEvery > 0 && (i + 1) % screenshotEvery == 0) writeShot(numbered(i + 1));
    }
    if (shot) writeShot(screenshot);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("scene %s: %d frames, %.2f s of game time, %.3f s wall\n", scene.c_str(), frames, world.Time(), wall);
    if (shot) std::printf("screenshots: %d written (%d x %d)\n", shotsWritten, shot->Width(), shot->Height());
    std::printf("objects: %zu now, %zu at most; routines running: %zu; timers: %zu\n", world.ObjectCount(), peakObjects,
                world.RunningRoutineCount(), world.ActiveTimerCount());
    std::printf("log: %zu lines, %zu errors\n", counter.lines.size(), counter.Texts(host::LogLevel::Error).size());
    return counter.Texts(host::LogLevel::Error).empty() ? 0 : 2;
}
