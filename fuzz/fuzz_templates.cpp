// Feeds any bytes to the template parser and instantiates what parses, with
// the runtime's component types and the game's (game::RegisterGameComponents):
// a bad template must end in GameError and leave nothing in the scene, never
// crash. The game's statics are reset between inputs and its save files go
// to a temporary data directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/data_center.h"
#include "framework/testing_reset.h"
#include "game/component_catalogue.h"

#include "host/core/catalogue.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/storage.h"
#include "host/io/template.h"
#include "platform/game_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static host::CaptureSink quiet;
    static bool once = [] {
        host::log::AddSink(&quiet);
        game::RegisterGameComponents();
        std::string dir = (std::filesystem::temp_directory_path() / "fuzz_templates_XXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr) std::abort();
        host::data_dir::SetOverride(std::filesystem::path(dir));
        return true;
    }();
    (void)once;
    quiet.Clear();
    fw::ResetForTests();
    platform::GameEntry::ResetForTests();
    data::DataCenter::ResetForTests();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    host::World world;
    try {
        const host::Template t = host::ParseTemplate(text, "fuzz");
        try {
            world.Instantiate(t);
        } catch (const host::GameError&) {
            if (world.ObjectCount() != 0) __builtin_trap();  // half-built leftovers
        }
        world.Step(1.0 / 60);
    } catch (const host::GameError&) {
    }
    return 0;
}
