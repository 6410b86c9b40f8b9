// The platform package's logging: tagged lines "[Orb] message \n \nstack"
// through the runtime's log at three levels. Rule for callers: LogError writes
// at the normal level; only Error writes an error line. Messages and stack
// traces may be of any type with a text form (fw::TextOf); none (nullptr) is
// the empty text. The colour argument is kept for callers and changes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "framework/text_of.h"
#include "host/core/log.h"

namespace host {
class Component;
class SceneObject;
}  // namespace host

namespace platform {

class OrbDebug {
public:
    // `message` alone, without prefix, attached to `context`.
    template <class M>
    static void Log(const M& message, const host::SceneObject* context) {
        Write(host::LogLevel::Info, fw::TextOf(message), context);
    }
    template <class M>
    static void Log(const M& message, const host::Component* context) {
        Write(host::LogLevel::Info, fw::TextOf(message), ObjectOf(context));
    }

    template <class M, class S = std::nullptr_t>
    static void Log(const M& message, std::string_view colorStr, const S& stackTrace = nullptr) {
        (void)colorStr;
        WriteTagged(host::LogLevel::Info, fw::TextOf(message), fw::TextOf(stackTrace));
    }
    template <class M, class S = std::nullptr_t>
    static void Info(const M& message, std::string_view colorStr, const S& stackTrace = nullptr) {
        Log(message, colorStr, stackTrace);
    }
    template <class M, class S = std::nullptr_t>
    static void Log2(const M& message, std::string_view colorStr, const S& stackTrace = nullptr) {
        Log(message, colorStr, stackTrace);
    }
    template <class M, class S = std::nullptr_t>
    static void LogError(const M& message, const S& stackTrace = nullptr) {
        Log(message, "FF0008", stackTrace);
    }
    template <class M, class S = std::nullptr_t>
    static void LogGreen(const M& message, const S& stackTrace = nullptr) {
        Log2(message, "228B22", stackTrace);
    }
    template <class M, class S = std::nullptr_t>
    static void LogWarning(const M& message, const S& stackTrace = nullptr) {
        WriteTagged(host::LogLevel::Warning, fw::TextOf(message), fw::TextOf(stackTrace));
    }
    template <class M, class S = std::nullptr_t>
    static void Error(const M& message, const S& stackTrace = nullptr) {
        WriteTagged(host::LogLevel::Error, fw::TextOf(message), fw::TextOf(stackTrace));
    }

    // Sets `outStackTrace` to the suffix of a tagged line: "\n" + the stack text.
    template <class S>
    static void OutLogMessage(const S& stackTrace, std::string& outStackTrace) {
        outStackTrace = Suffix(fw::TextOf(stackTrace));
    }

    // "[Orb] {0} \n {1}" with the message and the suffix.
    static std::string TaggedLine(std::string_view message, std::string_view stackTrace);

private:
    static std::string Suffix(std::string_view stackTrace);
    static const host::SceneObject* ObjectOf(const host::Component* c);
    static void Write(host::LogLevel level, const std::string& text, const host::SceneObject* context);
    static void WriteTagged(host::LogLevel level, const std::string& message, const std::string& stackTrace);
};

}  // namespace platform
