// The platform component's base; see platform_component_base.h.
#include "platform/platform_component_base.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "host/core/error.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/io/app.h"
#include "host/jni/java_bridge.h"
#include "platform/jni_component.h"
#include "platform/orb_debug.h"
#include "platform/platform_config.h"
#include "platform/simulated_ads.h"
#include "platform/web_bridge.h"

namespace platform {

// Routes named messages from the native side to report handlers and passes service calls on to a
// bridge that is created on first use. The constructor ties each message name to a handler; the
// names must match the ones the native side sends, and virtual handlers reach the derived class's
// override. Requests with an answer store their callback in a map first and then call the bridge.
// DoCustomCallBack takes a custom callback out again by the name in the report, while
// advertisement reports are left to overrides. The service class name is shared by all components,
// whereas bridge and callbacks belong to one component.
PlatformComponentBase::PlatformComponentBase() {
    RegisterMessage<&PlatformComponentBase::OnVideoAdReward>("OnVideoAdReward");
    RegisterMessage<&PlatformComponentBase::AdStatusListen>("AdStatusListen");
    RegisterMessage<&PlatformComponentBase::DoCustomCallBack>("DoCustomCallBack");
    RegisterMessage<&PlatformComponentBase::PlatformCallBack>("PlatformCallBack");
    RegisterMessage<&PlatformComponentBase::LoginData>("LoginData");
}

PlatformComponentBase::~PlatformComponentBase() = default;

std::string& PlatformComponentBase::mClassName() {
    // A function-local static is built on the first call, so other static initialisers can use it.
    // The reference is writable, and a change affects only Java bridges made afterwards.
    static std::string name = PlatformConfig::kDefaultClassName;
    return name;
}

std::unique_ptr<PlatformInterface> PlatformComponentBase::MakeConfiguredBridge() {
    const PlatformConfig config = PlatformConfig::Load();
    if (config.className) mClassName() = *config.className;
    // Called after the configured name is in place and before a bridge is built, so an override
    // sees that name and can still replace it for the Java case.
    ChangingClassName();
    switch (config.bridge) {
        case PlatformConfig::Bridge::Simulated: return std::make_unique<SimulatedAdBridge>(this);
        case PlatformConfig::Bridge::Ios: return std::make_unique<IOSComponet>(this);
        case PlatformConfig::Bridge::Web: return std::make_unique<WebComponet>(this);
        // Java leaves the switch because its construction can raise; the other bridges are made
        // outside the try, so an exception from one of them reaches the caller.
        case PlatformConfig::Bridge::Java: break;
    }
    try {
        return std::make_unique<JniComponent>(mClassName(), host::jni::Installed(), this);
    } catch (const std::exception& e) {
        host::log::Error("platform service " + mClassName() + " not available (" + e.what() +
                             "): every advertisement request is answered CALL_LOADFALIED",
                         &Object());
        // The caller keeps this replacement like any other bridge, so the Java service is not
        // tried again on later calls.
        return std::make_unique<ServiceMissingBridge>(this);
    }
}

PlatformInterface& PlatformComponentBase::Platform() {
    // Creation waits until the first use because ChangingClassName is virtual: called from the
    // base constructor, it would not reach a derived override.
    if (!mPlatform) mPlatform = MakeConfiguredBridge();
    return *mPlatform;
}

// Destroys the previous bridge, so references obtained from Platform() must not be kept across
// this call. Passing null makes the next Platform() call build the configured bridge again.
void PlatformComponentBase::SetPlatform(std::unique_ptr<PlatformInterface> bridge) { mPlatform = std::move(bridge); }

void PlatformComponentBase::Vibrate(int time) { Platform().Vibrate(time); }

void PlatformComponentBase::ShowAd(AdsType type, const std::string& placeId, std::optional<AdCallBack> callBack, int px,
                                   int py) {
    if (callBack) {
        const std::string key = "AD_" + placeId;
        // Erased first because emplace would keep the older callback. The new one is stored before
        // the bridge is called, so a report raised during that call already finds it.
        mCallBacks.erase(key);
        mCallBacks.emplace(key, std::move(*callBack));
    }
    Platform().ShowAd(static_cast<int>(type), placeId, px, py);
}

void PlatformComponentBase::CloseAd(AdsType type) { Platform().CloseAd(static_cast<int>(type)); }

void PlatformComponentBase::LocalUserAuthenticate(std::optional<fw::CallBack<bool>> callback) {
    // On other platforms the callback is dropped without being called, so callers must not wait
    // for an answer there.
    if (host::app::Platform() != host::app::kPlatformIPhone) return;
    OrbDebug::Log("LocalUserAuthenticate: no game centre on this device, not authenticated", "FFCC00");
    if (callback && callback->Alive()) (*callback)(false);
}

void PlatformComponentBase::InitSdk(int type) { Platform().InitSdk(type); }
void PlatformComponentBase::HideLogo() { Platform().HideLogo(); }
bool PlatformComponentBase::IsIphoneX() { return Platform().IsIphoneX(); }
void PlatformComponentBase::CheckVersion() { Platform().CheckVersion(); }
std::string PlatformComponentBase::GetChannel() { return Platform().GetChannel(); }

bool PlatformComponentBase::IsIpad() const {
    std::string model = host::app::DeviceModel();
    // Takes unsigned char because std::isspace is undefined for negative values, which a plain
    // char can hold for bytes outside ASCII.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    model.erase(model.begin(), std::find_if_not(model.begin(), model.end(), blank));
    // base() turns the reverse iterator into the position just after the last non-blank character.
    // For an all-blank model the string is already empty here, and the erase does nothing.
    model.erase(std::find_if_not(model.rbegin(), model.rend(), blank).base(), model.end());
    for (char& c : model) {
        // Changes ASCII letters only, so the result does not depend on the locale.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // " iPad8,1 " becomes "ipad8,1" and then "ipa", giving true; "iPhone12,1" gives "iph" and
    // false. A model shorter than three characters is taken whole and matches neither.
    const std::string head = model.substr(0, 3);
    if (head == "iph") return false;
    return head == "ipa";
}

void PlatformComponentBase::Login(AdCallBack action, int type) {
    if (mCallBacks.find("Login") == mCallBacks.end()) mCallBacks.emplace("Login", std::move(action));
    Platform().Login(type);
}

bool PlatformComponentBase::IsVisitor() { return Platform().IsVisitor(); }

void PlatformComponentBase::ToShare(const std::string& title, const std::string& content, const std::string& url) {
    Platform().ToShare(title, content, url);
}

bool PlatformComponentBase::JoinQQGroup(const std::string& key) { return Platform().JoinQQGroup(key); }
void PlatformComponentBase::Rate(int star) { Platform().Rate(star); }
void PlatformComponentBase::CopyToClipboard(const std::string& input) { Platform().CopyToClipboard(input); }

std::string PlatformComponentBase::GetAbTestKeyValue(const std::string& key, const std::string& defaultValue) {
    try {
        // Platform() is inside the try as well, so a failure while making the bridge also yields
        // the default value.
        return Platform().GetAbTestKeyValue(key, defaultValue);
    } catch (const std::exception& e) {
        OrbDebug::LogError(e.what());
        return defaultValue;
    }
}

void PlatformComponentBase::SendEvent(const std::string& eventName,
                                      const std::optional<std::map<std::string, std::string>>& param) {
    std::string j;
    // Without parameters j stays empty, so the bridge receives "" rather than "{}".
    if (param && !param->empty()) {
        std::vector<std::pair<std::string, host::Value>> members;
        // Every value is written as a JSON string: level mapped to 3 becomes {"level":"3"}, with
        // members added in the map's key order.
        for (const auto& [k, v] : *param) members.emplace_back(k, host::Value::MakeString(v));
        j = host::json::Write(host::Value::MakeObject(std::move(members)));
    }
    Platform().OnEventCount(eventName, j);
}

void PlatformComponentBase::Event(const std::string& eventId) { Platform().Event(eventId); }

void PlatformComponentBase::Event(const std::string& eventId, const std::string& label) {
    Platform().Event(eventId, label);
}

void PlatformComponentBase::Event(const std::string& eventId, const std::string& key, const std::string& value) {
    Platform().Event(eventId, std::map<std::string, std::string>{{key, value}});
}

void PlatformComponentBase::Event(const std::string& eventId, const std::map<std::string, std::string>& attributes) {
    Platform().Event(eventId, attributes);
}

void PlatformComponentBase::DownloadApp(const std::string& url) { Platform().DownloadApp(url); }
int PlatformComponentBase::GetVersionCode() { return Platform().GetVersionCode(); }
void PlatformComponentBase::ExitGame() { Platform().ExitGame(); }
void PlatformComponentBase::OnLoginOut() { Platform().OnLoginOut(); }
std::string PlatformComponentBase::GetIDFVAndUA() { return Platform().GetIDFVAndUA(); }

void PlatformComponentBase::CustomMethod(const std::string& eventName, const std::string& paramJoson) {
    OrbDebug::Log("CustomMethod eventName :" + eventName + " param: " + paramJoson, "FFCC00");
    Platform().CustomMethod(eventName, paramJoson);
}

void PlatformComponentBase::CustomMethodByCallBack(const std::string& eventName, const std::string& paramJoson,
                                                   const std::string& callBackName, TextCallBack callBack) {
    // Registered before the call, so a bridge that reports back while CustomMethod is still
    // running finds the callback.
    AddCustomCallBack(callBackName, std::move(callBack));
    CustomMethod(eventName, paramJoson);
}

std::string PlatformComponentBase::CustomMethodByString(const std::string& eventName, const std::string& paramJoson) {
    OrbDebug::Log("CustomMethodByString call eventName:" + eventName + " paramJoson: " + paramJoson, "FFCC00");
    std::string ret = Platform().CustomMethodByString(eventName, paramJoson);
    OrbDebug::Log("CustomMethodByString retString " + ret, "FFCC00");
    return ret;
}

void PlatformComponentBase::AddCustomCallBack(const std::string& registerName, TextCallBack callBack) {
    // Without the erase, emplace would keep the earlier callback and drop the new one.
    mCustomCallBacks.erase(registerName);
    mCustomCallBacks.emplace(registerName, std::move(callBack));
}

void PlatformComponentBase::DoCustomCallBack(const std::string& data) {
    host::Value parsed;
    std::string why;
    // All checks come before the map is touched, so a rejected report leaves every stored callback
    // waiting.
    if (!host::TryParseJsonValue(data, parsed, why) || !parsed.IsObject()) {
        throw host::GameError("custom report is not a JSON object: " + data);
    }
    const host::Value* member = parsed.Find("callBackName");
    if (member == nullptr || member->IsNull()) {
        throw host::GameError("custom report has no \"callBackName\": " + data);
    }
    // A number or boolean names a callback by its text as the writer puts it
    // ("1.5", "true"); an array or object names none.
    if (member->IsArray() || member->IsObject()) {
        throw host::GameError("custom report's \"callBackName\" is not a name: " + data);
    }
    const std::string name = member->IsString() ? member->AsString() : host::json::Write(*member);
    OrbDebug::Log("DoCustomCallBack callBackName " + name + " data  " + data, "FFCC00");
    auto it = mCustomCallBacks.find(name);
    // A name that nobody registered, or whose callback was already used, is ignored after the log
    // line; it is not an error.
    if (it == mCustomCallBacks.end()) return;
    TextCallBack callBack = std::move(it->second);
    // Removed before the call, so the callback can register itself again under the same name
    // without that new entry being erased. Each registration therefore answers one report at most.
    mCustomCallBacks.erase(it);
    // The callback receives the whole JSON text, including "callBackName", and has to pick out its
    // own members. One that is no longer alive is dropped silently, its entry already removed.
    if (callBack.Alive()) callBack(data);
}

}  // namespace platform
