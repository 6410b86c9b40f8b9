// The game's feedback that follows events rather than objects: every crush
// (PressYes) throws a splash of juice in the fruit's own colour from the
// hammer's head, gives the view a short jolt and a short buzz of the phone.
// Effects tied to an object switching on (dust on an obstacle, the burst of
// a full cup, the win) come from host::BurstOnEnable on those templates.
//
// It also starts the game's music ("Sounds/Music", looping on its own
// switch, host::Audio::PlayMusic) when made, and stops it when destroyed.
//
// Rules a caller must know:
// - It only adds particles, shakes, buzzes and the tune: it reads the
//   fruit's colour from the object table and the hammer's position, and
//   writes nothing the game reads (particles use their own random source).
// - The player's settings (host/fx/fx_settings.h): reduced motion is applied
//   to the world when the component is made; haptics are asked on every
//   crush (from memory, no allocation).
// Put one on an object of the start scene, like GameSounds.
// Template settings (optional): "hammer" (the name of the hammer's head
// object, default "Hammer"), "vibrateMs" on a crush (default 12), "music"
// (a sound resource, default "Sounds/Music"; "" for none), "musicVolume"
// (0..1, default 0.3).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/math.h"
#include "host/core/scene.h"

namespace game {

class GameFeel final : public host::Component {
public:
    static constexpr const char* kMusic = "Sounds/Music";

    std::string hammer = "Hammer";
    int vibrateMs = 12;
    std::string music = kMusic;
    float musicVolume = 0.3f;

    void PressYes(const std::string& pieceName);

    // A buzz of `ms` through the platform when haptics are on (nothing where
    // the platform has no vibration).
    static void Buzz(int ms);

protected:
    void Configure(host::Settings& s) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    host::ObjectRef hammer_;
    std::vector<std::pair<std::string, host::Color>> colours_;  // juice colour by piece name
};

}  // namespace game
