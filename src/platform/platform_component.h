// The platform component the game uses (GameEntry::Platform()): advertisement
// requests with their callbacks, and the reports that complete them. Also
// shows an interstitial whenever the app comes back to the foreground, except
// for the first pause/resume notification after start.
// Rule: at most one callback is pending per placement; a report takes and
// removes it before calling it, so the callback may request the same
// placement again.
#pragma once

#include <optional>
#include <string>

#include "host/core/scene.h"
#include "platform/platform_component_base.h"

namespace platform {

class PlatformComponent : public PlatformComponentBase {
public:
    PlatformComponent() = default;

    void ShowAd(AdsType type, const std::string& placeId, std::optional<AdCallBack> callBack, int px, int py) override;
    void CloseAd(AdsType type) override;
    bool CheckAd(int type, const std::string& placeId);
    void ShowVideo(AdCallBack callBack);
    void ShowBanner();
    void ShowInterstitial();

    // "type#status#placeId[#...]": completes the pending request of the
    // placement unless the status is CALL_AD_SHOW or CALL_AD_CLICK.
    void OnVideoAdReward(const std::string& data) override;
    // "type#status#placeId#a#b#c": checked, nothing else.
    void AdStatusListen(const std::string& data) override;
    void LocalUserAuthenticate(std::optional<fw::CallBack<bool>> callback) override {
        PlatformComponentBase::LocalUserAuthenticate(std::move(callback));
    }
    void SubmitScore(int, int) override {}
    void OpenLeaderBoards() override {}
    void GetMyScore(int) override {}

    // The cross-promotion icon and icon strip (scene setup; either may be absent).
    host::ObjectRef m_IconImage;
    host::ObjectRef m_IconsImage;
    std::string TestPlaceId;  // the last requested placement
    bool mIsInit = true;

protected:
    void OnAppPause(bool paused) override;
    // Settings: "iconImage", "iconsImage" ({"$object": path}, optional).
    void Configure(host::Settings& settings) override;
};

}  // namespace platform
