// The browser's bridge; see web_bridge.h.
#include "platform/web_bridge.h"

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

}  // namespace platform
