// The native bridge the platform component talks to. PlatformInterface is the
// bridge where no platform service exists: every call answers a harmless
// default and an advertisement request simulates success (a reward report
// 0.5 s of game time later). IOSComponet adds nothing; WebComponet (the
// browser's bridge, web_bridge.h) shows the simulated advertisements.
// ServiceMissingBridge stands in when the Java service was configured but
// cannot be reached: every advertisement request is answered CALL_LOADFALIED.
// Rule: a bridge reports to the platform component that owns it (or, with no
// owner, to GameEntry::Platform()); its timers are bound to that component,
// so nothing fires once the component is gone. Main thread only.
#pragma once

#include <map>
#include <string>

#include "host/core/handle.h"
#include "platform/platform_types.h"

namespace platform {

class PlatformComponentBase;

class PlatformInterface {
public:
    explicit PlatformInterface(PlatformComponentBase* owner = nullptr);
    virtual ~PlatformInterface();
    PlatformInterface(const PlatformInterface&) = delete;
    PlatformInterface& operator=(const PlatformInterface&) = delete;

    virtual void InitSdk(int type);
    virtual void HideLogo();
    virtual void Vibrate(int time);
    virtual void CheckVersion();
    virtual bool IsIphoneX();
    virtual std::string GetChannel();
    virtual void Login(int type);
    virtual bool IsVisitor();
    virtual void ShowAd(int type, const std::string& placeId, int px, int py);
    virtual bool CheckAd(int type, const std::string& placeId);
    virtual void CloseAd(int type);
    virtual void SubmitScore(int type, int score);
    virtual void OpenLeaderboards();
    virtual void ToShare(const std::string& title, const std::string& content, const std::string& url);
    virtual std::string GetAbTestKeyValue(const std::string& key, const std::string& defaultValue);
    virtual void OnEventCount(const std::string& eventName, const std::string& paramJson);
    virtual void Event(const std::string& eventId);
    virtual void Event(const std::string& eventId, const std::string& label);
    virtual void Event(const std::string& eventId, const std::map<std::string, std::string>& attributes);
    virtual void Rate(int Star);
    virtual bool JoinQQGroup(const std::string& key);
    virtual void CopyToClipboard(const std::string& input);
    virtual void DownloadApp(const std::string& url);
    virtual void OnCheckHotfix();
    virtual int GetVersionCode();
    virtual void ExitGame();
    virtual void OnLoginOut();
    virtual std::string GetIDFVAndUA();
    virtual void CustomMethod(const std::string& eventName, const std::string& param);
    virtual std::string CustomMethodByString(const std::string& eventName, const std::string& param);
    virtual std::string GetAlbumPath();

    // Declared for the native layers; nothing reads or writes them.
    std::map<std::string, AdCallBack> mCallBacks;
    std::string mChannelName;
    std::string mDeviceId;
    int mVersionCode = 0;

protected:
    // The component reports go to: the owner, else GameEntry::Platform();
    // null when neither exists.
    PlatformComponentBase* ReportTarget() const;
    // Hands "{type}#{status}#{placeId}###" to the report target's
    // OnVideoAdReward after `seconds` of game time (0: in the next frame),
    // through a timer bound to that component.
    void ReportLater(float seconds, int type, int status, const std::string& placeId);

private:
    host::Ref<PlatformComponentBase> owner_;
};

class IOSComponet : public PlatformInterface {
public:
    using PlatformInterface::PlatformInterface;
};

// The configured Java service cannot be reached (no JVM, or the class is
// missing): answers like the base, except that no advertisement is available
// (CheckAd false) and every request is reported CALL_LOADFALIED in the next
// frame, so nothing pays out for an advertisement nobody saw.
class ServiceMissingBridge final : public PlatformInterface {
public:
    using PlatformInterface::PlatformInterface;
    void ShowAd(int type, const std::string& placeId, int px, int py) override;
    bool CheckAd(int type, const std::string& placeId) override;
};

}  // namespace platform
