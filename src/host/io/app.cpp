// Application facts with their defaults; the front end overrides them.
#include "host/io/app.h"

#include <atomic>

// The build passes the project's version; a build without it reports this.
#ifndef JB_APP_VERSION
#define JB_APP_VERSION "0.0.0"
#endif

namespace host::app {

namespace {
struct Facts {
    std::string version = JB_APP_VERSION;
    std::string model = "desktop";
    std::string platform = kPlatformDesktop;
    bool multiTouch = true;
};
Facts& State() {
    static Facts facts;
    return facts;
}
// Apart and atomic: the audio output's thread reads it while it mixes.
std::atomic<bool>& AudioPausedFlag() {
    static std::atomic<bool> paused{false};
    return paused;
}
}  // namespace

const std::string& Version() { return State().version; }
const std::string& DeviceModel() { return State().model; }
const std::string& Platform() { return State().platform; }
void SetVersion(std::string v) { State().version = std::move(v); }
void SetDeviceModel(std::string m) { State().model = std::move(m); }
void SetPlatform(std::string p) { State().platform = std::move(p); }
bool MultiTouchEnabled() { return State().multiTouch; }
void SetMultiTouchEnabled(bool on) { State().multiTouch = on; }
bool AudioPaused() { return AudioPausedFlag().load(std::memory_order_relaxed); }
void SetAudioPaused(bool paused) { AudioPausedFlag().store(paused, std::memory_order_relaxed); }
void Reset() {
    State() = Facts{};
    AudioPausedFlag().store(false, std::memory_order_relaxed);
}

}  // namespace host::app
