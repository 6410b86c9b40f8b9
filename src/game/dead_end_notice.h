// Tells the level HUD when the level run cannot be won any more: each frame
// of a level run it asks the level controller on its own object
// (SceneControl::RunCannotBeWon, the game's one answer to that question) and,
// once the answer is yes, has the open HUD show its dead-end notice, whose
// button leaves the run as the HUD's back button does. It only informs: the
// run goes on until the player leaves.
// Put it on the start scene's object that carries SceneControl; without one
// there it does nothing. Costs one flag test per frame while the supply is on.
#pragma once

#include "gameplay/scene_control.h"
#include "host/core/component.h"
#include "host/core/handle.h"

namespace game {

class DeadEndNotice final : public host::Component {
protected:
    void OnCreate() override;
    void OnTick() override;

private:
    host::Ref<gameplay::SceneControl> level_;
};

}  // namespace game
