// Facts about the running application and its switches: version string,
// device model, platform name, multi-touch, audio pause. Set by the front end
// (or a test); read by the game. Main thread only, except AudioPaused, which
// the audio output's thread may read too.
#pragma once

#include <string>

namespace host::app {

// Platform names the game compares against.
inline constexpr const char* kPlatformAndroid = "Android";
inline constexpr const char* kPlatformIPhone = "IPhonePlayer";
inline constexpr const char* kPlatformWeb = "WebGLPlayer";
inline constexpr const char* kPlatformDesktop = "LinuxPlayer";

const std::string& Version();      // default: the build's project version ("1.1.0")
const std::string& DeviceModel();  // default "desktop"
const std::string& Platform();     // default kPlatformDesktop
void SetVersion(std::string v);
void SetDeviceModel(std::string m);
void SetPlatform(std::string p);

bool MultiTouchEnabled();  // default true
void SetMultiTouchEnabled(bool on);
bool AudioPaused();  // default false; while true every sound holds (host/audio/audio.h)
void SetAudioPaused(bool paused);

// Back to the defaults (tests).
void Reset();

}  // namespace host::app
