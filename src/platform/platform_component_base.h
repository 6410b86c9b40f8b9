// The platform component's base: pending advertisement and custom-method
// callbacks, the native bridge (created on first use from the platform
// configuration) and the thin forwards of every platform service call. Reports
// from the native side arrive as messages to this component's scene object
// ("OnVideoAdReward", "AdStatusListen", "DoCustomCallBack", "PlatformCallBack",
// "LoginData"), delivered on the main thread at the start of a frame.
// Rule: a malformed report raises host::GameError and changes nothing.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/core/component.h"
#include "platform/platform_interface.h"
#include "platform/platform_types.h"

namespace platform {

class PlatformComponentBase : public host::Component {
public:
    PlatformComponentBase();
    ~PlatformComponentBase() override;

    // The bridge; made on the first call: ChangingClassName, then the bridge
    // the configuration asks for (see platform_config.h). A Java bridge that
    // cannot be made logs one error line and is replaced by a
    // ServiceMissingBridge.
    PlatformInterface& Platform();
    // Puts a bridge in place of the configured one (tests, other front ends).
    void SetPlatform(std::unique_ptr<PlatformInterface> bridge);

    // The Java service class (a configuration value; "className" of the
    // platform configuration sets it when the bridge is made).
    static std::string& mClassName();

    // --- virtual operations ----------------------------------------------------
    virtual void ChangingClassName() {}
    virtual void Vibrate(int time);
    virtual void EnterForeground() {}
    // Stores the callback (if any) under "AD_" + placeId and forwards the request.
    virtual void ShowAd(AdsType type, const std::string& placeId, std::optional<AdCallBack> callBack, int px, int py);
    virtual void CloseAd(AdsType type);
    virtual void AdStatusListen(const std::string& data) { (void)data; }
    virtual void OnVideoAdReward(const std::string& data) { (void)data; }
    virtual void SubmitScore(int type, int score) { (void)type, (void)score; }
    virtual void OpenLeaderBoards() {}
    // Only on the iPhone platform: there is no game centre in this runtime, so
    // the outcome is a failure, logged and passed to the callback.
    virtual void LocalUserAuthenticate(std::optional<fw::CallBack<bool>> callback);
    virtual void GetMyScore(int type) { (void)type; }
    virtual void LoginData(const std::string& data) { (void)data; }

    // --- forwards ----------------------------------------------------------------
    void InitSdk(int type);
    void HideLogo();
    bool IsIphoneX();
    void CheckVersion();
    std::string GetChannel();
    // The device model, lower-cased and trimmed, starting "ipa" (and not "iph").
    bool IsIpad() const;
    void Login(AdCallBack action, int type);
    bool IsVisitor();
    void ToShare(const std::string& title, const std::string& content, const std::string& url);
    bool JoinQQGroup(const std::string& key);
    void Rate(int star);
    void CopyToClipboard(const std::string& input);
    // The bridge's answer; `defaultValue` (and a logged error) when it raises.
    std::string GetAbTestKeyValue(const std::string& key, const std::string& defaultValue);
    // Reports `eventName` with `param` written as a JSON object ("" when absent or empty).
    void SendEvent(const std::string& eventName, const std::optional<std::map<std::string, std::string>>& param = {});
    void Event(const std::string& eventId);
    void Event(const std::string& eventId, const std::string& label);
    void Event(const std::string& eventId, const std::string& key, const std::string& value);
    void Event(const std::string& eventId, const std::map<std::string, std::string>& attributes);
    void DownloadApp(const std::string& url);
    int GetVersionCode();
    void ExitGame();
    void OnLoginOut();
    std::string GetIDFVAndUA();
    void CustomMethod(const std::string& eventName, const std::string& paramJoson);
    void CustomMethodByCallBack(const std::string& eventName, const std::string& paramJoson,
                                const std::string& callBackName, TextCallBack callBack);
    std::string CustomMethodByString(const std::string& eventName, const std::string& paramJoson);
    // Stores `callBack` under `registerName`, replacing an earlier one.
    void AddCustomCallBack(const std::string& registerName, TextCallBack callBack);

    // --- reports ---------------------------------------------------------------
    // `data` is a JSON object with the text member "callBackName"; the callback
    // stored under that name is taken, removed, then called with `data`.
    void DoCustomCallBack(const std::string& data);
    void PlatformCallBack(const std::string& data) { DoCustomCallBack(data); }

    // Read access for tests and panels.
    const std::map<std::string, AdCallBack>& CallBacks() const { return mCallBacks; }
    const std::map<std::string, TextCallBack>& CustomCallBacks() const { return mCustomCallBacks; }
    bool IsShowingAd() const { return mIsShowingAd; }

protected:
    std::unique_ptr<PlatformInterface> mPlatform;
    // Made with the component (not on its first frame), so a request made
    // before that frame has somewhere to keep its callback.
    std::map<std::string, AdCallBack> mCallBacks;
    std::map<std::string, TextCallBack> mCustomCallBacks;
    bool mIsShowingAd = false;

private:
    std::unique_ptr<PlatformInterface> MakeConfiguredBridge();
};

}  // namespace platform
