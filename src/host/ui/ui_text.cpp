// Text elements: font lookup, measuring, the cached layout and settings.
#include "host/ui/ui_text.h"

#include <string>

#include "host/draw/material.h"  // ColorFromValue
#include "host/io/template.h"

namespace host {

// Lays out a text lazily and caches the result. Setters that affect line breaking or glyph
// positions only mark the layout stale, and return early on an unchanged value so the cache
// survives. The next Layout() rebuilds it, and BlockTopLeft() goes through Layout() because it
// needs the block's height. Font and layout are mutable, so even const calls can change them.
void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    layoutStale_ = true;
}

void Text::SetFontSize(float size) {
    if (size < 0) size = 0;
    if (size == fontSize_) return;
    fontSize_ = size;
    layoutStale_ = true;
}

void Text::SetAlignment(TextAlign a) {
    if (a == align_) return;
    align_ = a;
    layoutStale_ = true;
}

void Text::SetWrap(bool wrap) {
    if (wrap == wrap_) return;
    wrap_ = wrap;
    layoutStale_ = true;
}

// The default font is looked up once; fontLooked_ also remembers a failed lookup, so a missing
// font is not searched for on every call.
const std::shared_ptr<const Font>& Text::GetFont() const {
    if (!font_ && !fontLooked_) {
        fontLooked_ = true;
        font_ = Font::Default();
    }
    return font_;
}

// Passing null counts as a choice: with fontLooked_ set, GetFont() stays null and does not fall
// back to the default.
void Text::SetFont(std::shared_ptr<const Font> font) {
    font_ = std::move(font);
    fontLooked_ = true;
    layoutStale_ = true;
}

Vec2 Text::PreferredSize() const {
    const auto& f = GetFont();
    return f ? f->MeasureText(text_, fontSize_) : Vec2{};
}

// Wraps whatever wrap_ says, and works in a local layout so the cached one keeps its own width.
float Text::PreferredHeight(float width) const {
    const auto& f = GetFont();
    if (!f) return 0;
    TextLayout lay;
    f->LayoutText(text_, fontSize_, {width, align_, true}, lay);
    return lay.height;
}

float Text::BoxWidth() const {
    const RectTransform* rt = GetRectTransform();
    return rt != nullptr ? rt->Size().x : 0;
}

const TextLayout& Text::Layout() const {
    const float width = BoxWidth();
    // Nothing here is told when the rect is resized, so its width is compared on each call. A
    // change in height needs no new layout, as it only moves the block.
    if (layoutStale_ || width != layoutWidth_) {
        const auto& f = GetFont();
        if (f) {
            f->LayoutText(text_, fontSize_, {width, align_, wrap_}, layout_);
        } else {
            // Drops glyphs laid out with an earlier font, which would otherwise still be returned.
            layout_.Clear();
        }
        layoutWidth_ = width;
        layoutStale_ = false;
    }
    return layout_;
}

Vec2 Text::BlockTopLeft() const {
    const RectTransform* rt = GetRectTransform();
    const Rect r = rt != nullptr ? rt->LocalRect() : Rect{};
    const float h = Layout().height;
    switch (valign_) {
        case VerticalAlign::Top: return {r.min.x, r.max.y};
        // Local y points up, so the top edge lies half the block's height above the centre: in a
        // rect from 0 to 100, a block 40 high starts at 70 and ends at 30.
        case VerticalAlign::Middle: return {r.min.x, r.Center().y + h * 0.5f};
        case VerticalAlign::Bottom: return {r.min.x, r.min.y + h};
    }
    // Reached only if valign_ holds none of the listed values; the block then sits at the top.
    return {r.min.x, r.max.y};
}

void Text::Configure(Settings& s) {
    Graphic::Configure(s);
    text_ = s.String("text", text_);
    const float size = s.Float("fontSize", fontSize_);
    if (size < 0) s.Fail("fontSize", "must not be negative");
    fontSize_ = size;
    if (s.Has("alignment")) {
        const std::string a = s.String("alignment");
        if (a == "left") {
            align_ = TextAlign::Left;
        } else if (a == "center") {
            align_ = TextAlign::Center;
        } else if (a == "right") {
            align_ = TextAlign::Right;
        } else {
            s.Fail("alignment", "must be \"left\", \"center\" or \"right\"");
        }
    }
    if (s.Has("verticalAlignment")) {
        const std::string a = s.String("verticalAlignment");
        if (a == "top") {
            valign_ = VerticalAlign::Top;
        } else if (a == "middle") {
            valign_ = VerticalAlign::Middle;
        } else if (a == "bottom") {
            valign_ = VerticalAlign::Bottom;
        } else {
            s.Fail("verticalAlignment", "must be \"top\", \"middle\" or \"bottom\"");
        }
    }
    wrap_ = s.Bool("wrap", wrap_);
    if (const Value* v = s.Raw("shadow")) {
        if (!ColorFromValue(*v, shadow_)) s.Fail("shadow", "must be [r, g, b] or [r, g, b, a]");
    }
    if (s.Has("font")) {
        const std::string path = s.Resource("font");
        if (path.empty()) {
            // A null font setting leaves the text without a font, whereas omitting the setting
            // keeps the current font or the default lookup.
            SetFont(nullptr);
        } else {
            auto f = Font::LoadResource(path);
            if (!f) s.Fail("font", "refers to \"" + path + "\", which is no font");
            SetFont(std::move(f));
        }
    }
    // Text, size, alignment and wrap were written directly, past the setters that mark the layout
    // stale, so it is marked here once for all of them.
    layoutStale_ = true;
}

}  // namespace host
