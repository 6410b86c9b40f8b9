// Names of the platform enumerations; see platform_types.h.
#include "platform/platform_types.h"

namespace platform {

// Gives enumeration values a readable text. Both overloads work alike: a switch returns the
// enumerator's exact spelling, and a value that matches no case falls through to its decimal
// number. Because both enumerations are based on int, a number cast from a native report is a
// valid argument even without a member, so every input yields some text.
std::string ToString(AdsType type) {
    switch (type) {
        case AdsType::AT_Banner_Top: return "AT_Banner_Top";
        case AdsType::AT_Banner_Bottom: return "AT_Banner_Bottom";
        case AdsType::AT_Interstitial: return "AT_Interstitial";
        case AdsType::AT_RewardVideo: return "AT_RewardVideo";
        case AdsType::AT_Native: return "AT_Native";
        case AdsType::AT_FullScreenVideo: return "AT_FullScreenVideo";
        case AdsType::AT_SplashAd: return "AT_SplashAd";
        case AdsType::AT_NativeBanner: return "AT_NativeBanner";
        case AdsType::AT_Banner_Native_Top: return "AT_Banner_Native_Top";
        case AdsType::AT_Interstitial_Graphic: return "AT_Interstitial_Graphic";
        case AdsType::Cross_Card: return "Cross_Card";
        case AdsType::Cross_Folder: return "Cross_Folder";
        case AdsType::Cross_Icon: return "Cross_Icon";
        case AdsType::Cross_Icons: return "Cross_Icons";
    }
    // The numbering has gaps, for example between 10 and 100: a type of 50 comes out as "50". The
    // switch has no default, which lets compilers warn when a new enumerator lacks a case.
    return std::to_string(static_cast<int>(type));
}

std::string ToString(CallBackStatus status) {
    switch (status) {
        case CallBackStatus::CALL_SUCCESS: return "CALL_SUCCESS";
        case CallBackStatus::CALL_FALIED: return "CALL_FALIED";
        case CallBackStatus::CALL_SURE: return "CALL_SURE";
        case CallBackStatus::CALL_CANCEL: return "CALL_CANCEL";
        case CallBackStatus::CALL_GO: return "CALL_GO";
        // The text follows the enumerator letter for letter, so both must change together.
        case CallBackStatus::CALL_LOADFALIED: return "CALL_LOADFALIED";
        case CallBackStatus::CALL_ERROR: return "CALL_ERROR";
        case CallBackStatus::CALL_AD_SHOW: return "CALL_AD_SHOW";
        case CallBackStatus::CALL_AD_CLICK: return "CALL_AD_CLICK";
        case CallBackStatus::CALL_AD_LOADED: return "CALL_AD_LOADED";
        case CallBackStatus::CALL_START: return "CALL_START";
        case CallBackStatus::CALL_UPDATE: return "CALL_UPDATE";
        case CallBackStatus::CALL_INVALID: return "CALL_INVALID";
        case CallBackStatus::CALL_SKIPPED: return "CALL_SKIPPED";
        case CallBackStatus::CALL_CLOSE: return "CALL_CLOSE";
    }
    // Members run from 1 to 15, so 0 gives "0" and 16 gives "16".
    return std::to_string(static_cast<int>(status));
}

}  // namespace platform
