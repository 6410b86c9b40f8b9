// The simulated bridge made visible: where no advertising service exists,
// an advertisement request is answered exactly as PlatformInterface answers
// it (success 0.5 s of game time later), and meanwhile the player sees a
// stand-in for it on a canvas of its own above the UI root:
//   - a rewarded video ("Video ad") or an interstitial ("Ad"): a dark
//     full-screen overlay with the label for the answer's delay; it takes
//     every touch while shown, as a real full-screen advertisement does;
//   - a banner: a labelled strip ("Ad") at the bottom (top for the top
//     banners) from its request until CloseAd of its type; it takes no
//     touch, so the game under it plays on.
// The overlay is made on the first request, as a child of the owning
// platform component's object, so it lives and goes with it.
// Rule a caller must know: callbacks and their timing are the base bridge's;
// the overlay only draws. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/core/handle.h"
#include "platform/platform_interface.h"

namespace host {
class SceneObject;
}

namespace platform {

class SimulatedAdBridge : public PlatformInterface {
public:
    static constexpr const char* kOverlayName = "SimulatedAds";
    static constexpr const char* kFullScreenName = "FullScreen";
    static constexpr const char* kBannerName = "Banner";
    static constexpr int kSortOrder = 100;       // above the UI root (1) and the reset screen (50)
    static constexpr float kShowSeconds = 0.5f;  // the base bridge's answer delay

    using PlatformInterface::PlatformInterface;

    void ShowAd(int type, const std::string& placeId, int px, int py) override;
    void CloseAd(int type) override;

    // The overlay's root (a canvas), once a request made it; else null.
    host::SceneObject* Overlay() const;

    // Whether the overlay has a stand-in for the advertisement type (the
    // full-screen kinds and the banners; not the native or cross-promotion
    // kinds, which are answered without anything shown).
    static bool HasStandIn(int type);

private:
    host::SceneObject* EnsureOverlay();
    void ShowFullScreen(const char* label);
    void ShowBanner(bool top);

    host::Ref<host::SceneObject> overlay_;
    // The latest full-screen show's number: only its timer hides it. Shared
    // with the timers, which may outlive a bridge replaced by SetPlatform.
    std::shared_ptr<std::uint64_t> fullScreenShows_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace platform
