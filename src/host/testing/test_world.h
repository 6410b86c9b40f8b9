// A world for tests: fixed 1/60 s steps (or any dt), pointer and message
// injection, captured log lines, a temporary data directory and asset root
// if asked, and every static holder of the runtime reset on construction and
// destruction. Higher layers register their own resets with AddReset.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/core/log.h"
#include "host/core/world.h"

namespace host::testing {

// Static holders outside the runtime (event tables, singletons) register a
// reset here once; every TestWorld runs them all on start and end.
void AddReset(std::function<void()> reset);
void RunResets();

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "juicebelt-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes a file under the folder (parents created).
    void Write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
};

class TestWorld {
public:
    // The data directory points at a fresh temporary folder for the test.
    explicit TestWorld(double dt = 1.0 / 60.0, std::uint64_t seed = 1);
    ~TestWorld();

    World& world() { return *world_; }
    World* operator->() { return world_.get(); }
    double dt() const { return dt_; }

    void Step(int frames = 1);
    // Steps until `seconds` of game time have passed; one step only when game
    // time stands still (time scale 0).
    void Advance(double seconds);

    // Pointer helpers: queued for the next frame.
    void PointerDown(Vec2 at = {});
    void PointerMove(Vec2 at);
    void PointerUp(Vec2 at = {});
    void Post(const std::string& object, const std::string& operation, const std::string& text);

    // Builds an object tree from template JSON text (path used in messages).
    SceneObject* Instantiate(const std::string& json, const std::string& path = "test");

    // Log lines captured since construction.
    CaptureSink& log() { return capture_.sink; }
    std::vector<std::string> Errors() const { return capture_.sink.Texts(LogLevel::Error); }
    std::vector<std::string> Infos() const { return capture_.sink.Texts(LogLevel::Info); }
    std::vector<std::string> Warnings() const { return capture_.sink.Texts(LogLevel::Warning); }

    const std::filesystem::path& dataDir() const { return data_.path(); }

    // Points the asset root at a temporary folder; Asset() writes files there.
    void UseTempAssets();
    void Asset(const std::string& relative, const std::string& content);

private:
    TempDir data_;
    std::unique_ptr<TempDir> assets_;
    ScopedLogCapture capture_;
    double dt_;
    std::unique_ptr<World> world_;
};

}  // namespace host::testing
