// The visible stand-ins of the simulated bridge; see simulated_ads.h.
#include "platform/simulated_ads.h"

#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/sched/timer.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_graphic.h"
#include "host/ui/ui_text.h"
#include "platform/platform_component_base.h"
#include "platform/platform_types.h"

namespace platform {

namespace {

host::RectTransform* Stretch(host::SceneObject& o) {
    auto* rt = o.AddComponent<host::RectTransform>();
    // With the anchors on the parent's opposite corners, a size delta of zero leaves no margin, so
    // the rectangle follows the parent's size.
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    return rt;
}

// A panel with a centred label, inactive until shown.
host::SceneObject* Panel(host::World& world, host::SceneObject& parent, const char* name, host::Color colour,
                         bool takesTouches, float fontSize) {
    host::SceneObject* panel = world.CreateObject(name, &parent);
    panel->SetActive(false);
    Stretch(*panel);
    auto* image = panel->AddComponent<host::Image>();
    image->color = colour;
    image->raycastTarget = takesTouches;
    host::SceneObject* label = world.CreateObject("Label", panel);
    Stretch(*label);
    auto* text = label->AddComponent<host::Text>();
    text->SetFontSize(fontSize);
    text->SetAlignment(host::TextAlign::Center);
    text->SetVerticalAlignment(host::VerticalAlign::Middle);
    text->color = host::Color{1, 1, 1, 1};
    return panel;
}

// Relies on the child name that Panel gives the label; if the child or its text component is
// missing, nothing changes.
void SetLabel(host::SceneObject& panel, const char* label) {
    if (host::SceneObject* l = panel.FindChild("Label")) {
        if (auto* text = l->GetComponent<host::Text>()) text->SetText(label);
    }
}

// This group and IsFullScreen do not overlap, and AT_Native and the Cross_ kinds are in neither.
// HasStandIn and ShowAd both rest on them, so a new AdsType must be added to one of them to be
// shown.
bool IsBanner(AdsType t) {
    return t == AdsType::AT_Banner_Top || t == AdsType::AT_Banner_Bottom || t == AdsType::AT_NativeBanner ||
           t == AdsType::AT_Banner_Native_Top;
}
bool IsTopBanner(AdsType t) { return t == AdsType::AT_Banner_Top || t == AdsType::AT_Banner_Native_Top; }
bool IsFullScreen(AdsType t) {
    return t == AdsType::AT_RewardVideo || t == AdsType::AT_Interstitial || t == AdsType::AT_FullScreenVideo ||
           t == AdsType::AT_SplashAd || t == AdsType::AT_Interstitial_Graphic;
}

}  // namespace

host::SceneObject* SimulatedAdBridge::Overlay() const { return overlay_.get(); }

bool SimulatedAdBridge::HasStandIn(int type) {
    // AdsType has int as its fixed underlying type, so any number may be cast: 999 equals no
    // member and gives false.
    const auto t = static_cast<AdsType>(type);
    return IsFullScreen(t) || IsBanner(t);
}

host::SceneObject* SimulatedAdBridge::EnsureOverlay() {
    // Once the handle gives null, the overlay is built again on the next request.
    if (host::SceneObject* o = overlay_.get()) return o;
    PlatformComponentBase* owner = ReportTarget();
    if (owner == nullptr) return nullptr;
    host::World& world = owner->GetWorld();
    host::SceneObject* root = world.CreateObject(kOverlayName, &owner->Object());
    root->AddComponent<host::RectTransform>();
    root->AddComponent<host::Canvas>()->SetSortOrder(kSortOrder);
    Panel(world, *root, kFullScreenName, host::Color{0.08f, 0.08f, 0.1f, 0.92f}, true, 110);
    Panel(world, *root, kBannerName, host::Color{0.35f, 0.35f, 0.4f, 1}, false, 56);
    // Stored after both panels exist, so a later call that returns early above finds a complete
    // overlay.
    overlay_ = host::Ref<host::SceneObject>(root);
    return root;
}

void SimulatedAdBridge::ShowFullScreen(const char* label) {
    host::SceneObject* root = EnsureOverlay();
    host::SceneObject* panel = root != nullptr ? root->FindChild(kFullScreenName) : nullptr;
    if (panel == nullptr) return;
    SetLabel(*panel, label);
    panel->SetActive(true);
    // Numbers each show so that an older timer cannot cut a newer one short. A show at 0 s takes 1
    // and another at 0.3 s takes 2; the timer ending at 0.5 s finds 2, not 1, and does nothing,
    // and the one ending at 0.8 s hides the panel.
    const std::uint64_t show = ++*fullScreenShows_;
    host::TimerOptions options;
    options.duration = kShowSeconds;
    const host::Ref<host::SceneObject> ref(panel);
    // Bound to the owning component, so the timer goes with it.
    options.onComplete = [shows = fullScreenShows_, ref, show] {
        host::SceneObject* p = ref.get();
        if (p != nullptr && show == *shows) p->SetActive(false);
    };
    ReportTarget()->GetWorld().Sched().StartTimer(ReportTarget(), std::move(options));
}

void SimulatedAdBridge::ShowBanner(bool top) {
    host::SceneObject* root = EnsureOverlay();
    host::SceneObject* banner = root != nullptr ? root->FindChild(kBannerName) : nullptr;
    if (banner == nullptr) return;
    auto* rt = banner->GetComponent<host::RectTransform>();
    // Both anchors lie on one edge, so the strip spans the full width and the size delta's 160 is
    // its height. The pivot on that same edge makes it grow inwards. All of this is set at each
    // show because one panel serves top and bottom.
    rt->SetAnchors({0, top ? 1.f : 0.f}, {1, top ? 1.f : 0.f});
    rt->SetPivot({0.5f, top ? 1.f : 0.f});
    rt->SetSizeDelta({0, 160});
    rt->SetAnchoredPosition({0, 0});
    SetLabel(*banner, "Ad");
    banner->SetActive(true);
}

void SimulatedAdBridge::ShowAd(int type, const std::string& placeId, int px, int py) {
    PlatformInterface::ShowAd(type, placeId, px, py);  // the answer, as without the overlay
    const auto t = static_cast<AdsType>(type);
    // Must come before IsFullScreen, which is also true for a rewarded video and would label it
    // "Ad".
    if (t == AdsType::AT_RewardVideo) {
        ShowFullScreen("Video ad");
    } else if (IsFullScreen(t)) {
        ShowFullScreen("Ad");
    } else if (IsBanner(t)) {
        ShowBanner(IsTopBanner(t));
    }
}

void SimulatedAdBridge::CloseAd(int type) {
    PlatformInterface::CloseAd(type);
    if (!IsBanner(static_cast<AdsType>(type))) return;
    // Uses the handle directly, not EnsureOverlay, so closing a banner before any request builds
    // nothing.
    if (host::SceneObject* root = overlay_.get()) {
        if (host::SceneObject* banner = root->FindChild(kBannerName)) banner->SetActive(false);
    }
}

}  // namespace platform
