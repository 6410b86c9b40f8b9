// Text elements: a UTF-8 text shown in its element's rect, measured and laid
// out with host::Font (DejaVu Sans by default) so tests, the window and the
// browser break lines alike. The font size is in canvas units (pixels per em
// at the reference resolution). Texts do not receive the pointer unless
// raycastTarget is set, so a label never takes its button's press.
//
//   text->SetText(host::Format...);              // re-laid out on the next Layout()
//   host::Vec2 want = text->PreferredSize();     // one line per "\n", no wrapping
//
// Layout(): the lines in the element's rect: the box is the rect's width
// (wrapping at it when `wrap` is set), lines aligned left, centre or right;
// the block sits at the top, middle or bottom of the rect. Glyph positions
// are the font's (x from the box's left, baseline from the block's top);
// BlockTopLeft() is where that block starts in the element's local frame.
// The layout is cached and redone only when the text, size, font, options or
// rect width changed.
//
// Shadow: a text over a picture that changes under it (a HUD line over the
// sky, light in the morning and dark at night) can have a copy of itself in
// the shadow's colour drawn beneath it, kShadowOffset of its font size down
// and right (at least one logical pixel), faded with the text; none by default.
//
// Template settings ("Text"): "text": "UTF-8", "fontSize": 36,
// "alignment": "left" | "center" | "right", "verticalAlignment": "top" |
// "middle" | "bottom", "wrap": false, "font": {"$resource": "Fonts/X"},
// "shadow": [r, g, b] or [r, g, b, a] (default none), plus the graphic's
// "color" and "raycastTarget" (default false).
#pragma once

#include <memory>
#include <string>

#include "host/draw/font.h"
#include "host/ui/ui_graphic.h"

namespace host {

enum class VerticalAlign { Top, Middle, Bottom };

class Text final : public Graphic {
public:
    Text() { raycastTarget = false; }

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    float FontSize() const { return fontSize_; }
    void SetFontSize(float size);
    TextAlign Alignment() const { return align_; }
    void SetAlignment(TextAlign a);
    VerticalAlign VerticalAlignment() const { return valign_; }
    void SetVerticalAlignment(VerticalAlign a) { valign_ = a; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool wrap);
    // The font (default: Font::Default(), looked up on first use); null when
    // no font file exists: the text then measures zero and shows nothing.
    const std::shared_ptr<const Font>& GetFont() const;
    void SetFont(std::shared_ptr<const Font> font);

    // The shadow's colour; alpha 0 (the default): no shadow.
    static constexpr float kShadowOffset = 0.06f;
    Color Shadow() const { return shadow_; }
    void SetShadow(Color shadow) { shadow_ = shadow; }

    // Width of the widest line and height of all lines, without wrapping.
    Vec2 PreferredSize() const;
    // The height the text takes when wrapped in `width`.
    float PreferredHeight(float width) const;

    const TextLayout& Layout() const;
    Vec2 BlockTopLeft() const;

protected:
    void Configure(Settings& s) override;

private:
    float BoxWidth() const;

    std::string text_;
    float fontSize_ = 36;
    TextAlign align_ = TextAlign::Left;
    VerticalAlign valign_ = VerticalAlign::Top;
    bool wrap_ = false;
    Color shadow_{0, 0, 0, 0};
    mutable std::shared_ptr<const Font> font_;
    mutable bool fontLooked_ = false;
    // The cached layout and what it was made for.
    mutable TextLayout layout_;
    mutable float layoutWidth_ = -1;
    mutable bool layoutStale_ = true;
};

}  // namespace host
