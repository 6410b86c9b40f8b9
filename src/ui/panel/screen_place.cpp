// UI rects on the logical screen; see screen_place.h.
#include "ui/panel/screen_place.h"

#include <algorithm>

#include "host/draw/draw_system.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"

namespace My::UI::Panel {

std::optional<host::DrawRect> LogicalRectOf(host::World& world, const host::SceneObject& o) {
    const host::DrawSystem* draw = world.FindService<host::DrawSystem>();
    const host::Canvas* canvas = o.GetComponentInParent<host::Canvas>();
    const host::RectTransform* rt = host::RectTransform::Of(o);
    if (draw == nullptr || canvas == nullptr || rt == nullptr) return std::nullopt;
    host::UiSystem& ui = host::UiSystem::Of(world);
    ui.Refresh();
    const host::Vec2 screen = ui.ScreenSize();
    if (!(screen.x > 0) || !(screen.y > 0)) return std::nullopt;
    // Before the first drawn frame the logical screen is not known yet: the
    // UI's screen stands in for it (the default, where the two are the same).
    host::Vec2 logical = draw->Mapping().logicalSize;
    if (!(logical.x > 0) || !(logical.y > 0)) logical = screen;
    // The UI's screen (pixels, y up from the bottom) onto the logical screen (y down).
    const host::Rect r = rt->CanvasRect();
    const host::Vec2 a = canvas->CanvasToScreen(r.min), b = canvas->CanvasToScreen(r.max);
    const float kx = logical.x / screen.x, ky = logical.y / screen.y;
    const float left = std::min(a.x, b.x) * kx, right = std::max(a.x, b.x) * kx;
    const float top = (screen.y - std::max(a.y, b.y)) * ky, bottom = (screen.y - std::min(a.y, b.y)) * ky;
    return host::DrawRect{left, top, right - left, bottom - top};
}

}  // namespace My::UI::Panel
