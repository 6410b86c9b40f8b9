// Test world and the reset registry.
#include "host/testing/test_world.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>

#include "host/audio/audio.h"
#include "host/io/app.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"

namespace host::testing {

namespace fs = std::filesystem;

namespace {
// The function-local static is built on first use, so a static initialiser in another source file
// can call AddReset whatever the initialisation order.
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

void AddReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

// The runtime's own holders are reset first, then the registered ones in the order they were
// added. A reset must not call AddReset, since growing the vector would invalidate this loop.
void RunResets() {
    messages::Clear();
    app::Reset();
    Audio::Reset();
    for (auto& r : Resets()) r();
}

TempDir::TempDir(const std::string& prefix) {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, and the
    // result is read back from it.
    std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw GameError("cannot create a temporary folder");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // A test may have taken the write permission away to make writes fail.
    std::error_code ec;
    // Both calls report through ec, so a failed cleanup does not throw out of the destructor.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, const std::string& content) const {
    const fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
}

// The order matters: resets clear what an earlier test left, the override is set before prefs
// reload so they are read from the fresh folder, and the world is built last on that state.
TestWorld::TestWorld(double dt, std::uint64_t seed) : dt_(dt) {
    RunResets();
    data_dir::SetOverride(data_.path());
    prefs::Reload();
    world_ = std::make_unique<World>();
    world_->Rng().Seed(seed);
}

// The world goes first, while the data folder and asset root it may use are still in place. The
// override is lifted before prefs reload, so they no longer refer to the folder that is deleted
// with the members.
TestWorld::~TestWorld() {
    world_.reset();
    RunResets();
    data_dir::SetOverride(std::nullopt);
    prefs::Reload();
    if (assets_) Resources::ResetRoot();
    Resources::ClearCache();
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) world_->Step(dt_);
}

void TestWorld::Advance(double seconds) {
    // The target is fixed in ticks before stepping, and whole steps may overshoot it: at 1/60 s
    // and normal speed, 0.02 s takes two steps. Zero or negative seconds take none.
    const std::int64_t until = world_->GameTicks() + WorldClock::SecondsToTicks(seconds);
    while (world_->GameTicks() < until) {
        const std::int64_t before = world_->GameTicks();
        world_->Step(dt_);
        if (world_->GameTicks() == before) break;  // time scale 0 (or dt 0): game time stands still
    }
}

void TestWorld::PointerDown(Vec2 at) { world_->PointerInput().Queue({PointerPhase::Down, at, 0}); }
void TestWorld::PointerMove(Vec2 at) { world_->PointerInput().Queue({PointerPhase::Move, at, 0}); }
void TestWorld::PointerUp(Vec2 at) { world_->PointerInput().Queue({PointerPhase::Up, at, 0}); }
void TestWorld::Post(const std::string& object, const std::string& operation, const std::string& text) {
    messages::Post(object, operation, text);
}

SceneObject* TestWorld::Instantiate(const std::string& json, const std::string& path) {
    const Template t = ParseTemplate(json, path);
    return world_->Instantiate(t);
}

void TestWorld::UseTempAssets() {
    // A second call keeps the existing folder, so files written earlier by Asset stay available.
    if (!assets_) assets_ = std::make_unique<TempDir>();
    Resources::SetRoot(assets_->path());
}

void TestWorld::Asset(const std::string& relative, const std::string& content) {
    UseTempAssets();
    assets_->Write(relative, content);
    // Without this, an asset loaded before the write could still be served from the cache with its
    // old content.
    Resources::ClearCache();
}

}  // namespace host::testing
