// The SDL audio output; see sdl_audio.h.
#include "backend/sdl_audio.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "host/audio/audio.h"
#include "host/core/log.h"

namespace backend {

SdlAudio::~SdlAudio() { Close(); }

bool SdlAudio::Open() {
    if (device_ != 0) return true;
    const auto fail = [this](const std::string& why) {
        if (!warned_) host::log::Warning("no sound: " + why);
        warned_ = true;
        return false;
    };
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return fail(std::string("SDL audio cannot start (") + SDL_GetError() + ")");
        startedSubsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = kPreferredRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 512;  // about 12 ms at 44.1 kHz: a hammer stroke is heard with it
    want.callback = &SdlAudio::Pull;
    SDL_AudioSpec have{};
    // The format and channels are ours (SDL converts for the device); the
    // rate is the device's, the mixer resamples the clips to it.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        const std::string why = SDL_GetError();
        if (startedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedSubsystem_ = false;
        return fail("the audio device cannot be opened (" + why + ")");
    }
    try {
        host::Audio::OpenOutput(have.freq, kChannels);
    } catch (const std::exception& e) {
        SDL_CloseAudioDevice(device);
        if (startedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedSubsystem_ = false;
        return fail(e.what());
    }
    device_ = device;
    rate_ = have.freq;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudio::Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    rate_ = 0;
    host::Audio::CloseOutput();
    if (startedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    startedSubsystem_ = false;
}

void SdlAudio::Pull(void*, std::uint8_t* stream, int len) {
    if (len <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(len);
    std::memset(stream, 0, bytes);
    if (host::Audio::OutputChannels() != kChannels) return;
    // SDL hands over a buffer of whole float frames, suitably aligned.
    host::Audio::Mix(reinterpret_cast<float*>(stream), bytes / (sizeof(float) * kChannels));
}

}  // namespace backend
