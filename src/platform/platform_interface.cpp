// The no-service bridges; see platform_interface.h.
#include "platform/platform_interface.h"

#include "framework/orb_string.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/sched/timer.h"
#include "platform/game_entry.h"
#include "platform/platform_component.h"

namespace platform {

// Answers bridge calls with no service behind them: most do nothing or return a fixed value, and
// only ShowAd leads to a later report. Both versions of ShowAd go through ReportLater, which finds
// the component with ReportTarget, builds the report text and starts a timer in that component's
// world. When the timer ends, the text goes to OnVideoAdReward, so the answer comes after ShowAd
// has returned.
PlatformInterface::PlatformInterface(PlatformComponentBase* owner) : owner_(owner) {}
PlatformInterface::~PlatformInterface() = default;

// Asks the handle at each call instead of keeping a plain pointer, so the published component
// takes over whenever the handle gives null.
PlatformComponentBase* PlatformInterface::ReportTarget() const {
    if (PlatformComponentBase* o = owner_.get()) return o;
    return GameEntry::PlatformOrNull();
}

void PlatformInterface::ReportLater(float seconds, int type, int status, const std::string& placeId) {
    PlatformComponentBase* target = ReportTarget();
    // Without a component there is no world to run the timer in, so the request ends here and no
    // callback follows.
    if (target == nullptr) {
        host::log::Warning("advertisement \"" + placeId + "\" not reported: no platform component");
        return;
    }
    // Type 4, status 1 and placeId "revive" give "4#1#revive###". The text is built now because
    // placeId is a reference that may be gone when the timer ends.
    std::string report = fw::OrbString::Format("{0}#{1}#{2}###", type, status, placeId);
    host::Ref<PlatformComponentBase> ref(target);
    host::TimerOptions options;
    options.duration = seconds;
    // The closure holds a handle and asks it again at the end, so it does not rely on target still
    // being there.
    options.onComplete = [ref, report = std::move(report)] {
        if (PlatformComponentBase* p = ref.get()) p->OnVideoAdReward(report);
    };
    target->GetWorld().Sched().StartTimer(target, std::move(options));
}

void PlatformInterface::InitSdk(int) {}
void PlatformInterface::HideLogo() {}
void PlatformInterface::Vibrate(int) {}
void PlatformInterface::CheckVersion() {}
bool PlatformInterface::IsIphoneX() { return false; }
std::string PlatformInterface::GetChannel() { return ""; }
void PlatformInterface::Login(int) {}
bool PlatformInterface::IsVisitor() { return false; }

// This delay and SimulatedAdBridge::kShowSeconds are separate constants: change both together, or
// the overlay no longer ends with the answer.
void PlatformInterface::ShowAd(int type, const std::string& placeId, int, int) {
    ReportLater(0.5f, type, static_cast<int>(CallBackStatus::CALL_SUCCESS), placeId);
}

bool PlatformInterface::CheckAd(int, const std::string&) { return true; }
void PlatformInterface::CloseAd(int) {}
void PlatformInterface::SubmitScore(int, int) {}
void PlatformInterface::OpenLeaderboards() {}
void PlatformInterface::ToShare(const std::string&, const std::string&, const std::string&) {}
// Handing back the caller's own default leaves the choice of fallback with the caller.
std::string PlatformInterface::GetAbTestKeyValue(const std::string&, const std::string& defaultValue) {
    return defaultValue;
}
void PlatformInterface::OnEventCount(const std::string&, const std::string&) {}
void PlatformInterface::Event(const std::string&) {}
void PlatformInterface::Event(const std::string&, const std::string&) {}
void PlatformInterface::Event(const std::string&, const std::map<std::string, std::string>&) {}
void PlatformInterface::Rate(int) {}
bool PlatformInterface::JoinQQGroup(const std::string&) { return false; }
void PlatformInterface::CopyToClipboard(const std::string&) {}
void PlatformInterface::DownloadApp(const std::string&) {}
void PlatformInterface::OnCheckHotfix() {}
int PlatformInterface::GetVersionCode() { return 0; }
void PlatformInterface::ExitGame() {}
void PlatformInterface::OnLoginOut() {}
std::string PlatformInterface::GetIDFVAndUA() { return ""; }
void PlatformInterface::CustomMethod(const std::string&, const std::string&) {}
std::string PlatformInterface::CustomMethodByString(const std::string&, const std::string&) { return ""; }
std::string PlatformInterface::GetAlbumPath() { return ""; }

// Even with no delay the report goes through the timer, so the caller is not called back from
// inside its own request.
void ServiceMissingBridge::ShowAd(int type, const std::string& placeId, int, int) {
    ReportLater(0.f, type, static_cast<int>(CallBackStatus::CALL_LOADFALIED), placeId);
}

bool ServiceMissingBridge::CheckAd(int, const std::string&) { return false; }

}  // namespace platform
