// The platform package's shared types: the status of a platform callback, the
// kinds of advertisement, and the callback shapes. Enumeration values are the
// numbers the native side reports; a value without a member (a service that
// reports something new) is still carried, by number.
#pragma once

#include <string>

#include "framework/callback.h"

namespace platform {

enum class CallBackStatus : int {
    CALL_SUCCESS = 1,
    CALL_FALIED = 2,
    CALL_SURE = 3,
    CALL_CANCEL = 4,
    CALL_GO = 5,
    CALL_LOADFALIED = 6,
    CALL_ERROR = 7,
    CALL_AD_SHOW = 8,
    CALL_AD_CLICK = 9,
    CALL_AD_LOADED = 10,
    CALL_START = 11,
    CALL_UPDATE = 12,
    CALL_INVALID = 13,
    CALL_SKIPPED = 14,
    CALL_CLOSE = 15,
};

enum class AdsType : int {
    AT_Banner_Top = 1,
    AT_Banner_Bottom = 2,
    AT_Interstitial = 3,
    AT_RewardVideo = 4,
    AT_Native = 5,
    AT_FullScreenVideo = 6,
    AT_SplashAd = 7,
    AT_NativeBanner = 8,
    AT_Banner_Native_Top = 9,
    AT_Interstitial_Graphic = 10,
    Cross_Card = 100,
    Cross_Folder = 101,
    Cross_Icon = 102,
    Cross_Icons = 103,
};

// The member name ("AT_Banner_Bottom"), or the decimal number when the value
// has no member.
std::string ToString(AdsType type);
std::string ToString(CallBackStatus status);

// An advertisement callback: (data, status), the data being the advertisement
// type as an integer. Bind it to its component (Bind<&Panel::OnAd>(this) or
// Of(this, lambda)): a callback whose component is gone when the report comes
// is dropped, never called.
using AdCallBack = fw::CallBack<int, CallBackStatus>;
// A custom-method callback: the report's text.
using TextCallBack = fw::CallBack<std::string>;

}  // namespace platform

namespace fw {
template <>
struct ShapeArgName<platform::CallBackStatus> {
    static const char* Get() { return "CallBackStatus"; }
};
}  // namespace fw
