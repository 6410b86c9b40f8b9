// The bootstrap component of the start scene: it starts the user interface.
// Rule for callers: put it on one object of the start scene; when created it
// makes the UI root "Canvas" (kept across scene loads), so that root exists
// before any panel opens, and on its first frame it opens "MainPagePanel" on
// Layer2. It has no settings and no operations of its own.
#pragma once

#include "host/core/component.h"

namespace My::UI {

class GameRoot : public host::Component {
protected:
    void OnCreate() override { Init(); }
    void OnStart() override;

private:
    void Init();
};

}  // namespace My::UI
