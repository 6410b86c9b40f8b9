// The game's sounds that follow events rather than objects: a crushed piece
// (PressYes) plays the crush clip. Sounds tied to an object switching on (the
// hammer's splash on an obstacle, the full-cup effect, the result popups)
// come from host::PlaySoundOnEnable on those templates instead.
// Put one on an object of the start scene; it listens from its creation to
// its destruction, like the gameplay's own listeners.
// Template settings (optional): "crushClip" (default "Sounds/Crush"),
// "volume" (0..1, default 1).
#pragma once

#include <string>

#include "host/core/component.h"

namespace game {

class GameSounds final : public host::Component {
public:
    static constexpr const char* kCrushClip = "Sounds/Crush";

    std::string crushClip = kCrushClip;
    float volume = 1;

    void PressYes(const std::string& pieceName);

protected:
    void Configure(host::Settings& s) override;
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace game
