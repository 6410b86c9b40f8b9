// Bootstrap of the user interface.
#include "ui/game_root.h"

#include "ui/ui_mgr.h"

namespace My::UI {

void GameRoot::Init() { UIMgr::Instance().InitUI(); }

void GameRoot::OnStart() { UIMgr::Instance().OpenUI("MainPagePanel", kNoArg, UILayer::Layer2); }

}  // namespace My::UI
