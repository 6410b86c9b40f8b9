// One cup of the level's row: counts the pours of crushed pieces while it is
// the current cup, shows the juice stream and the juice level, and judges the
// level run (win on a pour that takes the last cup of the row past its pass
// capacity, loss at ObjPutFinish for a cup below it). Rule for callers: the
// current cup is the one cup whose component is enabled; the row manager
// (cups_ctr_manager.h) sets CupId and switches the components, nothing else
// calls in. Listeners: GameExit, GamePause, PressYes (text), ObjPutFinish, in
// that order, from creation to destruction.
//
// The cup takes its record (SetCupData with CupId) on its first frame as the
// current cup and moves to the pour position (0.09, -2.03, 6.95) under its
// parent "Cups". A pour that arrives before that first frame takes the record
// first, so it is never counted against a pass capacity of 0.
//
// Template settings (each optional; a missing one leaves that effect out):
//   "WaterAni":    {"$component": "WaterObj", "type": "Animator"}   the stream's controller
//   "guozhi":      {"$object": "guozhi"}         the juice body; its y scale is the fill
//   "WaterObj":    {"$object": "WaterObj"}       the juice stream, shown from the first pour
//   "guozhiFlow":  {"$component": "WaterObj", "type": "ShapeRenderer"}  the stream's material
//   "guozhiWater": {"$component": "guozhi/Juice", "type": "ShapeRenderer"} the juice's material
//   "CupId":       "cup30"                       normally set by the row manager instead
// A material setting naming a renderer means that renderer's own material
// copy, so every cup shows its own colours; {"$resource": "Materials/CupFlow"}
// means the loaded material itself, shared by every user of the path (two cups
// would then show one colour). pourNum and CupPassCapt always start at 0: the
// loss judgement relies on waiting cups holding 0 of 0.
//
// Content faults, each reported and contained: a PressYes name that no object
// record has logs one warning and counts nothing (the stream still plays, as
// it starts before the record is looked up); a flow or water colour of fewer
// than four entries raises host::GameError from that step (fw::ColourOf), so
// the rest of that pour does not happen.
//
// After GamePause (a result popup has appeared) the cup counts no more pours
// and judges nothing: one result per level run. GameExit then destroys it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/anim/animator.h"
#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/scene.h"
#include "host/draw/material.h"
#include "host/draw/renderer.h"

namespace gameplay {

// A material the cup colours: a renderer's own copy, or a material loaded by
// resource path and shared. Empty: none (colouring it does nothing).
class CupMaterial {
public:
    void UseOwnOf(host::Renderer* renderer);
    void UseShared(std::shared_ptr<host::Material> material);
    // The material now; null when none is set or its renderer is gone.
    // WARNING: a renderer's own copy is valid until that renderer changes its
    // shared material or goes; ask again instead of keeping the pointer.
    host::Material* Get() const;
    bool IsShared() const { return shared_ != nullptr; }

private:
    host::Ref<host::Renderer> renderer_;
    std::shared_ptr<host::Material> shared_;
};

class CupControl : public host::Component {
public:
    std::string CupId;
    std::string CupModType;
    std::int32_t CupMaxCapt = 0;
    std::int32_t CupPassCapt = 0;
    host::Ref<host::Animator> WaterAni;
    host::ObjectRef guozhi;
    host::ObjectRef WaterObj;
    CupMaterial guozhiFlow;
    CupMaterial guozhiWater;
    std::int32_t pourNum = 0;

    // Takes the cup's record from the data center and moves the cup to the
    // pour position. Runs on the cup's first frame as the current cup.
    void SetCurCupValue();

    void GameExit();
    void GamePause();
    void PressYes(const std::string& name);
    void JudgeWin();
    void JudgeLose();

    // The pour position under "Cups": the current cup's local position.
    static constexpr host::Vec3 kPourPosition{0.09f, -2.03f, 6.95f};

protected:
    void Configure(host::Settings& settings) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void CollapseJuice();
    bool IsLastOfRow() const;

    bool valuesTaken_ = false;
    // Set by GamePause: the level run is decided (a result popup is up), so
    // pours that still arrive (a second piece crushed in the same frame, the
    // hammer's head sinking on through a piece) are not counted or judged
    // again: one result per level run, never a win on top of a loss.
    bool paused_ = false;
};

}  // namespace gameplay
