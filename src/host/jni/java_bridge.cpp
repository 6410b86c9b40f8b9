// Boxed values and the process's installed bridge; see java_bridge.h.
#include "host/jni/java_bridge.h"

#include <cstdio>

#include "host/core/error.h"

namespace host::jni {

// Reads boxed Java values by exact kind, prints them, and holds the one bridge the process uses.
// Each typed read looks into the variant and, on another kind, hands over to WrongKind, which
// names both kinds in a GameError. The installed bridge sits in one unlocked static that
// Installed, Install and Uninstall share.
const char* JavaTypeName(JavaType type) {
    switch (type) {
        case JavaType::Void: return "void";
        case JavaType::Boolean: return "boolean";
        case JavaType::Int: return "int";
        case JavaType::Long: return "long";
        case JavaType::Float: return "float";
        case JavaType::Double: return "double";
        case JavaType::String: return "String";
        case JavaType::Object: return "Object";
    }
    return "?";
}

namespace {
// Being noreturn, it lets the typed reads end without a return statement after the call.
[[noreturn]] void WrongKind(JavaType want, JavaType have) {
    throw GameError(std::string("Java value is ") + JavaTypeName(have) + ", not " + JavaTypeName(want));
}
}  // namespace

bool JavaValue::AsBool() const {
    if (const auto* p = std::get_if<bool>(&v_)) return *p;
    WrongKind(JavaType::Boolean, Type());
}
std::int32_t JavaValue::AsInt() const {
    if (const auto* p = std::get_if<std::int32_t>(&v_)) return *p;
    WrongKind(JavaType::Int, Type());
}
// Nothing is widened: a value boxed as int 4 raises here and must be read with AsInt.
std::int64_t JavaValue::AsLong() const {
    if (const auto* p = std::get_if<std::int64_t>(&v_)) return *p;
    WrongKind(JavaType::Long, Type());
}
float JavaValue::AsFloat() const {
    if (const auto* p = std::get_if<float>(&v_)) return *p;
    WrongKind(JavaType::Float, Type());
}
double JavaValue::AsDouble() const {
    if (const auto* p = std::get_if<double>(&v_)) return *p;
    WrongKind(JavaType::Double, Type());
}
// The reference points into this value, so it lasts only as long as the JavaValue does.
const std::string& JavaValue::AsString() const {
    if (const auto* p = std::get_if<std::string>(&v_)) return *p;
    WrongKind(JavaType::String, Type());
}
const JavaObject& JavaValue::AsObject() const {
    if (const auto* p = std::get_if<JavaObject>(&v_)) return *p;
    WrongKind(JavaType::Object, Type());
}

std::string JavaValue::ToString() const {
    char buf[64];
    switch (Type()) {
        case JavaType::Void: return "void";
        case JavaType::Boolean: return std::get<bool>(v_) ? "true" : "false";
        case JavaType::Int: return std::to_string(std::get<std::int32_t>(v_));
        case JavaType::Long: return std::to_string(std::get<std::int64_t>(v_)) + "L";
        // %g keeps six significant digits: 1234567.0f prints as 1.23457e+06f, so the text is not
        // for reading the number back.
        case JavaType::Float:
            std::snprintf(buf, sizeof buf, "%gf", static_cast<double>(std::get<float>(v_)));
            return buf;
        case JavaType::Double: std::snprintf(buf, sizeof buf, "%g", std::get<double>(v_)); return buf;
        case JavaType::String: return "\"" + std::get<std::string>(v_) + "\"";
        case JavaType::Object: {
            const JavaObject& o = std::get<JavaObject>(v_);
            if (o.IsNull()) return "null";
            return "object(" + o.handle()->className + ")";
        }
    }
    return "?";
}

namespace {
// A static inside a function is built on first use, so installing a bridge works even while other
// files' globals are being set up.
std::shared_ptr<JavaBridge>& Slot() {
    static std::shared_ptr<JavaBridge> bridge;
    return bridge;
}
}  // namespace

// Returns a shared copy, which keeps the bridge alive for the caller even if it is replaced
// meanwhile.
std::shared_ptr<JavaBridge> Installed() { return Slot(); }
void Install(std::shared_ptr<JavaBridge> bridge) { Slot() = std::move(bridge); }
void Uninstall() { Slot().reset(); }

std::string SlashedClassName(const std::string& className) {
    std::string out = className;
    for (char& c : out) {
        if (c == '.') c = '/';
    }
    return out;
}

}  // namespace host::jni
