// The bridge to the phone's Java platform service: every operation calls a
// static method of the configured service class through the runtime's Java
// bridge (host/jni/java_bridge.h), and the conversions of game values into
// Java boxes, collections and JSON objects. Rule: constructing it creates an
// instance of the service class and raises host::GameError when there is no
// Java bridge or no such class; every failing Java call raises GameError too.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/value.h"
#include "host/jni/java_bridge.h"
#include "platform/platform_interface.h"

namespace platform {

class JniComponent : public PlatformInterface {
public:
    // `bridge` null: the installed one (host::jni::Installed()).
    explicit JniComponent(std::string className, std::shared_ptr<host::jni::JavaBridge> bridge = nullptr,
                          PlatformComponentBase* owner = nullptr);

    void InitSdk(int type) override;
    void HideLogo() override;
    void Vibrate(int time) override;
    void CheckVersion() override {}
    bool IsIphoneX() override;
    std::string GetChannel() override;
    void Login(int type) override;
    bool IsVisitor() override;
    void ShowAd(int type, const std::string& placeId, int px, int py) override;
    bool CheckAd(int type, const std::string& placeId) override;
    void CloseAd(int type) override;
    void SubmitScore(int, int) override {}
    void OpenLeaderboards() override {}
    void ToShare(const std::string& title, const std::string& content, const std::string& url) override;
    std::string GetAbTestKeyValue(const std::string& key, const std::string& defaultValue) override;
    void OnEventCount(const std::string& eventName, const std::string& paramJson) override;
    void Event(const std::string& eventId) override;
    void Event(const std::string& eventId, const std::string& label) override;
    void Event(const std::string& eventId, const std::map<std::string, std::string>& attributes) override;
    void Rate(int Star) override;
    bool JoinQQGroup(const std::string& key) override;
    void CopyToClipboard(const std::string& input) override;
    void DownloadApp(const std::string& url) override;
    void OnCheckHotfix() override;
    int GetVersionCode() override;
    void ExitGame() override;
    void OnLoginOut() override;
    // GetIDFVAndUA is not overridden: the base answers "" without Java.
    void CustomMethod(const std::string& eventName, const std::string& param) override;
    std::string CustomMethodByString(const std::string& eventName, const std::string& param) override;
    std::string GetAlbumPath() override;

    const std::string& ClassName() const { return className_; }
    // The instance of the service class made by the constructor.
    host::jni::JavaObject mAndroidObject;

    // --- conversions (through the installed bridge, or the one given) ---------
    // int -> java.lang.Integer, int64 -> Long, float -> Float, double -> Double,
    // text (std::string or C string) -> String, bool -> Integer 1 or 0. Any
    // other type logs "不支持加入<type>类型,此kv对被丢弃" and gives a null object;
    // an empty std::any raises GameError.
    static host::jni::JavaObject ToJavaObject(const std::any& value);
    static host::jni::JavaObject ToJavaObject(host::jni::JavaBridge& bridge, const std::any& value);
    // A java.util.HashMap filled with "put" in the map's order; entries whose
    // value converts to null are left out.
    static host::jni::JavaObject ToJavaHashMap(const std::map<std::string, std::any>& map);
    static host::jni::JavaObject ToJavaHashMap(host::jni::JavaBridge& bridge,
                                               const std::map<std::string, std::any>& map);
    static host::jni::JavaObject ToJavaHashMap(const std::map<std::string, std::string>& map);
    static host::jni::JavaObject ToJavaHashMap(host::jni::JavaBridge& bridge,
                                               const std::map<std::string, std::string>& map);
    // A java.util.ArrayList filled with "add" in order.
    static host::jni::JavaObject ToJavaList(const std::vector<std::string>& items);
    static host::jni::JavaObject ToJavaList(host::jni::JavaBridge& bridge, const std::vector<std::string>& items);
    // A new org.json.JSONObject from the object's JSON text; GameError when
    // `json` is not an object.
    static host::jni::JavaObject AndroidJavaJsonObject(const host::Value& json);
    static host::jni::JavaObject AndroidJavaJsonObject(host::jni::JavaBridge& bridge, const host::Value& json);
    // The object's toString() parsed as JSON; GameError unless it is a JSON object.
    static host::Value jsonObjectFromJava(const host::jni::JavaObject& object);
    static host::Value jsonObjectFromJava(host::jni::JavaBridge& bridge, const host::jni::JavaObject& object);

private:
    host::jni::JavaValue Static(const char* method, host::jni::JavaType result, const host::jni::JavaArgs& args = {});

    std::string className_;
    std::shared_ptr<host::jni::JavaBridge> bridge_;
};

}  // namespace platform
