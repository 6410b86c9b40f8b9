// Graphics and images: registration with the rect transform, sprites, native
// size, aspect fitting and template settings.
#include "host/ui/ui_graphic.h"

#include <algorithm>
#include <string>

#include "host/core/scene.h"
#include "host/draw/material.h"  // ColorFromValue
#include "host/io/resources.h"
#include "host/io/template.h"

namespace host {

// Ties a graphic to its element's rect transform and fills in its look from settings. Creation
// attaches the graphic and destruction detaches it; hit testing reaches a graphic through that
// link. An image adds a sprite, which can resize the element once at creation or be fitted inside
// the rect on each DrawRect() call.
void Graphic::Configure(Settings& s) {
    if (const Value* v = s.Raw("color")) {
        if (!ColorFromValue(*v, color)) s.Fail("color", "must be [r, g, b] or [r, g, b, a]");
    }
    raycastTarget = s.Bool("raycastTarget", raycastTarget);
}

void Graphic::OnCreate() {
    if (RectTransform* rt = GetRectTransform()) rt->AttachGraphic(this);
}

void Graphic::OnDestroy() {
    if (RectTransform* rt = GetRectTransform()) rt->DetachGraphic(this);
}

// ---------------------------------------------------------------------------

bool Image::SetSprite(std::string_view resourcePath) {
    sprite = Resources::LoadSprite(resourcePath);
    return sprite != nullptr;
}

// Sets the size once: a sprite assigned later leaves the element at the old size until this is
// called again.
void Image::SetNativeSize() {
    if (!sprite) return;
    if (RectTransform* rt = GetRectTransform()) rt->SetSize(sprite->Size());
}

Rect Image::DrawRect() const {
    const RectTransform* rt = GetRectTransform();
    const Rect r = rt != nullptr ? rt->LocalRect() : Rect{};
    // The sprite's height is a divisor below, so an empty sprite rect must leave here with the
    // plain rect.
    if (!preserveAspect || !sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0) return r;
    const Vec2 size = r.Size();
    if (size.x <= 0 || size.y <= 0) return r;
    const float aspect = sprite->rect.width / sprite->rect.height;
    Vec2 fit{size.x, size.x / aspect};
    // Full width is tried first, and full height is used when that is too tall. A square sprite in
    // a 200 x 100 rect gives 200 x 200, then 100 x 100, with 50 units free on either side.
    if (fit.y > size.y) fit = {size.y * aspect, size.y};
    const Vec2 c = r.Center();
    return {{c.x - fit.x * 0.5f, c.y - fit.y * 0.5f}, {c.x + fit.x * 0.5f, c.y + fit.y * 0.5f}};
}

void Image::Configure(Settings& s) {
    Graphic::Configure(s);
    if (s.Has("sprite")) {
        const std::string_view path = s.ResourceView("sprite");
        // A missing or broken picture shows as the placeholder (one error
        // line names the file); only a refused path fails the template.
        sprite = path.empty() ? nullptr : Resources::LoadSpriteOrPlaceholder(path);
        if (!path.empty() && !sprite) s.Fail("sprite", "refers to \"" + std::string(path) + "\", which is no texture");
    }
    preserveAspect = s.Bool("preserveAspect", preserveAspect);
    nativeSizeOnCreate_ = s.Bool("nativeSize", nativeSizeOnCreate_);
}

void Image::OnCreate() {
    Graphic::OnCreate();
    if (nativeSizeOnCreate_) SetNativeSize();
}

}  // namespace host
