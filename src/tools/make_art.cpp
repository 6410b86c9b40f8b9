// jb_make_art: writes the game's pictures - shapes, shading and outlines
// drawn by our own code, nothing taken from elsewhere - for every texture the
// game loads:
// the sky of every level (SceneInfo's BackgroundColor names, with the scenery
// below the belt), the group card pictures (AccountInfo's ObjectGroupTexture
// names: a crate of the group's fruit), the piece pictures
// "Textures/Pieces/<ObjectName>" (ObjectInfo's names), the mallet
// "Textures/Mallet" and "Textures/MalletHandle", the coin "Textures/Coin",
// the title "Textures/Logo", the
// digit pictures "Textures/Digits/0" to "Textures/Digits/9" and the
// program's icon "Icons/App-<size>" (64, 192, 256 and 512 pixels). The
// names come from the tables, so a new level or group gets its picture by
// running the tool again.
//
// One look for everything: a dark outline in the shape's own hue, a fill lit
// from the top left (lighter there, darker at the bottom right) and a soft
// highlight. Pictures are small (the page downloads them): sized for the
// screen they are shown on, no bigger.
//
// The skies, the group cards, the gear badges ("Textures/1" to
// "Textures/5") and the main page's top bar with the title
// ("Textures/TitleBar") are drawn by the game itself at run time
// (src/game/made_pictures.h, whose recipes this tool calls) and are not
// shipped; the tool writes them only when asked, to a folder of their own
// (--made), for the README's pictures and for comparison.
//
// Usage: jb_make_art [--made FOLDER] [asset root]   (default root: the source tree's assets/)
// Output is deterministic: the same tables give the same files, byte for byte.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/made_pictures.h"
#include "host/core/error.h"
#include "host/draw/texture.h"

#ifndef JB_DEFAULT_ASSET_ROOT
#define JB_DEFAULT_ASSET_ROOT "assets"
#endif

namespace fs = std::filesystem;

namespace {

using namespace game::art;

// --- Palette PNG -----------------------------------------------------------

using Colour = std::array<std::uint8_t, 4>;

// How many colours a picture keeps. Sprites and cards: 128, which looks the
// same as 256 side by side (their areas are flat fills with shading) at
// about three quarters of the bytes; the skies and the app icons keep 256,
// since their long gradients show bands first.
constexpr std::size_t kSpriteColours = 128;
constexpr std::size_t kGradientColours = 256;

// Up to `most` (at most 256) colours standing for `pixels` (RGBA): every
// distinct colour when there are that few, else the means of boxes cut at the
// median of their widest channel (weighted by pixel count), the box with most
// pixels cut first.
std::vector<Colour> ChoosePalette(const std::vector<std::uint8_t>& pixels, std::size_t most) {
    std::map<Colour, std::uint32_t> counts;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        Colour c{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
        if (c[3] == 0) c = {0, 0, 0, 0};  // one clear colour
        ++counts[c];
    }
    std::vector<std::pair<Colour, std::uint32_t>> all(counts.begin(), counts.end());
    std::vector<Colour> palette;
    if (all.size() <= most) {
        for (const auto& e : all) palette.push_back(e.first);
        return palette;
    }
    struct Box {
        std::size_t begin, end;
        std::uint64_t weight;
    };
    auto weigh = [&](std::size_t b, std::size_t e) {
        std::uint64_t w = 0;
        for (std::size_t i = b; i < e; ++i) w += all[i].second;
        return w;
    };
    std::vector<Box> boxes{{0, all.size(), weigh(0, all.size())}};
    while (boxes.size() < most) {
        // The heaviest box that can still be cut.
        std::size_t pick = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2) continue;
            if (pick == boxes.size() || boxes[i].weight > boxes[pick].weight) pick = i;
        }
        if (pick == boxes.size()) break;
        Box b = boxes[pick];
        int channel = 0, widest = -1;
        for (int ch = 0; ch < 4; ++ch) {
            int lo = 255, hi = 0;
            for (std::size_t i = b.begin; i < b.end; ++i) {
                lo = std::min<int>(lo, all[i].first[ch]);
                hi = std::max<int>(hi, all[i].first[ch]);
            }
            if (hi - lo > widest) {
                widest = hi - lo;
                channel = ch;
            }
        }
        std::sort(all.begin() + static_cast<std::ptrdiff_t>(b.begin), all.begin() + static_cast<std::ptrdiff_t>(b.end),
                  [channel](const auto& x, const auto& y) {
                      return x.first[channel] != y.first[channel] ? x.first[channel] < y.first[channel]
                                                                  : x.first < y.first;
                  });
        std::uint64_t half = 0;
        std::size_t cut = b.begin + 1;
        for (std::size_t i = b.begin; i < b.end - 1; ++i) {
            half += all[i].second;
            cut = i + 1;
            if (half * 2 >= b.weight) break;
        }
        boxes[pick] = {b.begin, cut, weigh(b.begin, cut)};
        boxes.push_back({cut, b.end, weigh(cut, b.end)});
    }
    for (const Box& b : boxes) {
        double sum[4] = {0, 0, 0, 0};
        for (std::size_t i = b.begin; i < b.end; ++i) {
            for (int ch = 0; ch < 4; ++ch) sum[ch] += static_cast<double>(all[i].first[ch]) * all[i].second;
        }
        Colour c{};
        for (int ch = 0; ch < 4; ++ch) {
            c[ch] = static_cast<std::uint8_t>(
                std::lround(sum[ch] / static_cast<double>(std::max<std::uint64_t>(1, b.weight))));
        }
        palette.push_back(c);
    }
    return palette;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

// The PNG bytes of an 8-bit palette picture (PLTE, tRNS for the alpha) of at
// most `colours` colours.
std::vector<std::uint8_t> PalettePng(const std::vector<std::uint8_t>& px, int w, int h, std::size_t colours) {
    const std::vector<Colour> palette = ChoosePalette(px, colours);
    std::map<Colour, std::uint8_t> exact;
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(w + 1) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter: palette indices do not predict
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 4];
            Colour c{p[0], p[1], p[2], p[3]};
            if (c[3] == 0) c = {0, 0, 0, 0};
            auto it = exact.find(c);
            if (it == exact.end()) {
                int best = 0;
                long bestD = -1;
                for (std::size_t i = 0; i < palette.size(); ++i) {
                    long d = 0;
                    for (int ch = 0; ch < 4; ++ch) {
                        const long e = static_cast<long>(c[ch]) - palette[i][ch];
                        d += e * e * (ch == 3 ? 2 : 1);
                    }
                    if (bestD < 0 || d < bestD) {
                        bestD = d;
                        best = static_cast<int>(i);
                    }
                }
                it = exact.emplace(c, static_cast<std::uint8_t>(best)).first;
            }
            raw.push_back(it->second);
        }
    }
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    PutU32(ihdr, static_cast<std::uint32_t>(w));
    PutU32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter choice, no interlace
    Chunk(out, "IHDR", ihdr);
    std::vector<std::uint8_t> plte, trns;
    bool anyAlpha = false;
    for (const Colour& c : palette) {
        plte.insert(plte.end(), {c[0], c[1], c[2]});
        trns.push_back(c[3]);
        anyAlpha = anyAlpha || c[3] != 255;
    }
    Chunk(out, "PLTE", plte);
    if (anyAlpha) Chunk(out, "tRNS", trns);
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(size);
    compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    z.resize(size);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

// Writes the picture as a palette PNG (at most `colours` colours with their
// alpha, chosen by median cut when there are more), a fraction of the size of
// an RGBA one for pictures like ours.
bool Save(const Canvas& cv, const fs::path& file, std::size_t colours) {
    fs::create_directories(file.parent_path());
    const std::vector<std::uint8_t> png = PalettePng(cv.Pixels(), cv.W(), cv.H(), colours);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

// The coach's hand: a pointing finger over a fist, white with a dark edge,
// the fingertip at the top centre (where the press lands), a ring round it.
Canvas HandPicture() {
    Canvas cv(200, 200);
    const Rgba edge{0.15f, 0.12f, 0.1f, 0.9f}, skin{1, 0.97f, 0.92f, 1};
    cv.Ring(100, 28, 24, 5, {1, 1, 1, 0.7f});
    auto hand = [&](Rgba c, float grow) {
        cv.RoundedRect(84 - grow, 20 - grow, 116 + grow, 120 + grow, 16 + grow, c);  // the finger
        cv.RoundedRect(60 - grow, 92 - grow, 156 + grow, 186 + grow, 30 + grow, c);  // the fist
        cv.RoundedRect(40 - grow, 110 - grow, 76 + grow, 160 + grow, 16 + grow, c);  // the thumb
    };
    hand(edge, 5);
    hand(skin, 0);
    for (int i = 0; i < 3; ++i) {  // the folded fingers' creases
        const float x = 118 + 13.0f * static_cast<float>(i);
        cv.RoundedRect(x, 112, x + 3, 150, 1.5f, {0.6f, 0.5f, 0.45f, 0.8f});
    }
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

constexpr float kPieceDensity = 180;  // picture pixels per world unit of a piece

// A piece's picture, `w` x `h` world units (the template's model size), by
// its object name; an unknown name gets a shaded ball of its flow colour.
Canvas PiecePicture(const std::string& name, float wu, float hu, Rgba flow) {
    const int W = static_cast<int>(std::lround(wu * kPieceDensity)),
              H = static_cast<int>(std::lround(hu * kPieceDensity));
    Canvas cv(W, H);
    const float w = static_cast<float>(W), h = static_cast<float>(H), o = std::max(2.f, w * 0.04f);
    const Rgba leaf = Hex(0x4caf3c), stem = Hex(0x6b4423);
    if (name == "apple") {
        const Rgba red = Hex(0xd8262e);
        cv.Shaded(red, 0, h * 0.14f, w, h, o, [=](float x, float y) {
            // Two lobes and a dip at the top: an apple, not an orange.
            const float a = EllipseDist(x, y, w * 0.32f, h * 0.55f, w * 0.32f, h * 0.41f);
            const float b = EllipseDist(x, y, w * 0.68f, h * 0.55f, w * 0.32f, h * 0.41f);
            const float c = EllipseDist(x, y, w * 0.5f, h * 0.66f, w * 0.42f, h * 0.33f);
            return std::min({a, b, c});
        });
        Stem(cv, w * 0.5f, h * 0.28f, w * 0.56f, h * 0.04f, w * 0.07f, stem);
        Leaf(cv, w * 0.7f, h * 0.13f, w * 0.15f, w * 0.06f, -0.4f, leaf, o * 0.6f);
        Highlight(cv, w * 0.3f, h * 0.45f, w * 0.08f, h * 0.12f);
    } else if (name == "orange") {
        const Rgba orange = Hex(0xff8c14);
        ShadedEllipse(cv, w / 2, h * 0.52f, w / 2 - 1, h * 0.48f - 1, orange, o);
        // The peel's pores.
        unsigned s = 7;
        for (int i = 0; i < 26; ++i) {
            s = s * 1664525u + 1013904223u;
            const float a = static_cast<float>(s % 628) / 100.f;
            s = s * 1664525u + 1013904223u;
            const float r = static_cast<float>(s % 100) / 100.f * 0.36f;
            cv.Circle(w / 2 + std::cos(a) * r * w, h * 0.52f + std::sin(a) * r * h, w * 0.012f,
                      {0.75f, 0.35f, 0, 0.5f});
        }
        Leaf(cv, w * 0.6f, h * 0.08f, w * 0.14f, w * 0.055f, -0.3f, leaf, o * 0.6f);
        cv.Circle(w * 0.5f, h * 0.08f, w * 0.035f, Hex(0x5d7a2a));
        Highlight(cv, w * 0.32f, h * 0.34f, w * 0.09f, h * 0.1f, 0.45f);
    } else if (name == "strawberry") {
        const Rgba red = Hex(0xe2203f);
        cv.Shaded(red, 0, h * 0.12f, w, h, o, [=](float x, float y) {
            // A rounded top narrowing to a point at the bottom.
            const float t = std::clamp((y - h * 0.2f) / (h * 0.8f), 0.f, 1.f);
            const float half = w * 0.5f * (1 - t * t * 0.9f) * (t < 0.2f ? 0.85f + t * 0.75f : 1.f);
            const float side = std::fabs(x - w / 2) - half;
            const float top = h * 0.2f - y, bottom = y - (h - 1);
            return std::max({side, top, bottom});
        });
        for (int row = 0; row < 4; ++row) {
            for (int col = -2; col <= 2; ++col) {
                const float y = h * (0.36f + 0.15f * static_cast<float>(row));
                const float x = w / 2 + static_cast<float>(col) * w * (0.15f - 0.025f * static_cast<float>(row)) +
                                (row % 2 ? w * 0.06f : 0);
                if (std::fabs(x - w / 2) > w * (0.36f - 0.07f * static_cast<float>(row))) continue;
                cv.FillShape(Hex(0xffe27a), x - 3, y - 4, x + 3, y + 4,
                             [=](float px, float py) { return EllipseDist(px, py, x, y, w * 0.018f, h * 0.03f); });
            }
        }
        for (int i = 0; i < 5; ++i) {
            const float a = 3.14159f * (0.1f + 0.2f * static_cast<float>(i));
            Leaf(cv, w / 2 - std::cos(a) * w * 0.16f, h * 0.2f + std::sin(a) * h * 0.03f, w * 0.16f, w * 0.05f,
                 -a + 1.57f, leaf, o * 0.5f);
        }
        Stem(cv, w * 0.5f, h * 0.16f, w * 0.52f, h * 0.02f, w * 0.06f, Hex(0x3f7f2a));
        Highlight(cv, w * 0.33f, h * 0.42f, w * 0.06f, h * 0.1f, 0.45f);
    } else if (name == "lemon") {
        const Rgba yellow = Hex(0xf6dc2a);
        cv.Shaded(yellow, 0, 0, w, h, o, [=](float x, float y) {
            // An ellipse with a nub at each end.
            const float body = EllipseDist(x, y, w / 2, h / 2, w * 0.42f, h * 0.47f);
            const float l = EllipseDist(x, y, w * 0.1f, h / 2, w * 0.09f, h * 0.16f);
            const float r = EllipseDist(x, y, w * 0.9f, h / 2, w * 0.09f, h * 0.16f);
            return std::min({body, l, r});
        });
        Highlight(cv, w * 0.36f, h * 0.3f, w * 0.14f, h * 0.09f, 0.5f);
    } else if (name == "grape") {
        const Rgba purple = Hex(0x7c2896);
        const float r = w * 0.14f;
        const float pts[][2] = {{0.26f, 0.32f}, {0.5f, 0.3f},   {0.74f, 0.32f}, {0.38f, 0.52f}, {0.62f, 0.52f},
                                {0.26f, 0.56f}, {0.74f, 0.56f}, {0.5f, 0.72f},  {0.38f, 0.86f}, {0.62f, 0.84f}};
        Stem(cv, w * 0.5f, h * 0.22f, w * 0.56f, h * 0.03f, w * 0.06f, stem);
        Leaf(cv, w * 0.7f, h * 0.12f, w * 0.18f, w * 0.07f, -0.5f, leaf, o * 0.6f);
        for (const auto& p : pts) {
            ShadedEllipse(cv, p[0] * w, p[1] * h, r, r, purple, o * 0.8f);
            Highlight(cv, p[0] * w - r * 0.35f, p[1] * h - r * 0.35f, r * 0.28f, r * 0.22f, 0.5f);
        }
    } else if (name == "kiwi") {
        // Cut in half: brown skin, green flesh, a cream heart and black seeds.
        ShadedEllipse(cv, w / 2, h / 2, w / 2 - 1, h / 2 - 1, Hex(0x8a6a3c), o);
        ShadedEllipse(cv, w / 2, h / 2, w * 0.42f, h * 0.4f, Hex(0x84c434), o * 0.4f);
        cv.FillShape(Hex(0xf4f1c8), w * 0.3f, h * 0.3f, w * 0.7f, h * 0.7f,
                     [=](float x, float y) { return EllipseDist(x, y, w / 2, h / 2, w * 0.13f, h * 0.11f); });
        for (int i = 0; i < 14; ++i) {
            const float a = static_cast<float>(i) * 6.2832f / 14.f;
            const float x = w / 2 + std::cos(a) * w * 0.2f, y = h / 2 + std::sin(a) * h * 0.19f;
            cv.FillShape(Hex(0x1c1a14), x - 4, y - 4, x + 4, y + 4,
                         [=](float px, float py) { return EllipseDist(px, py, x, y, w * 0.018f, h * 0.028f); });
        }
        Highlight(cv, w * 0.3f, h * 0.26f, w * 0.1f, h * 0.05f, 0.35f);
    } else if (name == "pineapple") {
        const Rgba body = Hex(0xe8b42a);
        for (int i = -2; i <= 2; ++i) {
            Leaf(cv, w / 2 + static_cast<float>(i) * w * 0.08f, h * 0.18f,
                 w * 0.22f - std::fabs(static_cast<float>(i)) * w * 0.03f, w * 0.05f,
                 -1.57f + static_cast<float>(i) * 0.35f, Hex(0x3e9a3a), o * 0.5f);
        }
        ShadedEllipse(cv, w / 2, h * 0.64f, w * 0.36f, h * 0.35f, body, o);
        // The criss-cross of its scales.
        for (int k = -5; k <= 5; ++k) {
            const float off = static_cast<float>(k) * w * 0.12f;
            for (int dir = -1; dir <= 1; dir += 2) {
                cv.FillShape({0.55f, 0.35f, 0.05f, 0.55f}, 0, h * 0.3f, w, h, [=](float x, float y) {
                    const float u = (x - w / 2 - off) + static_cast<float>(dir) * (y - h * 0.64f) * 0.8f;
                    const float inside = EllipseDist(x, y, w / 2, h * 0.64f, w * 0.33f, h * 0.32f);
                    return std::max(std::fabs(u) - w * 0.012f, inside);
                });
            }
        }
        Highlight(cv, w * 0.36f, h * 0.5f, w * 0.06f, h * 0.1f, 0.4f);
    } else if (name == "watermelon") {
        const Rgba green = Hex(0x2e8b3a);
        ShadedEllipse(cv, w / 2, h / 2, w / 2 - 1, h / 2 - 1, green, o);
        // Dark stripes along the melon.
        for (int i = -3; i <= 3; ++i) {
            const float x0 = w / 2 + static_cast<float>(i) * w * 0.13f;
            cv.FillShape(Hex(0x17572a), 0, 0, w, h, [=](float x, float y) {
                const float t = (y - h / 2) / (h / 2);
                const float u = x - x0 - std::sin(t * 3.f) * w * 0.015f - static_cast<float>(i) * w * 0.05f * t * t;
                return std::max(std::fabs(u) - w * 0.028f,
                                EllipseDist(x, y, w / 2, h / 2, w / 2 - o - 1, h / 2 - o - 1));
            });
        }
        Highlight(cv, w * 0.3f, h * 0.28f, w * 0.12f, h * 0.08f, 0.4f);
    } else if (name == "muban") {
        // A plank with its grain and two nails.
        ShadedBox(cv, 0, 0, w, h, h * 0.25f, Hex(0xa87a4a), o * 0.6f);
        for (int i = 1; i <= 2; ++i) {
            const float y = h * static_cast<float>(i) / 3.f;
            cv.RoundedRect(w * 0.1f, y - 1, w * 0.9f, y + 1, 1, {0.4f, 0.25f, 0.1f, 0.6f});
        }
        for (float x : {w * 0.1f, w * 0.9f}) cv.Circle(x, h / 2, h * 0.12f, Hex(0x5a5a62));
    } else if (name == "rock") {
        const Rgba grey = Hex(0x8a8a90);
        cv.Shaded(grey, 0, 0, w, h, o, [=](float x, float y) {
            // A lumpy boulder: three overlapping ellipses with a flat bottom.
            const float a = EllipseDist(x, y, w * 0.38f, h * 0.58f, w * 0.36f, h * 0.4f);
            const float b = EllipseDist(x, y, w * 0.64f, h * 0.5f, w * 0.34f, h * 0.48f);
            const float c = EllipseDist(x, y, w * 0.5f, h * 0.72f, w * 0.48f, h * 0.28f);
            return std::max(std::min({a, b, c}), y - (h - 1));
        });
        // A few darker flecks in the stone.
        for (const auto& f : {std::pair<float, float>{0.3f, 0.62f}, {0.58f, 0.72f}, {0.7f, 0.45f}, {0.45f, 0.5f}}) {
            cv.Circle(w * f.first, h * f.second, w * 0.025f, {0.35f, 0.35f, 0.38f, 0.6f});
        }
        Highlight(cv, w * 0.42f, h * 0.3f, w * 0.12f, h * 0.08f, 0.35f);
    } else if (name == "bomb") {
        ShadedEllipse(cv, w / 2, h * 0.58f, w * 0.42f, h * 0.4f, Hex(0x34343e), o);
        ShadedBox(cv, w * 0.4f, h * 0.1f, w * 0.6f, h * 0.24f, 2, Hex(0x707078), o * 0.5f);
        Stem(cv, w * 0.5f, h * 0.12f, w * 0.68f, h * 0.04f, w * 0.04f, Hex(0xb08850));
        // The spark: a red and yellow star at the fuse's end.
        for (int i = 0; i < 4; ++i) {
            Leaf(cv, w * 0.72f, h * 0.05f, w * 0.1f, w * 0.025f, static_cast<float>(i) * 0.785f, Hex(0xffb020), 1);
        }
        cv.Circle(w * 0.72f, h * 0.05f, w * 0.04f, Hex(0xff3020));
        Highlight(cv, w * 0.36f, h * 0.42f, w * 0.1f, h * 0.08f, 0.45f);
    } else {
        ShadedEllipse(cv, w / 2, h / 2, w / 2 - 1, h / 2 - 1, flow, o);
        Highlight(cv, w * 0.32f, h * 0.3f, w * 0.1f, h * 0.08f);
    }
    return cv;
}

// The mallet's head: a wooden barrel with two iron bands and lighter faces
// at the ends, drawn across its width (it swings down, striking with its
// lower side). Its handle is a picture of its own, a rod of turned wood.
Canvas MalletHead() {
    Canvas cv(140, 88);
    const float w = 140, h = 88;
    ShadedBox(cv, 8, 4, w - 8, h - 4, 14, Hex(0xa0642e), 3);
    for (float x : {4.f, w - 22.f}) ShadedBox(cv, x, 0, x + 18, h, 6, Hex(0xc98a4a), 3);
    for (float x : {34.f, w - 44.f}) ShadedBox(cv, x, 5, x + 10, h - 5, 3, Hex(0x6c6c78), 2);
    Highlight(cv, w * 0.45f, 18, 32, 6, 0.35f);
    return cv;
}
Canvas MalletHandle() {
    Canvas cv(24, 196);
    ShadedBox(cv, 3, 0, 21, 196, 8, Hex(0x8a5a2c), 2.5f);
    ShadedBox(cv, 1, 170, 23, 196, 6, Hex(0x5a3a1c), 2.5f);  // the grip at the top end
    return cv;
}

// The coin of the gold icon: a gold disc with a rim and a raised star.
Canvas CoinPicture() {
    Canvas cv(96, 96);
    cv.Circle(48, 51, 44, {0, 0, 0, 0.2f});
    ShadedEllipse(cv, 48, 48, 44, 44, Hex(0xf2b61f), 3);
    cv.Ring(48, 48, 34, 3, {0.7f, 0.45f, 0.05f, 0.6f});
    cv.Shaded(Hex(0xffd54a), 22, 22, 74, 74, 2, [](float x, float y) {
        // A five-pointed star by its polar outline: the radius runs from the
        // inner to the outer one and back between neighbouring points.
        const float dx = x - 48, dy = y - 49, a = std::atan2(dx, -dy) + 6.2832f;
        const float k = std::fmod(a * 5.f / 6.2832f, 1.f);
        const float tri = std::fabs(k - 0.5f) * 2.f;  // 1 at a point, 0 between two
        return (std::hypot(dx, dy) - (12.f + 14.f * tri * tri)) * 0.7f;
    });
    Highlight(cv, 32, 26, 12, 7, 0.5f);
    return cv;
}

// Our own 5 x 7 letter shapes for the title, as kDigits.
const char* LetterRows(char c, int row) {
    static const char* const J[7] = {"..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.."};
    static const char* const U[7] = {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
    static const char* const I[7] = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"};
    static const char* const C[7] = {".####", "#....", "#....", "#....", "#....", "#....", ".####"};
    static const char* const E[7] = {"#####", "#....", "#....", "####.", "#....", "#....", "#####"};
    static const char* const B[7] = {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."};
    static const char* const L[7] = {"#....", "#....", "#....", "#....", "#....", "#....", "#####"};
    static const char* const T[7] = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."};
    switch (c) {
        case 'J': return J[row];
        case 'U': return U[row];
        case 'I': return I[row];
        case 'C': return C[row];
        case 'E': return E[row];
        case 'B': return B[row];
        case 'L': return L[row];
        default: return T[row];
    }
}

// The title: "JUICEBELT" in chunky shaded letters, the colours of the fruit,
// above a strip of belt. Shown in the main page's top bar.
Canvas LogoPicture() {
    const std::string word = "JUICEBELT";
    const float cell = 7, gap = 5;
    const float letterW = 5 * cell;
    const int W = static_cast<int>(static_cast<float>(word.size()) * (letterW + gap) + 20);
    Canvas cv(W, 96);
    static const unsigned colours[] = {0xffd23a, 0xff8c14, 0xe2203f, 0x84c434, 0xf6dc2a,
                                       0x9c4ad0, 0xff8c14, 0xe2203f, 0x4cbf4c};
    // The belt under the letters.
    ShadedBox(cv, 6, 74, static_cast<float>(W) - 6, 90, 8, Hex(0x3f4050), 2);
    for (float x = 18; x < static_cast<float>(W) - 12; x += 22) cv.RoundedRect(x, 79, x + 5, 85, 2, Hex(0x8c8c98));
    float x = 10;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const Rgba c = Hex(colours[i % 9]);
        // The letter's cells as one shape: outline around the whole glyph.
        const char ch = word[i];
        const float ox = x, oy = 14 + ((i % 2) ? 3.f : 0.f);
        cv.Shaded(c, ox - 2, oy - 2, ox + letterW + 2, oy + 7 * cell + 2, 2.5f, [=](float px, float py) {
            float best = 1e9f;
            for (int row = 0; row < 7; ++row) {
                const char* r = LetterRows(ch, row);
                for (int col = 0; col < 5; ++col) {
                    if (r[col] != '#') continue;
                    const float cx = ox + (static_cast<float>(col) + 0.5f) * cell,
                                cy = oy + (static_cast<float>(row) + 0.5f) * cell;
                    best = std::min(best, BoxDist(px, py, cx, cy, cell * 0.56f, cell * 0.56f, cell * 0.12f));
                }
            }
            return best;
        });
        x += letterW + gap;
    }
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
    fs::path root = JB_DEFAULT_ASSET_ROOT, made;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--made" && i + 1 < argc) {
            made = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: jb_make_art [--made FOLDER] [asset root]\n");
            return 2;
        } else {
            root = a;
        }
    }
    const fs::path textures = root / "Textures";
    int failures = 0, written = 0;
    // The pictures the game makes itself go to the --made folder, or nowhere:
    // a file in the assets would stand in for the made one and be downloaded.
    auto saveMade = [&](const Canvas& cv, const std::string& resource, std::size_t colours) {
        if (made.empty()) return;
        if (Save(cv, made / (resource + ".png"), colours)) {
            ++written;
            std::printf("%s (%d x %d, made by the game)\n", resource.c_str(), cv.W(), cv.H());
        } else {
            ++failures;
            std::fprintf(stderr, "jb_make_art: cannot write %s under %s\n", resource.c_str(), made.string().c_str());
        }
    };
    auto save = [&](const Canvas& cv, const std::string& resource, std::size_t colours = kSpriteColours) {
        const fs::path file = root / (resource + ".png");
        if (Save(cv, file, colours)) {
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

    for (const std::string& sky : names("SceneInfo", "BackgroundColor"))
        saveMade(game::SkyPicture(sky), "Textures/" + sky, kGradientColours);
    // Pieces: the picture is as large as the template's model ("Model"'s
    // renderer "size", in world units), so the template decides the shape.
    // The files of the pieces that pour, for the group cards: a card shows the
    // piece as its file has it, as the game's own card does.
    std::vector<fs::path> fruit;
    {
        nlohmann::json rows;
        if (!ReadJson(root / "ObjectInfo.json", rows)) {
            std::fprintf(stderr, "jb_make_art: cannot read the table ObjectInfo\n");
            ++failures;
        }
        for (const auto& row : rows) {
            if (!row.is_object() || !row.contains("ObjectName") || !row["ObjectName"].is_string()) continue;
            const std::string name = row["ObjectName"].get<std::string>();
            if (!SafeName(name)) {
                std::fprintf(stderr, "jb_make_art: ObjectInfo names \"%s\", which is no plain file name\n",
                             name.c_str());
                ++failures;
                continue;
            }
            float w = 0.5f, h = 0.5f;
            nlohmann::json tpl;
            std::ifstream in(root / "Prefabs/Objects" / (name + ".tpl.json"));
            if (in) tpl = nlohmann::json::parse(in, nullptr, false);
            if (tpl.is_object() && tpl.contains("children") && tpl["children"].is_array()) {
                for (const auto& child : tpl["children"]) {
                    if (!child.is_object() || child.value("name", "") != "Model" || !child.contains("components"))
                        continue;
                    for (const auto& c : child["components"]) {
                        const auto& size =
                            c.contains("settings") ? c["settings"].value("size", nlohmann::json()) : nlohmann::json();
                        if (size.is_array() && size.size() == 2 && size[0].is_number() && size[1].is_number()) {
                            w = std::clamp(size[0].get<float>(), 0.05f, 2.f);
                            h = std::clamp(size[1].get<float>(), 0.05f, 2.f);
                        }
                    }
                }
            }
            Rgba flow{0.6f, 0.6f, 0.6f, 1};
            if (row.contains("ObjectFlowColor") && row["ObjectFlowColor"].is_string()) {
                int r = 0, g = 0, b = 0;
                if (std::sscanf(row["ObjectFlowColor"].get<std::string>().c_str(), "%d,%d,%d", &r, &g, &b) == 3) {
                    flow = {static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f, static_cast<float>(b) / 255.f,
                            1};
                }
            }
            const std::string resource = "Textures/Pieces/" + name;
            save(PiecePicture(name, w, h, flow), resource);
            if (row.value("ObjectOutPut", 0) > 0) fruit.push_back(root / (resource + ".png"));
        }
    }
    for (const std::string& group : names("AccountInfo", "ObjectGroupTexture")) {
        std::optional<Canvas> f;
        if (!fruit.empty()) {
            const fs::path file = fruit[game::GroupCardFruit(group, fruit.size())];
            try {
                host::Texture t{group, file, 0, 0, nullptr};
                std::string bytes;
                {
                    std::ifstream in(file, std::ios::binary);
                    bytes.assign(std::istreambuf_iterator<char>(in), {});
                }
                std::string why;
                if (!host::ReadPngInfo(bytes, t.width, t.height, why)) throw host::GameError(why);
                f.emplace(t.width, t.height, host::DecodePixels(t));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "jb_make_art: cannot read %s: %s\n", file.string().c_str(), e.what());
                ++failures;
                continue;
            }
        }
        saveMade(game::GroupCardPicture(group, f ? &*f : nullptr), "Textures/" + group, kSpriteColours);
    }
    save(MalletHead(), "Textures/Mallet");
    save(MalletHandle(), "Textures/MalletHandle");
    save(CoinPicture(), "Textures/Coin");
    const Canvas logo = LogoPicture();
    save(logo, "Textures/Logo");
    saveMade(game::TitleBarPicture(&logo), "Textures/TitleBar", kSpriteColours);
    for (int gear = 1; gear <= game::kGearBadgeCount; ++gear)
        saveMade(game::GearBadgePicture(gear), "Textures/" + std::to_string(gear), kSpriteColours);
    for (int d = 0; d <= 9; ++d) save(DigitPicture(d), "Textures/Digits/" + std::to_string(d));
    save(HandPicture(), "Textures/hand");
    for (int size : {64, 192, 256, 512}) save(AppIcon(size), "Icons/App-" + std::to_string(size), kGradientColours);

    std::printf("%d pictures under %s\n", written, textures.string().c_str());
    return failures == 0 ? 0 : 1;
}
