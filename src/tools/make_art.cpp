// jb_make_art: writes the game's placeholder pictures - flat shapes and
// colours drawn here, nothing taken from elsewhere - for every texture the
// game loads: the sky of every level (SceneInfo's BackgroundColor names), the
// group card pictures (AccountInfo's ObjectGroupTexture names), the gear
// badges "Textures/1" to "Textures/5", the digit pictures
// "Textures/Digits/0" to "Textures/Digits/9" and the program's icon
// "Icons/App-<size>" (64, 192, 256 and 512 pixels). The names come from the tables,
// so a new level or group gets its picture by running the tool again.
//
// Usage: jb_make_art [asset root]   (default: the source tree's assets/)
// Output is deterministic: the same tables give the same files.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef JB_DEFAULT_ASSET_ROOT
#define JB_DEFAULT_ASSET_ROOT "assets"
#endif

namespace fs = std::filesystem;

namespace {

struct Rgba {
    float r, g, b, a = 1;
};

Rgba Mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.f, static_cast<float>((rgb >> 8) & 0xff) / 255.f,
            static_cast<float>(rgb & 0xff) / 255.f, 1};
}

// Hue 0..1 at full saturation scaled by s, value v.
Rgba Hsv(float h, float s, float v) {
    h = h - std::floor(h);
    const float i = std::floor(h * 6), f = h * 6 - i;
    const float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (static_cast<int>(i) % 6) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

// An RGBA picture, rows top to bottom, drawn with coverage-based edges.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0) {}
    int W() const { return w_; }
    int H() const { return h_; }

    // Source-over blend of `c` at `coverage` (0..1).
    void Blend(int x, int y, Rgba c, float coverage) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        const float a = std::clamp(c.a * coverage, 0.f, 1.f);
        if (a <= 0) return;
        std::uint8_t* p = &px_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + x) * 4];
        const float da = p[3] / 255.f;
        const float oa = a + da * (1 - a);
        auto ch = [&](int i, float s) {
            const float d = p[i] / 255.f;
            const float o = oa > 0 ? (s * a + d * da * (1 - a)) / oa : 0;
            p[i] = static_cast<std::uint8_t>(std::lround(std::clamp(o, 0.f, 1.f) * 255));
        };
        ch(0, c.r);
        ch(1, c.g);
        ch(2, c.b);
        p[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
    }

    // Fills by a signed distance (negative inside), one pixel of soft edge,
    // over the pixels of the box (x0, y0) - (x1, y1) that lie on the canvas.
    template <class Dist>
    void FillShape(Rgba c, float x0, float y0, float x1, float y1, Dist dist) {
        const int ya = std::max(0, static_cast<int>(std::floor(y0)) - 1);
        const int yb = std::min(h_, static_cast<int>(std::ceil(y1)) + 1);
        const int xa = std::max(0, static_cast<int>(std::floor(x0)) - 1);
        const int xb = std::min(w_, static_cast<int>(std::ceil(x1)) + 1);
        for (int y = ya; y < yb; ++y) {
            for (int x = xa; x < xb; ++x) {
                const float d = dist(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                Blend(x, y, c, std::clamp(0.5f - d, 0.f, 1.f));
            }
        }
    }

    void Circle(float cx, float cy, float r, Rgba c) {
        FillShape(c, cx - r, cy - r, cx + r, cy + r, [&](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
    }
    void Ring(float cx, float cy, float r, float width, Rgba c) {
        const float o = r + width / 2;
        FillShape(c, cx - o, cy - o, cx + o, cy + o,
                  [&](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - width / 2; });
    }
    void RoundedRect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
        FillShape(c, x0, y0, x1, y1, [&](float x, float y) {
            const float qx = std::fabs(x - cx) - hx + radius, qy = std::fabs(y - cy) - hy + radius;
            const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
            return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.f) - radius;
        });
    }
    void VerticalGradient(Rgba top, Rgba bottom) {
        for (int y = 0; y < h_; ++y) {
            const Rgba c = Mix(top, bottom, static_cast<float>(y) / static_cast<float>(std::max(1, h_ - 1)));
            for (int x = 0; x < w_; ++x) Blend(x, y, c, 1);
        }
    }

    bool Save(const fs::path& file) const {
        fs::create_directories(file.parent_path());
        return stbi_write_png(file.string().c_str(), w_, h_, 4, px_.data(), w_ * 4) != 0;
    }

private:
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

// Our own 5 x 7 digit shapes, seven rows of five cells per digit.
const char* const kDigits[10][7] = {
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},
};

// Draws digit `d` with its top-left at (x, y), cells of `cell` pixels.
void Digit(Canvas& cv, int d, float x, float y, float cell, Rgba c) {
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
            if (kDigits[d][row][col] != '#') continue;
            const float cx0 = x + col * cell, cy0 = y + row * cell;
            cv.RoundedRect(cx0 - 0.5f, cy0 - 0.5f, cx0 + cell + 0.5f, cy0 + cell + 0.5f, cell * 0.3f, c);
        }
    }
}

// Draws a number's digits centred at (cx, cy), cells of `cell` pixels.
void Number(Canvas& cv, const std::string& digits, float cx, float cy, float cell, Rgba c) {
    const float gap = cell;
    const float width = static_cast<float>(digits.size()) * 5 * cell + static_cast<float>(digits.size() - 1) * gap;
    float x = cx - width / 2;
    for (char ch : digits) {
        if (ch >= '0' && ch <= '9') Digit(cv, ch - '0', x, cy - 3.5f * cell, cell, c);
        x += 5 * cell + gap;
    }
}

unsigned NameHash(const std::string& s) {
    unsigned h = 2166136261u;
    for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
    return h;
}

// A sky: a vertical gradient with a sun or moon, by the name's time of day.
Canvas Sky(const std::string& name) {
    struct Look {
        const char* word;
        unsigned top, bottom, disc;
        float discY;  // 0 top .. 1 bottom
        bool stars;
    };
    static const Look looks[] = {
        {"morning", 0x8fd3f4, 0xfdf1c7, 0xfff3a0, 0.55f, false},
        {"noon", 0x3a8ee6, 0xbfe6ff, 0xfffbe0, 0.15f, false},
        {"afternoon", 0x5aa4e0, 0xf6d7a0, 0xffe27a, 0.35f, false},
        {"sunset", 0x5b3d8a, 0xff9a5a, 0xffd066, 0.7f, false},
        {"night", 0x0b1030, 0x2a3468, 0xe8ecff, 0.2f, true},
    };
    Look look{"", 0, 0, 0xffffff, 0.3f, false};
    bool known = false;
    for (const Look& l : looks) {
        if (name.find(l.word) != std::string::npos) {
            look = l;
            known = true;
        }
    }
    Canvas cv(180, 320);
    if (known) {
        cv.VerticalGradient(Hex(look.top), Hex(look.bottom));
    } else {
        const float hue = static_cast<float>(NameHash(name) % 1000) / 1000.f;
        cv.VerticalGradient(Hsv(hue, 0.6f, 0.5f), Hsv(hue, 0.2f, 0.95f));
    }
    if (look.stars) {
        unsigned s = NameHash(name);
        for (int i = 0; i < 40; ++i) {
            s = s * 1664525u + 1013904223u;
            const float x = static_cast<float>(s % 180);
            s = s * 1664525u + 1013904223u;
            const float y = static_cast<float>(s % 200);
            cv.Circle(x, y, 0.9f, {1, 1, 1, 0.8f});
        }
    }
    const float dy = look.discY * 320;
    cv.Circle(130, dy, 34, {Hex(look.disc).r, Hex(look.disc).g, Hex(look.disc).b, 0.25f});
    cv.Circle(130, dy, 24, Hex(look.disc));
    // Soft hills along the bottom, where the belt stands.
    const Rgba hill = Mix(Hex(look.bottom), Hex(0x3c6e47), 0.6f);
    cv.Circle(40, 380, 110, hill);
    cv.Circle(170, 400, 120, Mix(hill, Hex(0x2e5838), 0.4f));
    return cv;
}

// A gear badge: a coloured disc with a light ring and the gear's number.
Canvas GearBadge(int gear) {
    static const unsigned colours[5] = {0x4caf50, 0x8bc34a, 0xffc107, 0xff7a1a, 0xe53935};
    const Rgba c = Hex(colours[(gear - 1) % 5]);
    Canvas cv(96, 96);
    cv.Circle(48, 50, 44, {0, 0, 0, 0.25f});
    cv.Circle(48, 48, 44, c);
    cv.Ring(48, 48, 38, 4, {1, 1, 1, 0.85f});
    // Speed marks: one tick per gear above the number.
    for (int i = 0; i < gear; ++i) {
        const float x = 48 + (static_cast<float>(i) - static_cast<float>(gear - 1) / 2) * 9;
        cv.RoundedRect(x - 3, 17, x + 3, 25, 2, {1, 1, 1, 1});
    }
    Number(cv, std::to_string(gear), 48, 56, 5, {1, 1, 1, 1});
    return cv;
}

// A group card picture: a rounded tile in the group's colour, a ring of fruit
// discs and the group's number.
Canvas GroupPicture(const std::string& name) {
    std::string digits;
    for (char ch : name) {
        if (ch >= '0' && ch <= '9') digits += ch;
    }
    const unsigned h = NameHash(name);
    const float hue = digits.empty() ? static_cast<float>(h % 1000) / 1000.f
                                     : std::fmod(static_cast<float>(std::stoi(digits)) * 0.137f, 1.f);
    Canvas cv(120, 120);
    cv.RoundedRect(4, 6, 116, 118, 18, {0, 0, 0, 0.25f});
    cv.RoundedRect(4, 4, 116, 114, 18, Hsv(hue, 0.45f, 0.95f));
    cv.RoundedRect(12, 12, 108, 106, 12, Hsv(hue, 0.25f, 1.f));
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 3.f;
        cv.Circle(60 + 32 * std::cos(a), 59 + 32 * std::sin(a), 10,
                  Hsv(hue + 0.08f * static_cast<float>(i), 0.8f, 0.9f));
    }
    if (!digits.empty()) Number(cv, digits, 60, 59, 3.5f, Hsv(hue, 0.9f, 0.35f));
    return cv;
}

// A digit for the number labels on the belt: white with a dark outline, on a
// clear ground.
Canvas DigitPicture(int d) {
    Canvas cv(48, 72);
    for (int dy = -2; dy <= 2; dy += 2) {
        for (int dx = -2; dx <= 2; dx += 2) Digit(cv, d, 4.f + dx, 8.f + dy, 8, {0.15f, 0.1f, 0.1f, 1});
    }
    Digit(cv, d, 4, 8, 8, {1, 1, 1, 1});
    return cv;
}

bool ReadJson(const fs::path& file, nlohmann::json& out) {
    std::ifstream in(file);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = nlohmann::json::parse(ss.str(), nullptr, false);
    return !out.is_discarded() && out.is_array();
}

// The non-empty string values of `field` in every row of a table, in order, once each.
std::vector<std::string> Column(const nlohmann::json& rows, const char* field) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& row : rows) {
        if (!row.is_object() || !row.contains(field) || !row[field].is_string()) continue;
        const std::string v = row[field].get<std::string>();
        if (!v.empty() && seen.insert(v).second) out.push_back(v);
    }
    return out;
}

// A texture name is used as a resource path under "Textures/": keep it to one
// plain file name.
bool SafeName(const std::string& n) {
    if (n.empty() || n == "." || n == "..") return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// The program's icon (desktop entry, window, the page's manifest): a glass of
// juice with an orange beside it on a rounded tile, drawn at `size` pixels.
Canvas AppIcon(int size) {
    Canvas cv(size, size);
    const float k = static_cast<float>(size) / 256.f;
    cv.RoundedRect(8 * k, 12 * k, 248 * k, 252 * k, 48 * k, {0, 0, 0, 0.25f});
    for (int y = 0; y < size; ++y) {
        const Rgba c = Mix(Hex(0x3fb7e8), Hex(0x2b6fd1), static_cast<float>(y) / static_cast<float>(size));
        const float fy = static_cast<float>(y) + 0.5f;
        cv.FillShape(c, 8 * k, fy - 0.5f, 248 * k, fy + 0.5f, [&](float x, float yy) {
            if (std::fabs(yy - fy) > 0.5f) return 1.f;
            const float cx = 128 * k, cy = 128 * k, h = 120 * k, r = 48 * k;
            const float qx = std::fabs(x - cx) - h + r, qy = std::fabs(yy - cy) - h + r;
            return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
        });
    }
    // The glass: a tapering outline, juice inside with a lighter surface.
    auto glass = [&](float x, float y, float inset) {
        const float top = 70 * k + inset, bottom = 206 * k - inset;
        const float t = std::clamp((y - top) / (bottom - top), 0.f, 1.f);
        const float half = (46 - 10 * t) * k - inset;
        return std::max({std::fabs(x - 112 * k) - half, top - y, y - bottom});
    };
    cv.FillShape({1, 1, 1, 0.9f}, 60 * k, 66 * k, 164 * k, 210 * k, [&](float x, float y) { return glass(x, y, 0); });
    cv.FillShape(Hex(0xff8f1f), 60 * k, 66 * k, 164 * k, 210 * k,
                 [&](float x, float y) { return std::max(glass(x, y, 7 * k), 104 * k - y); });
    cv.FillShape(Hex(0xffc266), 60 * k, 96 * k, 164 * k, 116 * k,
                 [&](float x, float y) { return std::max(glass(x, y, 7 * k), std::fabs(y - 108 * k) - 4 * k); });
    cv.RoundedRect(84 * k, 120 * k, 94 * k, 190 * k, 5 * k, {1, 1, 1, 0.45f});
    // A straw and an orange.
    cv.FillShape(Hex(0xe53935), 120 * k, 30 * k, 160 * k, 110 * k, [&](float x, float y) {
        const float ax = 128 * k, ay = 104 * k, bx = 154 * k, by = 36 * k;
        const float dx = bx - ax, dy = by - ay;
        const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
        return std::hypot(x - ax - t * dx, y - ay - t * dy) - 6 * k;
    });
    cv.Circle(186 * k, 176 * k, 44 * k, Hex(0xc25e00));
    cv.Circle(184 * k, 173 * k, 41 * k, Hex(0xff9a1f));
    cv.Circle(170 * k, 160 * k, 12 * k, {1, 1, 1, 0.35f});
    cv.RoundedRect(180 * k, 124 * k, 188 * k, 140 * k, 3 * k, Hex(0x5d4037));
    cv.Circle(204 * k, 130 * k, 12 * k, Hex(0x43a047));
    return cv;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path(JB_DEFAULT_ASSET_ROOT);
    const fs::path textures = root / "Textures";
    int failures = 0, written = 0;
    auto save = [&](const Canvas& cv, const std::string& resource) {
        const fs::path file = root / (resource + ".png");
        if (cv.Save(file)) {
            ++written;
            std::printf("%s (%d x %d)\n", resource.c_str(), cv.W(), cv.H());
        } else {
            ++failures;
            std::fprintf(stderr, "jb_make_art: cannot write %s\n", file.string().c_str());
        }
    };
    auto names = [&](const char* table, const char* field) {
        nlohmann::json rows;
        std::vector<std::string> out;
        if (!ReadJson(root / (std::string(table) + ".json"), rows)) {
            std::fprintf(stderr, "jb_make_art: cannot read the table %s\n", table);
            ++failures;
            return out;
        }
        for (const std::string& n : Column(rows, field)) {
            if (SafeName(n)) {
                out.push_back(n);
            } else {
                std::fprintf(stderr, "jb_make_art: %s names \"%s\", which is no plain file name\n", table, n.c_str());
                ++failures;
            }
        }
        return out;
    };

    for (const std::string& sky : names("SceneInfo", "BackgroundColor")) save(Sky(sky), "Textures/" + sky);
    for (const std::string& group : names("AccountInfo", "ObjectGroupTexture")) {
        save(GroupPicture(group), "Textures/" + group);
    }
    for (int gear = 1; gear <= 5; ++gear) save(GearBadge(gear), "Textures/" + std::to_string(gear));
    for (int d = 0; d <= 9; ++d) save(DigitPicture(d), "Textures/Digits/" + std::to_string(d));
    for (int size : {64, 192, 256, 512}) save(AppIcon(size), "Icons/App-" + std::to_string(size));

    std::printf("%d pictures under %s\n", written, textures.string().c_str());
    return failures == 0 ? 0 : 1;
}
