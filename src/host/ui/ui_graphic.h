// Graphics: what a user-interface element shows, and whether it receives the
// pointer. A graphic sits on an object with a RectTransform (its rect is the
// element's rect) and is drawn by the drawing pass in canvas space with
// DrawColor(). The rule a caller must know: only elements whose graphic has
// raycastTarget set are found by hit testing; an element without one is
// transparent to the pointer (a button's label, a HUD's full-screen root).
// Images receive by default, texts do not.
//
//   auto* img = obj->AddComponent<host::Image>();   // next to a RectTransform
//   img->SetSprite("Textures/3");                   // false (and no picture) when missing
//   img->SetNativeSize();                           // the sprite's pixel size in canvas units
//
// Template settings, every graphic: "color": [r, g, b(, a)], "raycastTarget": bool.
// "Image": "sprite": {"$resource": "Textures/x"} or null, "preserveAspect": false,
//   "nativeSize": false (the element takes the sprite's size when created).
// A sprite path that does not load makes the setting fail.
#pragma once

#include <memory>
#include <string_view>

#include "host/core/component.h"
#include "host/core/math.h"
#include "host/draw/texture.h"
#include "host/ui/rect_transform.h"

namespace host {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // A tint over `color` set by whatever drives the look (a button's
    // pressed colour); white leaves `color` as it is.
    Color Tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }
    Color DrawColor() const { return color * tint_; }

    // The rect transform of this object (null when it has none).
    RectTransform* GetRectTransform() const { return RectTransform::Of(Object()); }

protected:
    void Configure(Settings& s) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    Color tint_ = Color::White();
};

class Image final : public Graphic {
public:
    std::shared_ptr<const Sprite> sprite;  // none: a plain rect in the colour
    bool preserveAspect = false;

    void SetSprite(std::shared_ptr<const Sprite> s) { sprite = std::move(s); }
    // Loads the sprite at a resource path; a missing one leaves no picture.
    bool SetSprite(std::string_view resourcePath);
    // Resizes the element to the sprite's pixel size (no sprite: nothing).
    void SetNativeSize();
    // Where the picture goes in the element's local frame: the rect, or with
    // preserveAspect the largest centred part of it with the sprite's aspect.
    Rect DrawRect() const;

protected:
    void Configure(Settings& s) override;
    void OnCreate() override;

private:
    bool nativeSizeOnCreate_ = false;
};

}  // namespace host
