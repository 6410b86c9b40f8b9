// The browser's bridge; see web_bridge.h.
#include "platform/web_bridge.h"

#include <algorithm>

#include "host/core/log.h"
#include "platform/platform_types.h"

namespace platform {

void WebComponet::ShowAd(int type, const std::string& placeId, int px, int py) {
    const std::string what = "advertisement " + ToString(static_cast<AdsType>(type)) + " \"" + placeId + "\"";
    if (ReportTarget() == nullptr) {
        host::log::Error(what + " cannot be answered in the page: no platform component");
        return;
    }
    if (!HasStandIn(type)) {
        host::log::Error(what + " is not available in the page: reported as failed to load");
        ReportLater(0.f, type, static_cast<int>(CallBackStatus::CALL_LOADFALIED), placeId);
        return;
    }
    SimulatedAdBridge::ShowAd(type, placeId, px, py);
}

bool WebComponet::CheckAd(int type, const std::string&) { return HasStandIn(type); }

namespace {
int& PendingVibration() {
    static int ms = 0;
    return ms;
}
}  // namespace

// With 300 pending, 200 leaves 300 and 5000 becomes 1000; zero or less is ignored and cancels
// nothing.
void WebComponet::Vibrate(int time) {
    // A browser refuses buzzes longer than a few seconds; a game's are short.
    if (time > 0) PendingVibration() = std::max(PendingVibration(), std::min(time, 1000));
}

// Reading also clears, so a buzz is handed out once.
int WebComponet::TakeVibration() {
    const int ms = PendingVibration();
    PendingVibration() = 0;
    return ms;
}

}  // namespace platform
