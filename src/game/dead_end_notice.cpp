// The dead-end notice's watch; see dead_end_notice.h.
#include "game/dead_end_notice.h"

#include "ui/panel/game_panel.h"
#include "ui/ui_mgr.h"

namespace game {

void DeadEndNotice::OnCreate() {
    level_ = host::Ref<gameplay::SceneControl>(Object().GetComponent<gameplay::SceneControl>());
}

void DeadEndNotice::OnTick() {
    gameplay::SceneControl* level = level_.get();
    if (level == nullptr || !level->RunCannotBeWon()) return;
    // The lookup is repeated on every tick that gets this far, so a HUD that is missing now is
    // tried again next tick.
    auto* hud = dynamic_cast<My::UI::Panel::GamePanel*>(My::UI::UIMgr::Instance().GetPanel("GamePanel"));
    // The panel's own state is the guard, so no flag here needs resetting between runs.
    if (hud != nullptr && !hud->ShowsRunCannotBeWon()) hud->ShowRunCannotBeWon();
}

}  // namespace game
