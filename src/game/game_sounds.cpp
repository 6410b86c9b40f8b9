// The event-driven game sounds; see game_sounds.h.
#include "game/game_sounds.h"

#include "framework/event_center.h"
#include "host/audio/audio.h"
#include "host/io/template.h"

namespace game {

void GameSounds::Configure(host::Settings& s) {
    if (s.Has("crushClip")) crushClip = s.Resource("crushClip");
    volume = s.Float("volume", 1);
    // The negated test also rejects NaN, which fails both comparisons and would slip past `volume
    // < 0 || volume > 1`.
    if (!(volume >= 0 && volume <= 1)) s.Fail("volume", "is not within 0..1");
}

void GameSounds::OnCreate() {
    fw::EventCenter::AddListener(fw::EventCode::PressYes, fw::CallBack<std::string>::Bind<&GameSounds::PressYes>(this));
}

void GameSounds::OnDestroy() {
    // Names the same event, method and object as OnCreate's AddListener; left registered, the
    // listener would still point at a destroyed component.
    fw::EventCenter::RemoveListener(fw::EventCode::PressYes,
                                    fw::CallBack<std::string>::Bind<&GameSounds::PressYes>(this));
}

void GameSounds::PressYes(const std::string&) {
    // An empty clip name turns the crush sound off.
    if (!crushClip.empty()) host::Audio::Play(crushClip, volume);
}

}  // namespace game
