// The browser's bridge: no advertising service exists in a page, so it
// answers as the desktop's simulated bridge does (simulated_ads.h: success
// 0.5 s of game time later, the visible stand-in meanwhile), and where it
// cannot answer it says so instead of reporting a success nobody saw:
//   - a request of a kind the overlay has no stand-in for (native,
//     cross-promotion) gets one error line and CALL_LOADFALIED in the next
//     frame, and CheckAd says false for it;
//   - a request with no platform component to answer it (none owns the
//     bridge and none is published) gets one error line: no report can come.
// Rule a caller must know: as for the simulated bridge, callbacks come
// through the owning platform component's timers. Main thread only.
#pragma once

#include <string>

#include "platform/simulated_ads.h"

namespace platform {

class WebComponet final : public SimulatedAdBridge {
public:
    using SimulatedAdBridge::SimulatedAdBridge;

    void ShowAd(int type, const std::string& placeId, int px, int py) override;
    bool CheckAd(int type, const std::string& placeId) override;
    // A buzz the page asks the browser for (navigator.vibrate) at its next
    // animation frame; buzzes asked within one frame merge into the longest.
    void Vibrate(int time) override;
    // The buzz asked since the last call, in ms (0: none); the page takes it.
    static int TakeVibration();
};

}  // namespace platform
