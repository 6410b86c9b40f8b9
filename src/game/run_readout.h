// What the HUD says about the run beside the game's own panel: the hammer's
// gear as "Hammer gear N" with a meter of five pips, the current cup as
// "Cup 1 of 3" with a fill bar and "32 / 50" (its pour against its pass
// capacity), and a line that says what the numbers riding on the belt are
// ("pieces left"), which turns into "Full! Touch for the next cup" and pulses
// while a full cup waits for the touch that brings the next one.
//
// Rules a caller must know:
// - It reads the game (the cups under "Cups", the gear from ShowGear) and
//   writes only its own UI: the template "UI/RunReadout", put under the HUD
//   "GamePanel" at GameEnter and gone with the HUD. It decides nothing.
// - It ticks only during a run (enabled at GameEnter, disabled at GameExit
//   and GamePause); a text is set only when what it says changes.
// Put one on an object of the start scene, like GameSounds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/scene.h"

namespace host {
class Image;
class RectTransform;
class Text;
}  // namespace host

namespace game {

class RunReadout final : public host::Component {
public:
    static constexpr const char* kTemplate = "UI/RunReadout";
    static constexpr const char* kHud = "GamePanel";
    static constexpr const char* kPiecesNote = "Numbers on the belt: pieces left";
    static constexpr const char* kFullNote = "Full! Touch for the next cup";

    void GameEnter(const std::string& text);
    void GameExit();
    void ShowGear(const std::string& gear);

    // What it shows now (tests): "" before a run.
    std::string CupText() const;
    std::string FillText() const;
    std::string NoteText() const;
    int Gear() const { return gear_; }
    float FillFraction() const { return fraction_; }

protected:
    void OnCreate() override;
    void OnTick() override;
    void OnDestroy() override;

private:
    void Build();
    void ShowGearMeter();

    host::ObjectRef readout_, cups_;
    host::Ref<host::Text> cupText_, fillText_, noteText_, gearText_;
    host::Ref<host::RectTransform> fill_, bar_;
    host::Ref<host::Image> fillImage_;
    std::array<host::Ref<host::Image>, 5> pips_;
    int gear_ = 1;
    int shownIndex_ = -1, shownCount_ = -1, shownPour_ = -1, shownPass_ = -1;
    bool shownFull_ = false;
    float fraction_ = 0;
};

}  // namespace game
