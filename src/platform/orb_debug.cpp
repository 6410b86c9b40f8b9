// Tagged log lines of the platform package.
#include "platform/orb_debug.h"

#include "framework/orb_string.h"
#include "host/core/component.h"
#include "host/core/scene.h"

namespace platform {

// Builds the text of log lines and hands them to the runtime's log, tagged or plain with a scene
// object as context. Tagged lines pass through TaggedLine, so their layout is set in one place.
std::string OrbDebug::Suffix(std::string_view stackTrace) { return fw::OrbString::Format("\n{0}", stackTrace); }

std::string OrbDebug::TaggedLine(std::string_view message, std::string_view stackTrace) {
    const std::string suffix = Suffix(stackTrace);
    // Message "a" with stack "b" gives "[Orb] a \n \nb"; an empty stack still leaves the closing
    // line break.
    return fw::OrbString::Format("[Orb] {0} \n {1}", message, suffix);
}

const host::SceneObject* OrbDebug::ObjectOf(const host::Component* c) { return c != nullptr ? &c->Object() : nullptr; }

void OrbDebug::Write(host::LogLevel level, const std::string& text, const host::SceneObject* context) {
    host::log::Write(level, text, context);
}

void OrbDebug::WriteTagged(host::LogLevel level, const std::string& message, const std::string& stackTrace) {
    host::log::Write(level, TaggedLine(message, stackTrace));
}

}  // namespace platform
