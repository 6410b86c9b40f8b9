// Which native bridge the platform component uses, read from the text asset
// "PlatformConfig" (assets/PlatformConfig.json):
//   { "bridge": "simulated" | "java" | "ios" | "web",
//     "className": "<the Java service class, dots or slashes>" }
// Both keys are optional. Without "bridge" the running platform decides:
// Android -> java, IPhonePlayer -> ios, WebGLPlayer -> web, anything else ->
// simulated. Without "className" the service class stays as it is
// (PlatformComponentBase::mClassName(), by default kDefaultClassName). A missing
// asset gives the defaults silently; an asset that does not parse, an unknown
// key or value logs one error line and gives the defaults.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct PlatformConfig {
    enum class Bridge { Simulated, Java, Ios, Web };

    static constexpr const char* kAssetPath = "PlatformConfig";
    static constexpr const char* kDefaultClassName = "com.juicebelt.platform.PlatformService";

    Bridge bridge = Bridge::Simulated;
    std::optional<std::string> className;

    // The defaults for the running platform (host::app::Platform()).
    static PlatformConfig Defaults();
    // Parses the asset's text; raises host::GameError naming the fault.
    static PlatformConfig Parse(std::string_view text);
    // Reads the asset (see the file comment); never raises.
    static PlatformConfig Load();
};

const char* BridgeName(PlatformConfig::Bridge bridge);  // "simulated", "java", "ios", "web"

}  // namespace platform
