// The platform component; see platform_component.h.
#include "platform/platform_component.h"

#include <vector>

#include "framework/value_forms.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/io/app.h"
#include "host/io/template.h"
#include "platform/orb_debug.h"

namespace platform {

namespace {
// Sends advertisement requests to the native bridge and matches the reports that come back with
// the callbacks waiting for them. ShowAd stores a callback under "AD_" plus the placement before
// calling the bridge, and OnVideoAdReward looks up the same key from the report's third field. The
// banner and interstitial shortcuts take the same path with callbacks that do nothing. App pause
// notifications switch the audio and, after the first one, request an interstitial on each resume.
void NoAdCallBack(const int&, const CallBackStatus&) {}
void NoInterstitialCallBack(const int&, const CallBackStatus&) {}

void SetIconActive(const host::ObjectRef& icon, bool active) {
    if (host::SceneObject* o = icon.get()) o->SetActive(active);
}
}  // namespace

void PlatformComponent::Configure(host::Settings& settings) {
    m_IconImage = settings.Object("iconImage");
    m_IconsImage = settings.Object("iconsImage");
}

void PlatformComponent::ShowAd(AdsType type, const std::string& placeId, std::optional<AdCallBack> callBack, int px,
                               int py) {
    if (mIsShowingAd) {
        OrbDebug::Log("Ad is playing!", "FFCC00");
        // A refused request is answered at once, inside this call. It returns before anything is
        // stored, so a callback already pending for the placement stays in place.
        if (callBack && callBack->Alive()) (*callBack)(static_cast<int>(type), CallBackStatus::CALL_FALIED);
        return;
    }
    TestPlaceId = placeId;
    if (type == AdsType::Cross_Icon && m_IconImage) {
        SetIconActive(m_IconImage, true);
    } else if (type == AdsType::Cross_Icons && m_IconsImage) {
        SetIconActive(m_IconsImage, true);
    }
    // A plain log line, without the OrbDebug tag.
    host::log::Info("type：" + ToString(type) + "placeId：" + placeId, &Object());
    if (callBack) {
        const std::string key = "AD_" + placeId;
        // emplace leaves an existing entry untouched, so the older callback must be erased for the
        // new one to take effect. A request without a callback keeps the pending one.
        mCallBacks.erase(key);
        mCallBacks.emplace(key, std::move(*callBack));
    }
    Platform().ShowAd(static_cast<int>(type), placeId, px, py);
}

void PlatformComponent::CloseAd(AdsType type) {
    if (type == AdsType::Cross_Icon && m_IconImage) {
        SetIconActive(m_IconImage, false);
    } else if (type == AdsType::Cross_Icons && m_IconsImage) {
        SetIconActive(m_IconsImage, false);
    }
    host::log::Info("CloseAd###  type：" + ToString(type), &Object());
    Platform().CloseAd(static_cast<int>(type));
}

bool PlatformComponent::CheckAd(int type, const std::string& placeId) { return Platform().CheckAd(type, placeId); }

void PlatformComponent::ShowVideo(AdCallBack callBack) {
    ShowAd(AdsType::AT_RewardVideo, "Video", std::move(callBack), 0, 0);
}

void PlatformComponent::ShowBanner() {
    // The shared callback is copied into each request, and storing it displaces an earlier one
    // under "AD_Banner".
    static const AdCallBack shared = AdCallBack::Bind<&NoAdCallBack>();
    ShowAd(AdsType::AT_Banner_Bottom, "Banner", shared, 0, 0);
}

void PlatformComponent::ShowInterstitial() {
    static const AdCallBack shared = AdCallBack::Bind<&NoInterstitialCallBack>();
    ShowAd(AdsType::AT_Interstitial, "Interstitial", shared, 0, 0);
}

void PlatformComponent::OnVideoAdReward(const std::string& data) {
    const std::vector<std::string> fields = fw::SplitAt(data, '#');
    if (fields.size() < 3) throw host::GameError("reward report \"" + data + "\" has fewer than three fields");
    // Both numbers are parsed before any state changes, so a bad field leaves the pending callback
    // in place.
    const int type = fw::ParseInt(fields[0]);
    const int status = fw::ParseInt(fields[1]);
    if (status == static_cast<int>(CallBackStatus::CALL_AD_SHOW) ||
        status == static_cast<int>(CallBackStatus::CALL_AD_CLICK)) {
        return;
    }
    // Cleared even when no callback is waiting, because the report itself ends the showing state.
    mIsShowingAd = false;
    auto it = mCallBacks.find("AD_" + fields[2]);
    if (it == mCallBacks.end()) return;
    // Taken out before the call: the callback may request the placement again.
    AdCallBack callBack = std::move(it->second);
    mCallBacks.erase(it);
    if (callBack.Alive()) callBack(type, static_cast<CallBackStatus>(status));
}

void PlatformComponent::AdStatusListen(const std::string& data) {
    const std::vector<std::string> fields = fw::SplitAt(data, '#');
    if (fields.size() < 6) throw host::GameError("status report \"" + data + "\" has fewer than six fields");
    (void)fw::ParseInt(fields[0]);
    (void)fw::ParseInt(fields[1]);
}

void PlatformComponent::OnAppPause(bool paused) {
    // Runs before the first-notification check, so that notification still switches the audio.
    host::app::SetAudioPaused(paused);
    if (mIsInit) {
        mIsInit = false;
        return;
    }
    if (!paused) ShowInterstitial();
}

}  // namespace platform
