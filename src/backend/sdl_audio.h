// The window's sound output: an SDL audio device whose callback pulls every
// buffer from host::Audio::Mix. Only the window front end opens it; headless
// runs never do, so they play nothing and pay nothing for sound.
// Rule: Open and Close on the main thread. A device that cannot be opened
// gives one warning line and the game runs silent; nothing else changes.
#pragma once

#include <cstdint>

namespace backend {

class SdlAudio {
public:
    // The device format: 32-bit float, two channels; the rate is the device's.
    static constexpr int kChannels = 2;
    static constexpr int kPreferredRate = 44100;

    SdlAudio() = default;
    ~SdlAudio();  // closes
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts SDL's audio subsystem if it is not running, opens the default
    // device, opens host::Audio's output at the device's rate and starts
    // pulling. True when sound plays (also when it already did).
    bool Open();
    // Stops the device (its callback has returned when this does), closes
    // host::Audio's output, and stops the subsystem if Open started it.
    void Close();
    bool IsOpen() const { return device_ != 0; }
    int SampleRate() const { return rate_; }

    // The device callback: fills `len` bytes of `stream` with float frames
    // of kChannels channels from host::Audio::Mix (silence when its output
    // is closed or holds another channel count). `userdata` is unused.
    static void Pull(void* userdata, std::uint8_t* stream, int len);

private:
    std::uint32_t device_ = 0;
    int rate_ = 0;
    bool startedSubsystem_ = false;
    bool warned_ = false;
};

}  // namespace backend
