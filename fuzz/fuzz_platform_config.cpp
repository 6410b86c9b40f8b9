// Any bytes as the platform configuration asset ("PlatformConfig").
// Properties: a text is read or refused with GameError only; what is read
// writes back as a configuration that reads to the same bridge and class
// name; a text that is read names no key but "bridge" and "className".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "host/core/error.h"
#include "platform/platform_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using platform::PlatformConfig;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    PlatformConfig config;
    try {
        config = PlatformConfig::Parse(text);
    } catch (const host::GameError&) {
        return 0;
    }
    if (config.className && config.className->empty()) std::abort();
    nlohmann::json written = {{"bridge", platform::BridgeName(config.bridge)}};
    if (config.className) written["className"] = *config.className;
    const PlatformConfig back = PlatformConfig::Parse(written.dump());
    if (back.bridge != config.bridge || back.className != config.className) std::abort();
    return 0;
}
