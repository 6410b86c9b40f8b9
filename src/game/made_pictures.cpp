// The recipes of the game's made pictures and their finder (made_pictures.h).
// Moved here from the asset tool: the same drawing code, so a made picture
// has the pixels of the tool's before its colours are reduced for a file.
#include "game/made_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "data/json_tree.h"
#include "game/made_sounds.h"
#include "host/core/error.h"
#include "host/io/resources.h"

namespace game {

using namespace art;

namespace {

constexpr std::string_view kTextures = "Textures/";

// The digits of a name, in order ("group_12" -> "12").
std::string Digits(const std::string& name) {
    std::string digits;
    for (char ch : name) {
        if (ch >= '0' && ch <= '9') digits += ch;
    }
    return digits;
}

// A card's number: its name's digits (kept to nine, so it fits), else a hash.
int GroupNumber(const std::string& name) {
    const std::string digits = Digits(name);
    if (digits.empty()) return static_cast<int>(NameHash(name) % 1000);
    return std::atoi(digits.substr(0, 9).c_str());
}

}  // namespace

// A sky: the level's whole background, covering the world from x -2.9 to 2.9
// and y -6.7 to 6.7 (the "Sky" rectangle of the start scene, tall enough for
// a 9:21 phone): a gradient by the name's time of day with the sun or moon
// high on the left, away from the belt's line (y -0.98) so no yellow fruit
// sits on yellow; hills behind the belt and a meadow with a path, bushes and
// flowers below it, where the cups stand.
constexpr float kSkyWidth = 5.8f, kSkyHeight = 13.4f;

Canvas SkyPicture(const std::string& name) {
    struct Look {
        const char* word;
        unsigned top, bottom, disc;
        bool stars;
        float dusk;  // how much the ground darkens
    };
    static const Look looks[] = {
        {"morning", 0x8fd3f4, 0xfdf1c7, 0xfff3a0, false, 0.f},
        {"noon", 0x3a8ee6, 0xbfe6ff, 0xfffbe0, false, 0.f},
        {"afternoon", 0x5aa4e0, 0xf6d7a0, 0xffe27a, false, 0.05f},
        {"sunset", 0x5b3d8a, 0xff9a5a, 0xffd066, false, 0.25f},
        {"night", 0x0b1030, 0x2a3468, 0xe8ecff, true, 0.55f},
    };
    Look look{"", 0, 0, 0xffffff, false, 0.1f};
    bool known = false;
    for (const Look& l : looks) {
        if (name.find(l.word) != std::string::npos) {
            look = l;
            known = true;
        }
    }
    const int W = kSkyPictureWidth,
              H = kSkyPictureHeight;  // 46.5 pixels a unit: the hills keep smooth edges on a 3x phone
    Canvas cv(W, H);
    const float ppu = static_cast<float>(W) / kSkyWidth;
    const float d = static_cast<float>(W) / 180.f;  // pixel sizes below are for a 180 wide picture
    auto X = [&](float wx) { return (wx + kSkyWidth / 2) * ppu; };
    auto Y = [&](float wy) { return (kSkyHeight / 2 - wy) * ppu; };
    Rgba top = Hex(look.top), bottom = Hex(look.bottom);
    if (!known) {
        const float hue = static_cast<float>(NameHash(name) % 1000) / 1000.f;
        top = Hsv(hue, 0.6f, 0.5f);
        bottom = Hsv(hue, 0.2f, 0.95f);
    }
    // Sky down to the horizon behind the hills.
    const float horizon = Y(-0.6f);
    for (int y = 0; y < H; ++y) {
        const Rgba c = Mix(top, bottom, std::clamp(static_cast<float>(y) / horizon, 0.f, 1.f));
        cv.FillRow(y, 0, W, c);
    }
    if (look.stars) {
        unsigned st = NameHash(name);
        for (int i = 0; i < 60; ++i) {
            st = st * 1664525u + 1013904223u;
            const float x = static_cast<float>(st % static_cast<unsigned>(W));
            st = st * 1664525u + 1013904223u;
            const float y = static_cast<float>(st % static_cast<unsigned>(horizon * 0.8f));
            cv.Circle(x, y, 0.8f * d, {1, 1, 1, 0.8f});
        }
    }
    // The sun (or moon), up and to the left: clear of the belt and the gear badge.
    const Rgba disc = Hex(look.disc);
    const float sx = X(-1.6f), sy = Y(2.5f);
    cv.Circle(sx, sy, 26 * d, {disc.r, disc.g, disc.b, 0.18f});
    cv.Circle(sx, sy, 19 * d, {disc.r, disc.g, disc.b, 0.3f});
    cv.Circle(sx, sy, 14 * d, disc);
    // A few soft clouds (none at night).
    if (!look.stars) {
        for (const auto& c : {std::pair<float, float>{0.9f, 3.6f}, {-0.6f, 1.4f}, {1.9f, 0.8f}}) {
            const float cx = X(c.first), cy = Y(c.second);
            for (int k = -1; k <= 1; ++k)
                cv.Circle(cx + static_cast<float>(k) * 9 * d, cy - (k == 0 ? 4.f * d : 0.f), 8 * d, {1, 1, 1, 0.7f});
        }
    }
    const Rgba night = Hex(0x0a1224);
    auto ground = [&](unsigned rgb) { return Mix(Hex(rgb), night, look.dusk); };
    // Far hills behind the belt, then the near ones.
    cv.Circle(X(-2.2f), Y(-1.9f), 2.0f * ppu, ground(0x8cbf74));
    cv.Circle(X(1.6f), Y(-2.3f), 2.3f * ppu, ground(0x7ab066));
    cv.Circle(X(-0.2f), Y(-2.6f), 2.0f * ppu, ground(0x6aa65c));
    // The meadow from just below the belt to the bottom of the tallest screen.
    const float meadowTop = Y(-1.3f);
    for (int y = static_cast<int>(meadowTop); y < H; ++y) {
        const float t = (static_cast<float>(y) - meadowTop) / (static_cast<float>(H) - meadowTop);
        const Rgba c = Mix(ground(0x5e9e4e), ground(0x3f7a3a), t);
        cv.FillRow(y, 0, W, c);
    }
    // A soft grass edge (the wave's height by column, worked out once).
    std::vector<float> wave(static_cast<std::size_t>(W) + 2);
    for (int x = 0; x < W; ++x)
        wave[static_cast<std::size_t>(x)] = meadowTop + 2 * d * Sine((static_cast<float>(x) + 0.5f) / d * 0.09f);
    cv.FillShape(ground(0x74b05e), 0, meadowTop - 6 * d, static_cast<float>(W), meadowTop + 8 * d,
                 [&](float x, float y) { return y - wave[static_cast<std::size_t>(x)]; });
    // A sandy path winding down between the cup row and the left edge.
    // (Its centre and width by row, worked out once.)
    struct PathRow {
        float centre, half;
    };
    std::vector<PathRow> path(static_cast<std::size_t>(H) + 2);
    for (int y = 0; y < H; ++y) {
        const float t = (static_cast<float>(y) + 0.5f - meadowTop) / (static_cast<float>(H) - meadowTop);
        path[static_cast<std::size_t>(y)] = {X(-1.6f) + Sine(t * 3.2f) * 0.35f * ppu, (0.12f + 0.3f * t) * ppu};
    }
    // A row's pixels more than a pixel off the path are left as they are.
    const Rgba sand = ground(0xd8c08a);
    for (int y = std::max(0, static_cast<int>(std::floor(meadowTop)) - 1); y < H; ++y) {
        const PathRow& row = path[static_cast<std::size_t>(y)];
        const int xa = std::max(0, static_cast<int>(std::floor(row.centre - row.half)) - 2);
        const int xb = std::min(W, static_cast<int>(std::ceil(row.centre + row.half)) + 2);
        for (int x = xa; x < xb; ++x) {
            const float dist = std::fabs(static_cast<float>(x) + 0.5f - row.centre) - row.half;
            cv.Blend(x, y, sand, std::clamp(0.5f - dist, 0.f, 1.f));
        }
    }
    // Bushes and flowers, placed by a fixed sequence.
    unsigned r = 12345u;
    auto next = [&r] {
        r = r * 1664525u + 1013904223u;
        return static_cast<float>((r >> 8) % 10000u) / 10000.f;
    };
    for (int i = 0; i < 7; ++i) {
        const float wx = -2.8f + next() * 5.6f, wy = -4.2f - next() * 2.4f;
        const float rad = (0.16f + next() * 0.14f) * ppu;
        ShadedEllipse(cv, X(wx), Y(wy), rad * 1.3f, rad, ground(0x3f8a3c), 1.2f * d);
    }
    static const unsigned petals[] = {0xffffff, 0xffd23a, 0xff7aa0, 0xb48cff};
    for (int i = 0; i < 40; ++i) {
        const float wx = -2.85f + next() * 5.7f, wy = -1.6f - next() * 5.0f;
        const Rgba c = Mix(Hex(petals[i % 4]), night, look.dusk * 0.6f);
        cv.Circle(X(wx), Y(wy), (1.1f + next() * 0.6f) * d, c);
    }
    return cv;
}

// A group card picture: a crate of the group's fruit (the fruit of the
// tables taken in turn, group by group) on a tile of its colour, the group's
// number on a tag.
Canvas GroupCardPicture(const std::string& name, const Canvas* fruit) {
    const std::string digits = Digits(name);
    const int number = GroupNumber(name);
    const float hue = std::fmod(static_cast<float>(number) * 0.137f, 1.f);
    // The tile's shadow, the first layer on a clear canvas: the same for
    // every card, so drawn once.
    static const Canvas shadow = [] {
        Canvas s(kGroupCardSide, kGroupCardSide);
        s.RoundedRect(4, 6, 116, 118, 18, {0, 0, 0, 0.25f});
        return s;
    }();
    Canvas cv = shadow;
    ShadedBox(cv, 4, 4, 116, 114, 18, Hsv(hue, 0.35f, 0.97f), 2.5f);
    if (fruit != nullptr && fruit->W() > 0 && fruit->H() > 0) {
        const Canvas& f = *fruit;
        const float aspect = static_cast<float>(f.H()) / static_cast<float>(f.W());
        const float fw = 46, fh = fw * aspect;
        // Three in the crate: two behind, one in front.
        Stamp(cv, f, 14, 62 - fh, fw, fh);
        Stamp(cv, f, 60, 60 - fh, fw, fh);
        Stamp(cv, f, 37, 70 - fh, fw, fh);
    }
    // The crate's front: two slats.
    ShadedBox(cv, 12, 62, 108, 84, 4, Hex(0xc08a50), 2);
    ShadedBox(cv, 12, 86, 108, 106, 4, Hex(0xb07a42), 2);
    if (!digits.empty()) {
        ShadedBox(cv, 74, 8, 112, 30, 8, Hex(0xfff6e0), 1.5f);
        Number(cv, digits, 93, 19, 2, Hsv(hue, 0.8f, 0.35f));
    }
    return cv;
}

// The main page's top bar, 1080 x 280: its orange with a lighter top edge
// and a shadow line, and the logo in the lower middle, between the gold
// (left) and the settings button (right). Made rather than shipped: the
// recipe costs the download far fewer bytes than the picture's file.
Canvas TitleBarPicture(const Canvas* logo) {
    Canvas cv(kTitleBarWidth, kTitleBarHeight);
    const Rgba orange{0.95f, 0.52f, 0.16f, 1};
    const Rgba top = Mix(orange, {1, 1, 1, 1}, 0.25f), bottom = Mix(orange, {0, 0, 0, 1}, 0.25f);
    for (int y = 0; y < kTitleBarHeight; ++y) {
        const Rgba c = y < 8 ? top : y > kTitleBarHeight - 10 ? bottom : orange;
        for (int x = 0; x < kTitleBarWidth; ++x) cv.Blend(x, y, c, 1);
    }
    if (logo != nullptr && logo->W() > 0 && logo->H() > 0) {
        const float w = 400, h = w * static_cast<float>(logo->H()) / static_cast<float>(logo->W());
        Stamp(cv, *logo, 580 - w / 2, 262 - h, w, h);
    }
    return cv;
}

namespace {

// The directions of a cog's eight teeth (cosine, sine), worked out once:
// the distance below is asked at every pixel of a badge.
constexpr int kCogTeeth = 8;
struct ToothDirection {
    float c, s;
};
const std::array<ToothDirection, kCogTeeth>& ToothDirections() {
    static const std::array<ToothDirection, kCogTeeth> directions = [] {
        std::array<ToothDirection, kCogTeeth> d{};
        constexpr float kTau = 6.28318530718f, kQuarter = kTau / 4;
        for (int i = 0; i < kCogTeeth; ++i) {
            const float a = kTau * static_cast<float>(i) / static_cast<float>(kCogTeeth);
            d[static_cast<std::size_t>(i)] = {Sine(a + kQuarter), Sine(a)};
        }
        return d;
    }();
    return directions;
}

// The distance to a cog: eight teeth of rounded boxes round a disc of
// radius rootR, reaching out to tipR.
float CogDist(float x, float y, float cx, float cy, float rootR, float tipR) {
    const float dx = x - cx, dy = y - cy;
    float d = Length(dx, dy) - rootR;
    const float halfWidth = rootR * 0.3f, halfLength = (tipR - rootR) / 2 + 2;
    const float centre = rootR + (tipR - rootR) / 2 - 1;
    for (const ToothDirection& t : ToothDirections()) {
        // The point in the tooth's own frame: u along the tooth, v across it.
        const float u = dx * t.c + dy * t.s - centre, v = -dx * t.s + dy * t.c;
        d = std::min(
            d, BoxDist(u, v, 0, 0, halfLength, halfWidth * (1 - 0.25f * (u + halfLength) / (2 * halfLength)), 2.5f));
    }
    return d;
}

}  // namespace

// A gear badge: a cog (eight teeth round a disc, shaded, outlined) in the
// gear's colour with a light hub holding the gear's number in dark ink. Its
// shape says "gear" before the number is read, and nothing above the numeral
// can read as the dot of an "i".
Canvas GearBadgePicture(int gear) {
    static const unsigned colours[5] = {0x4caf50, 0x8bc34a, 0xffc107, 0xff7a1a, 0xe53935};
    const Rgba c = Hex(colours[((gear - 1) % 5 + 5) % 5]);
    Canvas cv(kGearBadgeSide, kGearBadgeSide);
    constexpr float kRoot = 34, kTip = 45;
    cv.FillShape({0, 0, 0, 0.25f}, 0, 0, 96, 96, [&](float x, float y) { return CogDist(x, y, 48, 50, kRoot, kTip); });
    cv.Shaded(c, 3, 3, 93, 93, 2.5f, [&](float x, float y) { return CogDist(x, y, 48, 48, kRoot, kTip); });
    const Rgba ink = Mix(c, {0.08f, 0.04f, 0.06f, 1}, 0.78f);
    cv.Circle(48, 48, 26, ink);
    cv.Circle(48, 48, 23.5f, Mix(c, {1, 1, 1, 1}, 0.82f));
    Number(cv, std::to_string(gear), 48, 48, 5, ink);
    return cv;
}

std::size_t GroupCardFruit(const std::string& name, std::size_t count) {
    return count == 0 ? 0 : static_cast<std::size_t>(GroupNumber(name)) % count;
}

namespace {

// A recipe's name: the resource path without "Textures/".
std::string NameOf(std::string_view resourcePath) { return std::string(resourcePath.substr(kTextures.size())); }

void DrawSky(std::string_view resourcePath, std::vector<std::uint8_t>& rgba) {
    rgba = SkyPicture(NameOf(resourcePath)).TakePixels();
}

const std::vector<std::string>& PouringFruit();

// The card's fruit is the piece's own picture as the game has it
// ("Textures/Pieces/<ObjectName>"), so the card matches the belt's fruit.
void DrawGroupCard(std::string_view resourcePath, std::vector<std::uint8_t>& rgba) {
    const std::string name = NameOf(resourcePath);
    const std::vector<std::string>& pouring = PouringFruit();
    std::optional<Canvas> fruit;
    if (!pouring.empty()) {
        const std::string piece = "Textures/Pieces/" + pouring[GroupCardFruit(name, pouring.size())];
        const std::shared_ptr<const host::Texture> t = host::Resources::LoadTexture(piece);
        if (!t) throw host::GameError("its fruit \"" + piece + "\" has no picture");
        fruit.emplace(t->width, t->height, host::DecodePixels(*t));
    }
    rgba = GroupCardPicture(name, fruit ? &*fruit : nullptr).TakePixels();
}

// A gear badge's gear is its name ("Textures/3": gear 3).
void DrawGearBadge(std::string_view resourcePath, std::vector<std::uint8_t>& rgba) {
    rgba = GearBadgePicture(std::atoi(NameOf(resourcePath).c_str())).TakePixels();
}

// The bar's logo is the game's own "Textures/Logo", as the splash shows it.
void DrawTitleBar(std::string_view, std::vector<std::uint8_t>& rgba) {
    const std::shared_ptr<const host::Texture> t = host::Resources::LoadTexture("Textures/Logo");
    if (!t) throw host::GameError("its logo \"Textures/Logo\" has no picture");
    const Canvas logo(t->width, t->height, host::DecodePixels(*t));
    rgba = TitleBarPicture(&logo).TakePixels();
}

// The plain string values of `field` in a table's text asset, in order,
// once each (a scene's sky material loads before the game reads its tables).
// A scan for `"field": "value"`, not a parse: it runs at start, where a
// parse of the table would cost more than the rest of the picture lookup;
// a value with an escape in it is left out (no picture name has one), and
// a table that does not parse is reported by the table loader. Kept while
// the text stays the same.
const std::vector<std::string>& TableColumn(const char* table, const char* field) {
    struct Column {
        std::string text;
        std::vector<std::string> values;
        bool read = false;
    };
    static std::map<std::string, Column, std::less<>> columns;
    Column& c = columns[std::string(table) + "." + field];
    std::optional<std::string> text = host::Resources::LoadText(table);
    if (!text) text.emplace();
    if (c.read && *text == c.text) return c.values;
    c.read = true;
    c.text = std::move(*text);
    c.values.clear();
    // The field's name and closing quote, its opening quote checked after: a
    // search led by the name's first letter, not by a quote (every string has two).
    const std::string key = std::string(field) + "\"";
    const std::string& t = c.text;
    const auto skipSpace = [&t](std::size_t i) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
        return i;
    };
    for (std::size_t at = t.find(key); at != std::string::npos; at = t.find(key, at + key.size())) {
        if (at == 0 || t[at - 1] != '"') continue;
        std::size_t i = skipSpace(at + key.size());
        if (i >= t.size() || t[i] != ':') continue;
        i = skipSpace(i + 1);
        if (i >= t.size() || t[i] != '"') continue;
        const std::size_t end = t.find('"', i + 1);
        if (end == std::string::npos) break;
        const std::string value = t.substr(i + 1, end - i - 1);
        if (value.empty() || value.find('\\') != std::string::npos) continue;
        if (std::find(c.values.begin(), c.values.end(), value) == c.values.end()) c.values.push_back(value);
    }
    return c.values;
}

// ObjectInfo's pieces that pour juice (an ObjectOutPut above 0), in table
// order; kept while the table's text stays the same (every card asks).
const std::vector<std::string>& PouringFruit() {
    static std::optional<std::string> seen;
    static std::vector<std::string> out;
    const std::optional<std::string> text = host::Resources::LoadText("ObjectInfo");
    if (seen && text == *seen) return out;
    seen = text;
    out.clear();
    if (!text) return out;
    const host::Value rows = data::ParseJson(*text, "ObjectInfo");
    if (!rows.IsArray()) return out;
    for (const host::Value& row : rows.Items()) {
        const host::Value* name = row.IsObject() ? row.Find("ObjectName") : nullptr;
        const host::Value* output = row.IsObject() ? row.Find("ObjectOutPut") : nullptr;
        if (name == nullptr || !name->IsString() || output == nullptr || !output->IsNumber()) continue;
        if (output->AsNumber() > 0) out.push_back(name->AsString());
    }
    return out;
}

bool Names(const char* table, const char* field, std::string_view name) {
    const std::vector<std::string>& names = TableColumn(table, field);
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::optional<host::TextureRecipe> FindMadePicture(std::string_view resourcePath) {
    if (resourcePath.substr(0, kTextures.size()) != kTextures) return std::nullopt;
    const std::string_view name = resourcePath.substr(kTextures.size());
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    if (name.size() == 1 && name[0] >= '1' && name[0] < '1' + kGearBadgeCount)
        return host::TextureRecipe{kGearBadgeSide, kGearBadgeSide, DrawGearBadge};
    if (name == kTitleBarName) return host::TextureRecipe{kTitleBarWidth, kTitleBarHeight, DrawTitleBar};
    if (Names("SceneInfo", "BackgroundColor", name))
        return host::TextureRecipe{kSkyPictureWidth, kSkyPictureHeight, DrawSky};
    if (Names("AccountInfo", "ObjectGroupTexture", name))
        return host::TextureRecipe{kGroupCardSide, kGroupCardSide, DrawGroupCard};
    return std::nullopt;
}

std::uint64_t PixelHash(const std::vector<std::uint8_t>& rgba) {
    return Fnv1a64(std::string_view(reinterpret_cast<const char*>(rgba.data()), rgba.size()));
}

const MadePicturePin kMadePicturePins[kMadePictureCount] = {
    {"Textures/sky_morning", 0x3bc07055e9632748ull},
    {"Textures/sky_noon", 0x34957b037eade448ull},
    {"Textures/sky_afternoon", 0x38486462662c4726ull},
    {"Textures/sky_sunset", 0x1bb3749fdc14171bull},
    {"Textures/sky_night", 0x9a0ddd0d7bce044full},
    {"Textures/group_10", 0xb87d1a8fd3874945ull},
    {"Textures/group_11", 0x7d3b903519cc4b8eull},
    {"Textures/group_12", 0xa586637bd6a76f77ull},
    {"Textures/group_13", 0x454531b6e85690daull},
    {"Textures/group_14", 0x7aede972f0f39e35ull},
    {"Textures/group_15", 0x8f0c513767262634ull},
    {"Textures/group_16", 0xcb6d8cd3e38ab582ull},
    {"Textures/group_17", 0x4091114dfcb6060aull},
    {"Textures/group_18", 0x7d5b043a7dd8b8a8ull},
    {"Textures/group_19", 0xd6f81b9be63db5c8ull},
    {"Textures/group_20", 0x870c0b8eeb8fd3c3ull},
    {"Textures/group_21", 0xea1c598560168199ull},
    {"Textures/group_22", 0x625ee7b8d21e64afull},
    {"Textures/group_23", 0x839becc2706bb5e2ull},
    {"Textures/group_24", 0x8ec1f558e75c45a0ull},
    {"Textures/group_25", 0x999822c67197a714ull},
    {"Textures/group_26", 0x6d0a4ede0fb481e8ull},
    {"Textures/group_27", 0x37fa744e56e6e9b5ull},
    {"Textures/group_28", 0xd09598558ca6f6e5ull},
    {"Textures/group_29", 0x12c4a8668f67db5dull},
    {"Textures/group_30", 0x7c08ad915b6c5caeull},
    {"Textures/group_31", 0x9b73f135d2a5e27full},
    {"Textures/group_32", 0x7691c9690b213c31ull},
    {"Textures/group_33", 0x695fc8d69cc54363ull},
    {"Textures/TitleBar", 0x3c563468fac1f539ull},
    {"Textures/1", 0x95ede25732e00b5eull},
    {"Textures/2", 0x31286ef9c8a6da27ull},
    {"Textures/3", 0x80df7cc490c6048aull},
    {"Textures/4", 0xb824e55e1b7c2a4dull},
    {"Textures/5", 0x86e2158a0f7d6190ull},
};

bool MadePictureMatchesItsPin(const MadePicturePin& pin) {
    const std::shared_ptr<const host::Texture> t = host::Resources::LoadTexture(pin.path);
    if (!t || !host::IsMade(*t)) return false;
    try {
        return PixelHash(host::DecodePixels(*t)) == pin.pixelHash;
    } catch (const host::GameError&) {
        return false;
    }
}

void RegisterMadePictures() { host::Resources::SetTextureMakers(FindMadePicture); }

}  // namespace game
