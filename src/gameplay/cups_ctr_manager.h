// The level's row of cups on the scene object "Cups": built when the
// component becomes enabled (GameEnter enables it), moved on to the next cup
// while the screen is touched and the current cup holds its pass capacity,
// destroyed at GameExit. Rule for callers: keep the component disabled in the
// scene until the first GameEnter; every transition from disabled to enabled
// builds a row, so a GamePause (which only disables) must be followed by a
// GameExit before the next GameEnter.
//
// The row: cup i is an instance of the template "Prefabs/Cup/" + CupIds[i]
// attached under "Cups" (keeping its world pose) at the world pose of child i
// of "CupsPos"; only the first cup's CupControl is enabled (cup_control.h).
// The children of "Cups" are the cups, in row order, and nothing else: the
// last child is the last cup, which the win judgement relies on.
//
// Content faults, each reported and contained:
// - a cup id whose template is missing, broken or without a CupControl: one
//   error line, and the row is built without that cup (the next cup takes its
//   place and slot). The row's length is the number of cups made, so the last
//   cup made still wins and the current one still loses; a row with no cup at
//   all gives the level run no result (the HUD's back button leaves it).
// - "CupsPos" with fewer children than the row has cups (or none at all):
//   one warning, and the cups past the last slot continue the row at the
//   spacing of the last two slots (0.7 to the right when there are fewer).
//
// Template settings: "FullAniObj": {"$object": "path/from/the/instance/root"}
// the effect replayed (deactivated, then activated) when a cup is full.
#pragma once

#include <cstdint>
#include <string>

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/math.h"
#include "host/core/scene.h"

namespace gameplay {

class CupsCtrManager : public host::Component {
public:
    host::ObjectRef FullAniObj;
    host::ObjectRef cups;
    host::ObjectRef cupsPos;
    std::int32_t cupNum = 1;
    std::int32_t curCupIndex = 0;

    void GameEnter(const std::string& text);
    void GameExit();
    void GamePause();

    // Spacing of the cups past the last slot when "CupsPos" has fewer than
    // two slots to take it from.
    static constexpr host::Vec3 kExtraSlotStep{0.7f, 0, 0};

protected:
    void Configure(host::Settings& settings) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnTick() override;
    void OnDestroy() override;

private:
    void InitCups();
    void ClearCups();
    void JudgeCupPassCapt();
    // The manager on "Cups" (this one when "Cups" carries none).
    CupsCtrManager& OfCups();
    // World pose of the k-th cup of a row of `rowLength`; warns once per row
    // when k runs past the slots.
    void SlotPose(std::size_t k, std::size_t rowLength, bool& warned, host::Vec3& position, host::Quat& rotation) const;
};

}  // namespace gameplay
