// Reading the platform configuration asset; see platform_config.h.
#include "platform/platform_config.h"

#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/value.h"
#include "host/io/app.h"
#include "host/io/resources.h"

namespace platform {

// Turns the asset's text into a PlatformConfig, with the running platform supplying what the text
// leaves out. Load fetches the text and hands it to Parse, which starts from Defaults and
// overwrites a field for each key it meets. Parse reports a fault by throwing, and Load answers a
// throw with a log line and a fresh Defaults, so its caller never sees a half-filled
// configuration.
const char* BridgeName(PlatformConfig::Bridge bridge) {
    switch (bridge) {
        case PlatformConfig::Bridge::Simulated: return "simulated";
        case PlatformConfig::Bridge::Java: return "java";
        case PlatformConfig::Bridge::Ios: return "ios";
        case PlatformConfig::Bridge::Web: return "web";
    }
    // The switch has no default case, so a compiler that checks enumerations can point out a new
    // Bridge member lacking a name.
    return "simulated";
}

PlatformConfig PlatformConfig::Defaults() {
    PlatformConfig c;
    const std::string& p = host::app::Platform();
    if (p == host::app::kPlatformAndroid) {
        c.bridge = Bridge::Java;
    } else if (p == host::app::kPlatformIPhone) {
        c.bridge = Bridge::Ios;
    } else if (p == host::app::kPlatformWeb) {
        c.bridge = Bridge::Web;
    }
    return c;
}

PlatformConfig PlatformConfig::Parse(std::string_view text) {
    const host::Value root = host::ParseJsonValue(text);
    if (!root.IsObject()) throw host::GameError("the configuration is not a JSON object");
    // Starting here makes both keys optional: on Android, {"className": "a.B"} sets the name and
    // leaves bridge at Java.
    PlatformConfig c = Defaults();
    for (const auto& [key, value] : root.Members()) {
        if (key == "bridge") {
            if (!value.IsString()) throw host::GameError("\"bridge\" is not a text");
            const std::string& b = value.AsString();
            if (b == "simulated") {
                c.bridge = Bridge::Simulated;
            } else if (b == "java") {
                c.bridge = Bridge::Java;
            } else if (b == "ios") {
                c.bridge = Bridge::Ios;
            } else if (b == "web") {
                c.bridge = Bridge::Web;
            } else {
                throw host::GameError("unknown bridge \"" + b + "\" (simulated, java, ios or web)");
            }
        } else if (key == "className") {
            // The order matters: AsString is reached only once the value is known to be a text.
            if (!value.IsString() || value.AsString().empty())
                throw host::GameError("\"className\" is not a class name");
            c.className = value.AsString();
        } else {
            // Keys already applied are lost with the local c: {"bridge": "web", "x": 1} throws,
            // and Load then gives the platform's defaults, not web.
            throw host::GameError("unknown key \"" + key + "\"");
        }
    }
    return c;
}

PlatformConfig PlatformConfig::Load() {
    const auto text = host::Resources::LoadText(kAssetPath);
    if (!text) return Defaults();
    try {
        return Parse(*text);
    } catch (const std::exception& e) {
        host::log::Error(std::string("platform configuration \"") + kAssetPath + "\": " + e.what() +
                         "; using the defaults");
        return Defaults();
    }
}

}  // namespace platform
