// The sound-playing components; see sound_player.h.
#include "host/audio/sound_player.h"

#include <cmath>

#include "host/audio/audio.h"
#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/io/template.h"

namespace host {

namespace {
// Reads a clip path and a volume from template settings and plays the clip through Audio, either
// when the component is enabled or when its object's Button is clicked. The click component adds
// its listener on creation and removes it on destruction, because the listener captures `this` and
// must not outlive it.
void ReadSound(Settings& s, std::string& clip, float& volume) {
    clip = s.Resource("clip");
    if (clip.empty()) s.Fail("clip", "names no sound");
    volume = s.Float("volume", 1);
    // Negating the range test refuses NaN too, as it fails both comparisons.
    if (!(volume >= 0 && volume <= 1)) s.Fail("volume", "is not within 0..1");
}
}  // namespace

void PlaySoundOnEnable::Configure(Settings& s) { ReadSound(s, clip, volume); }

void PlaySoundOnEnable::OnEnable() {
    if (!clip.empty()) Audio::Play(clip, volume);
}

void PlaySoundOnClick::Configure(Settings& s) { ReadSound(s, clip, volume); }

void PlaySoundOnClick::OnCreate() {
    Button* button = Object().GetComponent<Button>();
    if (button == nullptr) throw GameError("PlaySoundOnClick: no Button on \"" + Object().Name() + "\"");
    button_ = Ref<Button>(button);
    listener_ = button->onClick.Add([this] {
        if (!clip.empty()) Audio::Play(clip, volume);
    });
}

void PlaySoundOnClick::OnDestroy() {
    // The button may be gone first (its object going down with ours).
    if (Button* button = button_.get()) button->onClick.Remove(listener_);
}

}  // namespace host
