// The game's feedback that follows events rather than objects: every crush
// (PressYes) throws a splash of juice in the fruit's own colour from the
// hammer's head, gives the view a short jolt and a short buzz of the phone.
// Effects tied to an object switching on (dust on an obstacle, the burst of
// a full cup, the win) come from host::BurstOnEnable on those templates.
//
// Rules a caller must know:
// - It only adds particles, shakes and buzzes: it reads the fruit's colour
//   from the object table and the hammer's position, and writes nothing the
//   game reads (particles use their own random source).
// - The player's settings (the settings file): "ReducedMotion" (0/1, default
//   0: fewer, slower particles and a fifth of the shake), "Haptics" (0/1,
//   default 1, read when the component is made). ApplyMotionSetting() makes the world's effects follow
//   "ReducedMotion" now; a front end that knows the system's wish (the
//   page's prefers-reduced-motion) calls SetReducedMotion itself.
// Put one on an object of the start scene, like GameSounds.
// Template settings (optional): "hammer" (the name of the hammer's head
// object, default "Hammer"), "vibrateMs" on a crush (default 12).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/math.h"
#include "host/core/scene.h"

namespace host {
class World;
}

namespace game {

class GameFeel final : public host::Component {
public:
    static constexpr const char* kReducedMotionKey = "ReducedMotion";
    static constexpr const char* kHapticsKey = "Haptics";

    std::string hammer = "Hammer";
    int vibrateMs = 12;

    void PressYes(const std::string& pieceName);

    // The world's particles and shake in reduced motion (or not).
    static void SetReducedMotion(host::World& world, bool reduced);
    // From the settings file's "ReducedMotion".
    static void ApplyMotionSetting(host::World& world);
    static bool HapticsOn();
    // A buzz of `ms` through the platform (nothing where the platform has no
    // vibration); callers check HapticsOn.
    static void Buzz(int ms);

protected:
    void Configure(host::Settings& s) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    host::ObjectRef hammer_;
    bool haptics_ = true;
    std::vector<std::pair<std::string, host::Color>> colours_;  // juice colour by piece name
};

}  // namespace game
