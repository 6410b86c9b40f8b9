// Where a UI element sits on the draw list's logical screen (pixels, y down
// from the top): screen-space effects (a rising "+N", a line of text) are
// placed beside the element they speak of, at any screen shape and inside
// the safe area the layout keeps.
#pragma once

#include <optional>

#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/draw/draw_list.h"

namespace My::UI::Panel {

// The rect of `o` as the last layout placed it (laid out again first when
// something changed), in logical screen pixels (the UI's screen pixels
// before the first drawn frame); none when `o` has no rect, no canvas above
// it, or the world draws nothing (no draw system) or has no screen.
std::optional<host::DrawRect> LogicalRectOf(host::World& world, const host::SceneObject& o);

}  // namespace My::UI::Panel
