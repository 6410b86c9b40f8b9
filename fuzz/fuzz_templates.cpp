// Feeds any bytes to the template parser and instantiates what parses, with
// the runtime's own component types: a bad template must end in GameError
// and leave nothing in the scene, never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/catalogue.h"
#include "host/error.h"
#include "host/log.h"
#include "host/template.h"
#include "host/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static host::CaptureSink quiet;
    static bool once = [] {
        host::log::AddSink(&quiet);
        return true;
    }();
    (void)once;
    quiet.Clear();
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
