// Dropping the process-wide game state; see game_state.h.
#include "game/game_state.h"

#include "data/data_center.h"
#include "data/records.h"
#include "framework/testing_reset.h"
#include "gameplay/hammer_control.h"
#include "host/core/messages.h"
#include "host/fx/fx_settings.h"
#include "platform/game_entry.h"
#include "ui/ui_mgr.h"

namespace game {

// Process-wide state added elsewhere needs its own line here, or it leaks into the next world.
void ResetGameState() {
    fw::ResetForTests();
    data::ClearAllHolders();
    data::DataCenter::ResetForTests();
    My::UI::UIMgr::ResetForTests();
    platform::GameEntry::ResetForTests();
    // A static flag outlives its world: left true, the next one would start with a long press
    // already on.
    gameplay::HammerControl::isLongPress = false;
    host::messages::Clear();
    host::fx_settings::Reload();
}

}  // namespace game
