// Fonts on the system's stb_truetype: loading with a check of every offset
// the font's readers follow (sfnt.h), a cache of fonts by file, glyph and
// kerning lookups (bounds-checked, sfnt.h) with small tables for Latin text,
// and the measuring and line-breaking passes. stb_truetype sets the font up,
// gives its vertical metrics and draws glyph outlines, all of which the
// check covers.
#include "host/draw/font.h"

#include <stb_truetype.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "host/core/log.h"
#include "host/core/utf8.h"
#include "host/draw/sfnt.h"
#include "host/io/resources.h"
#include "host/io/storage.h"

namespace host {

namespace fs = std::filesystem;

struct FontData {
    struct Glyph {
        std::uint32_t index = 0;
        std::int32_t advance = 0;  // font units
    };
    static constexpr std::int16_t kKernUnknown = INT16_MIN;
    static constexpr std::uint32_t kKernSpan = 128;     // pairs of ASCII code points: a direct table
    static constexpr std::uint32_t kCacheSlots = 1024;  // other code points and pairs: direct-mapped caches

    fs::path path;
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    sfnt::FontTables tables;
    int unitsPerEm = 0;
    int ascent = 0, descent = 0, lineGap = 0;  // font units; descent positive downwards
    bool hasKerning = false;
    std::array<Glyph, 256> latin{};  // by code point
    // The font's character map and pair tables are searched per lookup; these
    // remember recent answers. Sized at load, so lookups never allocate.
    mutable std::vector<std::int16_t> asciiKern;  // filled on first use
    struct GlyphSlot {
        char32_t cp = 0;  // 0: empty (code point 0 is in `latin`)
        Glyph glyph;
    };
    mutable std::vector<GlyphSlot> glyphCache;
    struct KernSlot {
        std::uint32_t left = UINT32_MAX, right = UINT32_MAX;
        std::int32_t kern = 0;
    };
    mutable std::vector<KernSlot> kernCache;

    Glyph Lookup(char32_t cp) const {
        if (cp < latin.size()) return latin[cp];
        GlyphSlot& slot = glyphCache[(cp * 2654435761u) % kCacheSlots];
        if (slot.cp != cp) slot = {cp, GlyphOf(cp)};
        return slot.glyph;
    }
    Glyph GlyphOf(char32_t cp) const {
        Glyph g;
        g.index = sfnt::GlyphFor(bytes.data(), bytes.size(), tables, cp);
        g.advance = sfnt::AdvanceOf(bytes.data(), bytes.size(), tables, g.index);
        return g;
    }
    int Kern(char32_t a, std::uint32_t ga, char32_t b, std::uint32_t gb) const {
        if (!hasKerning) return 0;
        if (a < kKernSpan && b < kKernSpan) {
            std::int16_t& k = asciiKern[a * kKernSpan + b];
            if (k == kKernUnknown) k = static_cast<std::int16_t>(KernOf(ga, gb));
            return k;
        }
        KernSlot& slot = kernCache[((ga * 2654435761u) ^ (gb * 40503u)) % kCacheSlots];
        if (slot.left != ga || slot.right != gb) slot = {ga, gb, KernOf(ga, gb)};
        return slot.kern;
    }
    int KernOf(std::uint32_t ga, std::uint32_t gb) const {
        return sfnt::KerningOf(bytes.data(), bytes.size(), tables, ga, gb);
    }
};

namespace {

struct FontCache {
    std::map<std::string, std::shared_ptr<const Font>, std::less<>> fonts;
    // Files whose load failed and was reported: every text asks for its font,
    // and one broken file must not give one error line per text.
    std::set<std::string, std::less<>> reported;
    fs::path defaultPath;
    // Each spelling of a file path with its canonical key: every text asks
    // for its font, and making a path canonical walks it (a file-system call
    // per part, each through JavaScript in the page).
    std::map<std::string, std::string, std::less<>> keys;
};
FontCache& Cache() {
    static FontCache c;
    return c;
}

constexpr std::uintmax_t kMaxFontBytes = 64u << 20;

std::uint32_t ReadU32(const std::vector<unsigned char>& d, std::size_t at) {
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
           std::uint32_t{d[at + 3]};
}

// The sfnt table directory at `offset` lies in the file and so does every
// table it lists: the parser reads tables without bounds checks, so a
// truncated file must be refused before it is handed over.
bool TableDirectoryFits(const std::vector<unsigned char>& d, std::size_t offset) {
    const std::size_t size = d.size();
    if (offset > size || size - offset < 12) return false;
    const std::size_t tables = (std::size_t{d[offset + 4]} << 8) | d[offset + 5];
    if (tables == 0 || (size - offset - 12) / 16 < tables) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t rec = offset + 12 + 16 * i;
        const std::uint32_t at = ReadU32(d, rec + 8), length = ReadU32(d, rec + 12);
        if (at > size || length > size - at) return false;
    }
    return true;
}

std::unique_ptr<FontData> ParseBytes(const fs::path& file, std::vector<unsigned char> bytes, std::string& fault) {
    auto f = std::make_unique<FontData>();
    f->path = file;
    f->bytes = std::move(bytes);
    const int offset = f->bytes.size() >= 16 ? stbtt_GetFontOffsetForIndex(f->bytes.data(), 0) : -1;
    if (offset < 0 || !TableDirectoryFits(f->bytes, static_cast<std::size_t>(offset))) {
        fault = "not a TrueType or OpenType font, or truncated";
        return nullptr;
    }
    // Every offset stb_truetype follows is checked before it sees the font.
    if (!sfnt::CheckFont(f->bytes.data(), f->bytes.size(), static_cast<std::size_t>(offset), f->tables, fault)) {
        fault = "a broken font: " + fault;
        return nullptr;
    }
    if (stbtt_InitFont(&f->info, f->bytes.data(), offset) == 0) {
        fault = "not a TrueType or OpenType font, or truncated";
        return nullptr;
    }
    f->unitsPerEm = f->tables.unitsPerEm;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info, &ascent, &descent, &gap);
    f->ascent = ascent;
    f->descent = -descent;
    f->lineGap = gap;
    for (char32_t cp = 0; cp < f->latin.size(); ++cp) f->latin[cp] = f->GlyphOf(cp);
    f->glyphCache.resize(FontData::kCacheSlots);
    f->hasKerning = f->tables.kern != 0 || f->tables.gpos != 0;
    if (f->hasKerning) {
        f->asciiKern.assign(FontData::kKernSpan * FontData::kKernSpan, FontData::kKernUnknown);
        f->kernCache.resize(FontData::kCacheSlots);
    }
    return f;
}

std::unique_ptr<FontData> Parse(const fs::path& file, std::string& fault) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        fault = "cannot read the file";
        return nullptr;
    }
    if (size > kMaxFontBytes) {
        fault = "file too large for a font";
        return nullptr;
    }
    // Through the storage layer's reader, not a file stream: the browser
    // build then links no stream or locale code at all.
    const std::optional<std::string> read = ReadFile(file, kMaxFontBytes);
    if (!read) {
        fault = "cannot read the file";
        return nullptr;
    }
    std::vector<unsigned char> bytes(read->begin(), read->end());
    return ParseBytes(file, std::move(bytes), fault);
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Scripts written without spaces: a line may break before or after any of these.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

char32_t CodepointOf(const utf8::Decoded& d) { return d.valid ? d.codepoint : utf8::kReplacement; }

}  // namespace

// ---------------------------------------------------------------------------
// loading

Font::Font(std::unique_ptr<FontData> data) : data_(std::move(data)) {}
Font::~Font() = default;

std::shared_ptr<const Font> Font::Load(const fs::path& file) {
    FontCache& c = Cache();
    auto spelled = c.keys.find(file.native());
    if (spelled == c.keys.end()) {
        std::error_code ec;
        fs::path canonical = fs::weakly_canonical(file, ec);
        spelled = c.keys.emplace(file.native(), ec ? file.string() : canonical.string()).first;
    }
    const std::string& key = spelled->second;
    if (auto it = c.fonts.find(key); it != c.fonts.end()) return it->second;
    std::string fault;
    std::unique_ptr<FontData> data = Parse(file, fault);
    if (data == nullptr) {
        if (c.reported.insert(key).second) {
            log::Error("font not loaded: \"" + file.string() + "\": " + fault + "; texts show as boxes");
        }
        return nullptr;  // not cached: a file that appears later loads
    }
    c.reported.erase(key);
    std::shared_ptr<const Font> font(new Font(std::move(data)));
    c.fonts.emplace(key, font);
    return font;
}

std::shared_ptr<const Font> Font::FromBytes(const fs::path& name, std::vector<unsigned char> bytes,
                                            std::string& fault) {
    std::unique_ptr<FontData> data = ParseBytes(name, std::move(bytes), fault);
    if (data == nullptr) return nullptr;
    return std::shared_ptr<const Font>(new Font(std::move(data)));
}

std::shared_ptr<const Font> Font::LoadResource(std::string_view resourcePath) {
    if (auto file = Resources::Resolve(resourcePath, ".ttf")) return Load(*file);
    log::Error("font not found: \"" + std::string(resourcePath) + "\"");
    return nullptr;
}

std::shared_ptr<const Font> Font::Default() { return Load(DefaultPath()); }

fs::path Font::DefaultPath() {
    if (!Cache().defaultPath.empty()) return Cache().defaultPath;
    const char* env = std::getenv("JUICEBELT_FONT");
    if (env != nullptr && *env != '\0') return fs::path(env);
    if (auto file = Resources::Resolve("Fonts/DejaVuSans", ".ttf")) return *file;
#ifdef JB_SYSTEM_FONT
    std::error_code ec;
    if (fs::is_regular_file(JB_SYSTEM_FONT, ec)) return fs::path(JB_SYSTEM_FONT);
#endif
    return Resources::Root() / "Fonts/DejaVuSans.ttf";  // missing: the load's error line names it
}

void Font::SetDefaultPath(fs::path file) { Cache().defaultPath = std::move(file); }

void Font::ClearCache() {
    Cache().fonts.clear();
    Cache().reported.clear();
    Cache().keys.clear();
}

// ---------------------------------------------------------------------------
// metrics

const fs::path& Font::Path() const { return data_->path; }
int Font::UnitsPerEm() const { return data_->unitsPerEm; }

namespace {
float ScaleOf(const FontData& f, float size) {
    return size > 0 && std::isfinite(size) ? size / static_cast<float>(f.unitsPerEm) : 0.f;
}
float Px(std::int64_t units, float scale) { return static_cast<float>(units) * scale; }
}  // namespace

FontMetrics Font::Metrics(float size) const {
    const FontData& f = *data_;
    const float s = ScaleOf(f, size);
    FontMetrics m;
    m.ascent = Px(f.ascent, s);
    m.descent = Px(f.descent, s);
    m.lineGap = Px(f.lineGap, s);
    m.lineHeight = Px(f.ascent + f.descent + f.lineGap, s);
    return m;
}

std::uint32_t Font::GlyphIndex(char32_t codepoint) const { return data_->Lookup(codepoint).index; }

float Font::Advance(char32_t codepoint, float size) const {
    return Px(data_->Lookup(codepoint).advance, ScaleOf(*data_, size));
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
    const FontData& f = *data_;
    return Px(f.Kern(left, f.Lookup(left).index, right, f.Lookup(right).index), ScaleOf(f, size));
}

// ---------------------------------------------------------------------------
// measuring and layout

Vec2 Font::MeasureText(std::string_view text, float size) const {
    const FontData& f = *data_;
    const float s = ScaleOf(f, size);
    std::int64_t widest = 0, pen = 0;
    std::size_t lines = 1;
    bool hasPrev = false;
    char32_t prevCp = 0;
    std::uint32_t prevGlyph = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const utf8::Decoded d = utf8::Next(text, pos);
        pos += d.length;
        const char32_t cp = CodepointOf(d);
        if (cp == '\n') {
            widest = std::max(widest, pen);
            pen = 0;
            hasPrev = false;
            ++lines;
            continue;
        }
        if (cp == '\r') continue;
        const FontData::Glyph g = f.Lookup(cp);
        if (hasPrev) pen += f.Kern(prevCp, prevGlyph, cp, g.index);
        pen += g.advance;
        hasPrev = true;
        prevCp = cp;
        prevGlyph = g.index;
    }
    widest = std::max(widest, pen);
    return {Px(widest, s), static_cast<float>(lines) * Metrics(size).lineHeight};
}

TextLayout Font::LayoutText(std::string_view text, float size, const TextLayoutOptions& options) const {
    TextLayout out;
    LayoutText(text, size, options, out);
    return out;
}

void Font::LayoutText(std::string_view text, float size, const TextLayoutOptions& options, TextLayout& out) const {
    const FontData& f = *data_;
    out.Clear();
    out.metrics = Metrics(size);
    const float s = ScaleOf(f, size);
    const bool boxed = options.boxWidth > 0 && std::isfinite(options.boxWidth);
    const bool wrap = boxed && options.wrap;
    // A glyph ending within this much of the box's edge still fits, so a text
    // laid out in a box of its own measured width never wraps.
    const float limit = boxed ? options.boxWidth + 1e-3f : 0.f;

    std::size_t pos = 0;
    bool more = true;
    while (more) {
        TextLine line;
        line.firstGlyph = static_cast<std::uint32_t>(out.glyphs.size());
        line.byteBegin = line.byteEnd = static_cast<std::uint32_t>(pos);
        std::int64_t pen = 0, contentEnd = 0;  // contentEnd: after the last non-space glyph
        bool hasPrev = false, prevSpace = false, prevCjk = false;
        char32_t prevCp = 0;
        std::uint32_t prevGlyph = 0;
        // The last place the line may break: glyph count and byte where the
        // next line would start, and the line's width if it breaks there.
        bool canBreak = false;
        std::size_t breakGlyphs = 0, breakByte = 0;
        std::int64_t breakWidth = 0;
        bool soft = false;
        more = false;
        while (pos < text.size()) {
            const utf8::Decoded d = utf8::Next(text, pos);
            const char32_t cp = CodepointOf(d);
            if (cp == '\n') {
                line.byteEnd = static_cast<std::uint32_t>(pos);
                pos += d.length;
                more = true;  // a line follows, empty when the text ends here
                break;
            }
            if (cp == '\r') {
                pos += d.length;
                line.byteEnd = static_cast<std::uint32_t>(pos);
                continue;
            }
            const bool space = IsSpace(cp), cjk = IsCjk(cp);
            const bool started = out.glyphs.size() > line.firstGlyph;
            if (wrap && started && !space && (prevSpace || cjk || prevCjk)) {
                canBreak = true;
                breakGlyphs = out.glyphs.size();
                breakByte = pos;
                breakWidth = contentEnd;
            }
            const FontData::Glyph g = f.Lookup(cp);
            const std::int64_t x = pen + (hasPrev ? f.Kern(prevCp, prevGlyph, cp, g.index) : 0);
            const std::int64_t end = x + g.advance;
            if (wrap && started && !space && Px(end, s) > limit) {
                if (canBreak) {
                    out.glyphs.resize(breakGlyphs);
                    pos = breakByte;
                    contentEnd = breakWidth;
                }  // else a word wider than the box: break before this character
                line.byteEnd = static_cast<std::uint32_t>(pos);
                soft = true;
                more = true;
                break;
            }
            PlacedGlyph pg;
            pg.codepoint = cp;
            pg.glyph = g.index;
            pg.x = Px(x, s);
            pg.advance = Px(g.advance, s);
            pg.byte = static_cast<std::uint32_t>(pos);
            out.glyphs.push_back(pg);
            pos += d.length;
            line.byteEnd = static_cast<std::uint32_t>(pos);
            pen = end;
            if (!space) contentEnd = end;
            hasPrev = true;
            prevCp = cp;
            prevGlyph = g.index;
            prevSpace = space;
            prevCjk = cjk;
        }
        line.glyphCount = static_cast<std::uint32_t>(out.glyphs.size()) - line.firstGlyph;
        line.width = Px(soft ? contentEnd : pen, s);
        out.width = std::max(out.width, line.width);
        out.lines.push_back(line);
    }

    // Alignment and baselines, now that the widest line is known.
    const float box = boxed ? options.boxWidth : out.width;
    const FontMetrics& m = out.metrics;
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        TextLine& line = out.lines[i];
        switch (options.align) {
            case TextAlign::Left: line.x = 0; break;
            case TextAlign::Center: line.x = (box - line.width) * 0.5f; break;
            case TextAlign::Right: line.x = box - line.width; break;
        }
        line.baseline = m.ascent + static_cast<float>(i) * m.lineHeight;
        for (std::uint32_t k = 0; k < line.glyphCount; ++k) {
            PlacedGlyph& g = out.glyphs[line.firstGlyph + k];
            g.x += line.x;
            g.y = line.baseline;
        }
    }
    out.height = static_cast<float>(out.lines.size()) * m.lineHeight;
}

// ---------------------------------------------------------------------------
// glyph images

bool Font::RasterizeGlyph(std::uint32_t glyph, float size, GlyphBitmap& out) const {
    const FontData& f = *data_;
    out.width = out.height = out.left = out.top = 0;
    out.coverage.clear();
    const float s = ScaleOf(f, size);
    const int g = static_cast<int>(glyph);
    // Only glyphs below the count were checked (sfnt::CheckFont).
    if (s <= 0 || glyph >= f.tables.glyphCount || stbtt_IsGlyphEmpty(&f.info, g)) return false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f.info, g, s, s, &x0, &y0, &x1, &y1);
    // A glyph larger than any screen is refused rather than allocated.
    constexpr int kMaxSide = 4096;
    if (x1 <= x0 || y1 <= y0 || x1 - x0 > kMaxSide || y1 - y0 > kMaxSide) return false;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.left = x0;
    out.top = y0;
    // The outline must lie within the box the glyph declares (real fonts
    // compute the box from the outline): stb_truetype sizes the image from
    // the box, and its rasterizer stops on an assertion for edges far
    // outside it.
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    stbtt_GetGlyphBox(&f.info, g, &bx0, &by0, &bx1, &by1);
    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetGlyphShape(&f.info, g, &vertices);
    constexpr int slack = 2;  // rounding in scaled composite parts
    const auto inside = [&](int x, int y) {
        return x >= bx0 - slack && x <= bx1 + slack && y >= by0 - slack && y <= by1 + slack;
    };
    bool fits = count > 0;
    for (int i = 0; i < count && fits; ++i) {
        const stbtt_vertex& v = vertices[i];
        fits = inside(v.x, v.y) && (v.type != STBTT_vcurve || inside(v.cx, v.cy));
    }
    if (!fits) {
        stbtt_FreeShape(&f.info, vertices);
        out.width = out.height = out.left = out.top = 0;
        return false;
    }
    out.coverage.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    stbtt__bitmap image;
    image.w = out.width;
    image.h = out.height;
    image.stride = out.width;
    image.pixels = out.coverage.data();
    stbtt_Rasterize(&image, 0.35f, vertices, count, s, s, 0, 0, x0, y0, 1, f.info.userdata);
    stbtt_FreeShape(&f.info, vertices);
    return true;
}

}  // namespace host
