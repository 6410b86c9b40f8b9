// The Java service bridge and the Java conversions; see jni_component.h.
#include "platform/jni_component.h"

#include <cstdint>

#include "host/core/error.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "platform/orb_debug.h"

namespace platform {

using host::GameError;
using host::jni::JavaArgs;
using host::jni::JavaBridge;
using host::jni::JavaObject;
using host::jni::JavaType;
using host::jni::JavaValue;

namespace {
// Serves the conversions that take no bridge: they work on whichever one is installed at the
// moment of the call and raise GameError when there is none. A component does not come through
// here; it settles on its bridge in the constructor and hands that one to the conversions it
// needs.
JavaBridge& InstalledBridge() {
    auto b = host::jni::Installed();
    if (!b) throw GameError("no Java bridge: this process has no JVM");
    return *b;  // the installed bridge lives until it is replaced
}
}  // namespace

// A bridge passed in wins over the installed one. The component shares ownership of its choice, so
// replacing the installed bridge later does not change where its calls go.
JniComponent::JniComponent(std::string className, std::shared_ptr<JavaBridge> bridge, PlatformComponentBase* owner)
    : PlatformInterface(owner),
      className_(std::move(className)),
      bridge_(bridge ? std::move(bridge) : host::jni::Installed()) {
    // Must precede NewObject, which needs a bridge. The message reads className_ because the
    // parameter has already been moved from.
    if (!bridge_) throw GameError("no Java bridge for " + className_ + ": this process has no JVM");
    mAndroidObject = bridge_->NewObject(className_);
}

// The service methods below all go through here and address the class by name, not the instance in
// mAndroidObject. A caller that wants a result pairs the JavaType it asks for with the matching
// accessor, such as Boolean with AsBool. Nothing is caught, so an error raised by the bridge
// reaches the game code.
JavaValue JniComponent::Static(const char* method, JavaType result, const JavaArgs& args) {
    return bridge_->CallStatic(className_, method, result, args);
}

void JniComponent::InitSdk(int type) { Static("initSdk", JavaType::Void, {type}); }
void JniComponent::HideLogo() { Static("hideLogo", JavaType::Void); }
void JniComponent::Vibrate(int time) { Static("vibrate", JavaType::Void, {time}); }
bool JniComponent::IsIphoneX() { return Static("isIphoneX", JavaType::Boolean).AsBool(); }
std::string JniComponent::GetChannel() { return Static("getChannel", JavaType::String).AsString(); }
// The quoted Java name is the binding and need not match the C++ name: Login calls onLogin. The
// C++ compiler cannot check it, so a rename on the Java side has to be repeated here by hand.
void JniComponent::Login(int type) { Static("onLogin", JavaType::Void, {type}); }
bool JniComponent::IsVisitor() { return Static("isVisitor", JavaType::Boolean).AsBool(); }

void JniComponent::ShowAd(int type, const std::string& placeId, int px, int py) {
    Static("showAd", JavaType::Void, {type, placeId, px, py});
}

bool JniComponent::CheckAd(int type, const std::string& placeId) {
    return Static("checkAd", JavaType::Boolean, {type, placeId}).AsBool();
}

void JniComponent::CloseAd(int type) { Static("closeAd", JavaType::Void, {type}); }

void JniComponent::ToShare(const std::string& title, const std::string& content, const std::string& url) {
    Static("toShare", JavaType::Void, {title, content, url});
}

std::string JniComponent::GetAbTestKeyValue(const std::string& key, const std::string& defaultValue) {
    return Static("getAbTestKeyValue", JavaType::String, {key, defaultValue}).AsString();
}

void JniComponent::OnEventCount(const std::string& eventName, const std::string& paramJson) {
    Static("onEventCount", JavaType::Void, {eventName, paramJson});
}

// The three Event overloads share the Java name onEvent and differ only in their arguments: an id,
// an id with a label, or an id with a map.
void JniComponent::Event(const std::string& eventId) { Static("onEvent", JavaType::Void, {eventId}); }

void JniComponent::Event(const std::string& eventId, const std::string& label) {
    Static("onEvent", JavaType::Void, {eventId, label});
}

// The map is built through bridge_ and not through the overload without a bridge, so the Java
// object and the call that receives it belong to the same bridge. Empty attributes still send a
// map, with no entries.
void JniComponent::Event(const std::string& eventId, const std::map<std::string, std::string>& attributes) {
    Static("onEvent", JavaType::Void, {eventId, ToJavaHashMap(*bridge_, attributes)});
}

void JniComponent::Rate(int Star) { Static("rate", JavaType::Void, {Star}); }

bool JniComponent::JoinQQGroup(const std::string& key) {
    OrbDebug::Log("一键加qq群", "FFCC00");
    return Static("joinQQGroup", JavaType::Boolean, {key}).AsBool();
}

void JniComponent::CopyToClipboard(const std::string& input) { Static("copyTextToClipboard", JavaType::Void, {input}); }
void JniComponent::DownloadApp(const std::string& url) { Static("downloadApp", JavaType::Void, {url}); }
// Java names are case-sensitive; this one and OnLoginOut start with a capital, unlike their
// neighbours.
void JniComponent::OnCheckHotfix() { Static("OnCheckHotfix", JavaType::Void); }
int JniComponent::GetVersionCode() { return Static("getVersionCode", JavaType::Int).AsInt(); }
void JniComponent::ExitGame() { Static("exitGame", JavaType::Void, {0}); }
void JniComponent::OnLoginOut() { Static("OnLoginOut", JavaType::Void); }

void JniComponent::CustomMethod(const std::string& eventName, const std::string& param) {
    Static("customMethod", JavaType::Void, {eventName, param});
}

std::string JniComponent::CustomMethodByString(const std::string& eventName, const std::string& param) {
    return Static("customMethodByString", JavaType::String, {eventName, param}).AsString();
}

std::string JniComponent::GetAlbumPath() { return Static("getAlbumPath", JavaType::String).AsString(); }

// --- conversions ----------------------------------------------------------------

JavaObject JniComponent::ToJavaObject(const std::any& value) { return ToJavaObject(InstalledBridge(), value); }

// The tests compare the exact type held by the std::any, with no numeric promotion: a short or an
// unsigned int matches none of them. An empty any raises GameError, while an unsupported type is
// logged and gives a null object, which callers must check for.
JavaObject JniComponent::ToJavaObject(JavaBridge& bridge, const std::any& value) {
    if (!value.has_value()) throw GameError("ToJavaObject: the value is none");
    const std::type_info& t = value.type();
    // Boxes through the wrapper class's static valueOf, so a std::int32_t of 5 becomes
    // Integer.valueOf(5).
    auto box = [&](const char* cls, JavaValue v) {
        return bridge.CallStatic(cls, "valueOf", JavaType::Object, {std::move(v)}).AsObject();
    };
    if (t == typeid(std::int32_t)) return box("java.lang.Integer", std::any_cast<std::int32_t>(value));
    // A bool crosses as the Integer 1 or 0, so the Java side receives a number and not a
    // java.lang.Boolean.
    if (t == typeid(bool)) return box("java.lang.Integer", std::any_cast<bool>(value) ? 1 : 0);
    if (t == typeid(std::int64_t)) return box("java.lang.Long", std::any_cast<std::int64_t>(value));
    // Where std::int64_t is long, as on 64-bit Android, long long is a distinct type of the same
    // width and needs its own test, or it would be dropped as unsupported. Where both are one
    // type, the test above has already taken it.
    if (t == typeid(long long)) {
        return box("java.lang.Long", static_cast<std::int64_t>(std::any_cast<long long>(value)));
    }
    if (t == typeid(float)) return box("java.lang.Float", std::any_cast<float>(value));
    if (t == typeid(double)) return box("java.lang.Double", std::any_cast<double>(value));
    if (t == typeid(std::string)) return bridge.NewObject("java.lang.String", {std::any_cast<std::string>(value)});
    // A string literal stored in a std::any is held as const char*, not as std::string. A null
    // pointer counts as no value and raises the same error as an empty any.
    if (t == typeid(const char*)) {
        const char* s = std::any_cast<const char*>(value);
        if (s == nullptr) throw GameError("ToJavaObject: the value is none");
        return bridge.NewObject("java.lang.String", {s});
    }
    // The message says the pair is dropped, but the dropping is done by ToJavaHashMap, which skips
    // the null object returned here.
    host::log::Info("不支持加入" + std::string(t.name()) + "类型,此kv对被丢弃");
    return {};
}

JavaObject JniComponent::ToJavaHashMap(const std::map<std::string, std::any>& map) {
    return ToJavaHashMap(InstalledBridge(), map);
}

// An unsupported value costs only its own entry: {"a": int 5, "b": unsigned 7} gives a map holding
// just "a". An empty std::any is stricter: its error leaves the loop and no map is returned.
JavaObject JniComponent::ToJavaHashMap(JavaBridge& bridge, const std::map<std::string, std::any>& map) {
    JavaObject out = bridge.NewObject("java.util.HashMap");
    for (const auto& [key, value] : map) {
        JavaObject boxed = ToJavaObject(bridge, value);
        if (boxed.IsNull()) continue;
        bridge.Call(out, "put", JavaType::Void, {key, std::move(boxed)});
    }
    return out;
}

JavaObject JniComponent::ToJavaHashMap(const std::map<std::string, std::string>& map) {
    return ToJavaHashMap(InstalledBridge(), map);
}

// Strings need no boxing and cannot be unsupported, so no entry is skipped here, not even one with
// an empty value.
JavaObject JniComponent::ToJavaHashMap(JavaBridge& bridge, const std::map<std::string, std::string>& map) {
    JavaObject out = bridge.NewObject("java.util.HashMap");
    for (const auto& [key, value] : map) bridge.Call(out, "put", JavaType::Void, {key, value});
    return out;
}

JavaObject JniComponent::ToJavaList(const std::vector<std::string>& items) {
    return ToJavaList(InstalledBridge(), items);
}

// add appends, so the Java list keeps the order of the vector and its duplicates.
JavaObject JniComponent::ToJavaList(JavaBridge& bridge, const std::vector<std::string>& items) {
    JavaObject out = bridge.NewObject("java.util.ArrayList");
    for (const auto& item : items) bridge.Call(out, "add", JavaType::Void, {item});
    return out;
}

JavaObject JniComponent::AndroidJavaJsonObject(const host::Value& json) {
    return AndroidJavaJsonObject(InstalledBridge(), json);
}

// The value crosses as text: it is written out here and parsed again by the JSONObject
// constructor, so nested arrays and objects need no conversion of their own. An array such as
// [1,2] is refused before any Java call, since that constructor accepts only an object.
JavaObject JniComponent::AndroidJavaJsonObject(JavaBridge& bridge, const host::Value& json) {
    if (!json.IsObject()) throw GameError("AndroidJavaJsonObject: the JSON value is not an object");
    // Invalid UTF-8 in a text becomes U+FFFD (the writer's rule).
    return bridge.NewObject("org.json.JSONObject", {host::json::Write(json)});
}

host::Value JniComponent::jsonObjectFromJava(const JavaObject& object) {
    return jsonObjectFromJava(InstalledBridge(), object);
}

// The way back also goes through text, taken from the Java object's toString. Text that does not
// parse and valid JSON of another kind, such as [1,2], raise the same error, so a returned value
// is always an object.
host::Value JniComponent::jsonObjectFromJava(JavaBridge& bridge, const JavaObject& object) {
    const std::string text = bridge.Call(object, "toString", JavaType::String).AsString();
    host::Value parsed;
    std::string why;
    if (!host::TryParseJsonValue(text, parsed, why) || !parsed.IsObject()) {
        throw GameError("jsonObjectFromJava: the Java text is not a JSON object: " + text);
    }
    return parsed;
}

}  // namespace platform
