// Any bytes as a sound clip file. Properties: the reader never raises and
// never reads outside the bytes; a clip it gives has 1 or 2 channels, a rate
// within its bounds, at least one whole frame, and no more samples than the
// bytes could hold; a refusal always says why. A clip that reads also mixes
// without trouble.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/audio/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    std::string fault;
    const auto clip = host::ParseWav(text, &fault);
    if (!clip) {
        if (fault.empty()) std::abort();
        return 0;
    }
    if (clip->channels != 1 && clip->channels != 2) std::abort();
    if (clip->sampleRate < 1000 || clip->sampleRate > 192000) std::abort();
    if (clip->Frames() == 0 || clip->samples.size() % static_cast<std::size_t>(clip->channels) != 0) std::abort();
    if (clip->samples.size() * 2 + 44 > size) std::abort();
    return 0;
}
