// The drawing kit of the game's pictures: colours, an RGBA canvas with
// coverage-based edges, signed-distance shapes and the one shaded look
// (a fill lit from the top left, a dark outline in the shape's own hue, a
// soft highlight). Shared by the pictures the game makes at run time
// (made_pictures.h) and the asset tool jb_make_art, so both draw the same
// pixels from the same code. Plain float maths, and no float library
// function whose last bit differs between targets (see Length, Sine): the
// game's recipes draw the same pixels on every machine it is built for.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace game::art {

struct Rgba {
    float r, g, b, a = 1;
};

inline Rgba Mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

inline Rgba Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.f, static_cast<float>((rgb >> 8) & 0xff) / 255.f,
            static_cast<float>(rgb & 0xff) / 255.f, 1};
}

// Hue 0..1 at full saturation scaled by s, value v.
inline Rgba Hsv(float h, float s, float v) {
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
// The length of (x, y), worked out in double and rounded once: the same
// float on every target (the libraries' own hypotf differ in their last
// bit between the desktop and the browser builds, and made pictures must
// have the same pixels in both).
inline float Length(float x, float y) {
    return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}

// sin(x) from a series of our own in double, rounded once to float: the
// same on every target, like Length.
inline float Sine(float x) {
    constexpr double kPi = 3.14159265358979323846, kTwoPi = 2 * kPi;
    double r = std::fmod(static_cast<double>(x), kTwoPi);  // exact
    if (r > kPi) r -= kTwoPi;
    if (r < -kPi) r += kTwoPi;
    if (r > kPi / 2) r = kPi - r;  // sin(pi - r) = sin(r)
    if (r < -kPi / 2) r = -kPi - r;
    // Taylor's series to r^19 on [-pi/2, pi/2]: off by less than 1e-15.
    const double r2 = r * r;
    double sum = 1.0 / 121645100408832000.0;  // 1 / 19!
    for (const double k : {-1.0 / 355687428096000.0, 1.0 / 1307674368000.0, -1.0 / 6227020800.0, 1.0 / 39916800.0,
                           -1.0 / 362880.0, 1.0 / 5040.0, -1.0 / 120.0, 1.0 / 6.0})
        sum = k + r2 * sum;
    return static_cast<float>(r * (1.0 - r2 * sum));
}

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0) {}
    // A picture already drawn (a decoded sprite): `px` holds w x h RGBA pixels.
    Canvas(int w, int h, std::vector<std::uint8_t> px) : w_(w), h_(h), px_(std::move(px)) {}
    int W() const { return w_; }
    int H() const { return h_; }

    // The colour at (u, v) in pixel centres, bilinear, clamped to the edges
    // (straight alpha: colours weighted by their alpha).
    Rgba Sample(float u, float v) const {
        const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
        const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
        {  // four clear taps: clear (what the sums below give then)
            bool clear = true;
            for (int k = 0; k < 4 && clear; ++k) {
                const int x = std::clamp(x0 + (k & 1), 0, w_ - 1), y = std::clamp(y0 + (k >> 1), 0, h_ - 1);
                clear = px_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + x) * 4 + 3] == 0;
            }
            if (clear) return {0, 0, 0, 0};
        }
        float r = 0, g = 0, b = 0, a = 0;
        for (int k = 0; k < 4; ++k) {
            const int x = std::clamp(x0 + (k & 1), 0, w_ - 1), y = std::clamp(y0 + (k >> 1), 0, h_ - 1);
            const float wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
            const std::uint8_t* p = &px_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + x) * 4];
            const float pa = p[3] / 255.f * wgt;
            r += p[0] / 255.f * pa;
            g += p[1] / 255.f * pa;
            b += p[2] / 255.f * pa;
            a += pa;
        }
        return a > 0 ? Rgba{r / a, g / a, b / a, a} : Rgba{0, 0, 0, 0};
    }

    // Source-over blend of `c` at `coverage` (0..1).
    void Blend(int x, int y, Rgba c, float coverage) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        const float a = std::clamp(c.a * coverage, 0.f, 1.f);
        if (a <= 0) return;
        std::uint8_t* p = &px_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + x) * 4];
        if (a >= 1) {  // opaque: what the sum below gives at a = 1, without it
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = 255;
            return;
        }
        const float da = p[3] / 255.f;
        const float oa = a + da * (1 - a);
        auto ch = [&](int i, float s) {
            const float d = p[i] / 255.f;
            const float o = oa > 0 ? (s * a + d * da * (1 - a)) / oa : 0;
            p[i] = Round(std::clamp(o, 0.f, 1.f) * 255);
        };
        ch(0, c.r);
        ch(1, c.g);
        ch(2, c.b);
        p[3] = Round(oa * 255);
    }

    // Blend(x, y, c, 1) for x from x0 to x1 (exclusive) on row y; an opaque
    // colour's bytes worked out once for the row.
    void FillRow(int y, int x0, int x1, Rgba c) {
        if (y < 0 || y >= h_) return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, w_);
        if (std::clamp(c.a, 0.f, 1.f) < 1) {
            for (int x = x0; x < x1; ++x) Blend(x, y, c, 1);
            return;
        }
        const std::uint8_t bytes[4] = {Byte(c.r), Byte(c.g), Byte(c.b), 255};
        for (int x = x0; x < x1; ++x) {
            std::uint8_t* p = &px_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + x) * 4];
            p[0] = bytes[0];
            p[1] = bytes[1];
            p[2] = bytes[2];
            p[3] = bytes[3];
        }
    }

    // The pixels a shape in the box (x0, y0) - (x1, y1) can touch, one pixel
    // of soft edge around it, cut to the canvas: [xa, xb) x [ya, yb).
    struct PixelBox {
        int xa, ya, xb, yb;
    };
    PixelBox Reach(float x0, float y0, float x1, float y1) const {
        return {std::max(0, static_cast<int>(std::floor(x0)) - 1), std::max(0, static_cast<int>(std::floor(y0)) - 1),
                std::min(w_, static_cast<int>(std::ceil(x1)) + 1), std::min(h_, static_cast<int>(std::ceil(y1)) + 1)};
    }

    // Fills by a signed distance (negative inside), one pixel of soft edge,
    // over the pixels of the box (x0, y0) - (x1, y1) that lie on the canvas.
    template <class Dist>
    void FillShape(Rgba c, float x0, float y0, float x1, float y1, Dist dist) {
        const auto [xa, ya, xb, yb] = Reach(x0, y0, x1, y1);
        for (int y = ya; y < yb; ++y) {
            for (int x = xa; x < xb; ++x) {
                const float d = dist(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                Blend(x, y, c, std::clamp(0.5f - d, 0.f, 1.f));
            }
        }
    }

    // FillShape of the disc, pixel for pixel, but each row's distance worked
    // out only near the edge: well inside (1/64 of a pixel past the half-pixel
    // edge, far beyond float error) the coverage is exactly 1, well outside
    // exactly 0 (no change).
    void Circle(float cx, float cy, float r, Rgba c) {
        const int ya = std::max(0, static_cast<int>(std::floor(cy - r)) - 1);
        const int yb = std::min(h_, static_cast<int>(std::ceil(cy + r)) + 1);
        const int xa = std::max(0, static_cast<int>(std::floor(cx - r)) - 1);
        const int xb = std::min(w_, static_cast<int>(std::ceil(cx + r)) + 1);
        constexpr double kMargin = 1.0 / 64;
        const double inner = static_cast<double>(r) - 0.5 - kMargin, outer = static_cast<double>(r) + 0.5 + kMargin;
        for (int y = ya; y < yb; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            const double dy = static_cast<double>(py) - static_cast<double>(cy);
            if (dy * dy >= outer * outer) continue;  // the row misses the disc
            const double reach = std::sqrt(outer * outer - dy * dy);
            const double core = inner > 0 && dy * dy < inner * inner ? std::sqrt(inner * inner - dy * dy) : -1;
            int run = -1;  // the first pixel of the inside run being passed, or -1
            for (int x = xa; x < xb; ++x) {
                const float px = static_cast<float>(x) + 0.5f;
                const double dx = std::fabs(static_cast<double>(px) - static_cast<double>(cx));
                if (dx < core) {
                    if (run < 0) run = x;
                    continue;
                }
                if (run >= 0) FillRow(y, run, x, c);
                run = -1;
                if (dx >= reach) continue;
                const float d = Length(px - cx, py - cy) - r;
                Blend(x, y, c, std::clamp(0.5f - d, 0.f, 1.f));
            }
            if (run >= 0) FillRow(y, run, xb, c);
        }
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
            return Length(ox, oy) + std::min(std::max(qx, qy), 0.f) - radius;
        });
    }
    void VerticalGradient(Rgba top, Rgba bottom) {
        for (int y = 0; y < h_; ++y) {
            const Rgba c = Mix(top, bottom, static_cast<float>(y) / static_cast<float>(std::max(1, h_ - 1)));
            for (int x = 0; x < w_; ++x) Blend(x, y, c, 1);
        }
    }

    // The game's one look: `base` lit from the top left over the box, a dark
    // outline `outline` pixels wide in the shape's own hue.
    template <class Dist>
    void Shaded(Rgba base, float x0, float y0, float x1, float y1, float outline, Dist dist) {
        const Rgba light = Mix(base, {1, 1, 1, base.a}, 0.35f), dark = Mix(base, {0, 0, 0, base.a}, 0.3f);
        const Rgba rim = Mix(base, {0.08f, 0.04f, 0.06f, base.a}, 0.72f);
        const float w = std::max(1.f, x1 - x0), h = std::max(1.f, y1 - y0);
        const auto [xa, ya, xb, yb] = Reach(x0, y0, x1, y1);
        for (int y = ya; y < yb; ++y) {
            for (int x = xa; x < xb; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float d = dist(px, py);
                const float cover = std::clamp(0.5f - d, 0.f, 1.f);
                if (cover <= 0) continue;
                const float t = std::clamp(((px - x0) / w * 0.45f + (py - y0) / h * 0.55f), 0.f, 1.f);
                Rgba c = t < 0.45f ? Mix(light, base, t / 0.45f) : Mix(base, dark, (t - 0.45f) / 0.55f);
                c = Mix(c, rim, std::clamp(d + outline + 0.5f, 0.f, 1.f));
                Blend(x, y, c, cover);
            }
        }
    }

    const std::vector<std::uint8_t>& Pixels() const { return px_; }
    std::vector<std::uint8_t> TakePixels() { return std::move(px_); }

private:
    // std::lround of a value from 0 to 255, exactly (the sum is exact in
    // double, so its floor is the rounding half away from zero), without
    // the library call: the drawing's most frequent operation.
    static std::uint8_t Round(float v) {
        return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(v) + 0.5));
    }
    static std::uint8_t Byte(float v) { return Round(std::clamp(v, 0.f, 1.f) * 255); }

    int w_, h_;
    std::vector<std::uint8_t> px_;
};

// Our own 5 x 7 digit shapes, seven rows of five cells per digit.
inline const char* const kDigits[10][7] = {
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
inline void Digit(Canvas& cv, int d, float x, float y, float cell, Rgba c) {
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
            if (kDigits[d][row][col] != '#') continue;
            const float cx0 = x + col * cell, cy0 = y + row * cell;
            cv.RoundedRect(cx0 - 0.5f, cy0 - 0.5f, cx0 + cell + 0.5f, cy0 + cell + 0.5f, cell * 0.3f, c);
        }
    }
}

// Draws a number's digits centred at (cx, cy), cells of `cell` pixels.
inline void Number(Canvas& cv, const std::string& digits, float cx, float cy, float cell, Rgba c) {
    const float gap = cell;
    const float width = static_cast<float>(digits.size()) * 5 * cell + static_cast<float>(digits.size() - 1) * gap;
    float x = cx - width / 2;
    for (char ch : digits) {
        if (ch >= '0' && ch <= '9') Digit(cv, ch - '0', x, cy - 3.5f * cell, cell, c);
        x += 5 * cell + gap;
    }
}

inline unsigned NameHash(const std::string& s) {
    unsigned h = 2166136261u;
    for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
    return h;
}

// Signed distances (negative inside) for the shaded shapes.
inline float EllipseDist(float x, float y, float cx, float cy, float rx, float ry) {
    const float nx = (x - cx) / rx, ny = (y - cy) / ry;
    return (std::sqrt(nx * nx + ny * ny) - 1) * std::min(rx, ry);
}
inline float BoxDist(float x, float y, float cx, float cy, float hx, float hy, float r) {
    const float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
    return Length(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

inline void ShadedEllipse(Canvas& cv, float cx, float cy, float rx, float ry, Rgba c, float outline) {
    cv.Shaded(c, cx - rx, cy - ry, cx + rx, cy + ry, outline,
              [=](float x, float y) { return EllipseDist(x, y, cx, cy, rx, ry); });
}
inline void ShadedBox(Canvas& cv, float x0, float y0, float x1, float y1, float r, Rgba c, float outline) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    cv.Shaded(c, x0, y0, x1, y1, outline, [=](float x, float y) { return BoxDist(x, y, cx, cy, hx, hy, r); });
}
// A soft white highlight, the light's reflection at the top left.
inline void Highlight(Canvas& cv, float cx, float cy, float rx, float ry, float alpha = 0.55f) {
    cv.FillShape({1, 1, 1, alpha}, cx - rx, cy - ry, cx + rx, cy + ry,
                 [=](float x, float y) { return EllipseDist(x, y, cx, cy, rx, ry); });
}
// A leaf: a pointed ellipse turned by `angle` (radians).
inline void Leaf(Canvas& cv, float cx, float cy, float len, float wid, float angle, Rgba c, float outline) {
    const float ca = std::cos(angle), sa = std::sin(angle);
    cv.Shaded(c, cx - len, cy - len, cx + len, cy + len, outline, [=](float x, float y) {
        const float u = (x - cx) * ca + (y - cy) * sa, v = -(x - cx) * sa + (y - cy) * ca;
        // Two circle arcs meeting at the tips (a vesica).
        const float r = (len * len + wid * wid) / (2 * wid);
        return std::max(std::hypot(u, v - (wid - r)), std::hypot(u, v + (wid - r))) - r;
    });
}
inline void Stem(Canvas& cv, float x0, float y0, float x1, float y1, float width, Rgba c) {
    const float len = std::max(0.001f, std::hypot(x1 - x0, y1 - y0));
    const float minx = std::min(x0, x1) - width, maxx = std::max(x0, x1) + width;
    const float miny = std::min(y0, y1) - width, maxy = std::max(y0, y1) + width;
    cv.Shaded(c, minx, miny, maxx, maxy, width * 0.3f, [=](float x, float y) {
        const float t = std::clamp(((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) / (len * len), 0.f, 1.f);
        return std::hypot(x - (x0 + t * (x1 - x0)), y - (y0 + t * (y1 - y0))) - width / 2;
    });
}

// A sky: the level's whole background, covering the world from x -2.9 to 2.9
// and y -6.7 to 6.7 (the "Sky" rectangle of the start scene, tall enough for
// a 9:21 phone): a gradient by the name's time of day with the sun or moon
// high on the left, away from the belt's line (y -0.98) so no yellow fruit
// `src` drawn into `dst` scaled to the box (x, y, w, h), bilinear.
inline void Stamp(Canvas& dst, const Canvas& src, float x, float y, float w, float h) {
    for (int py = static_cast<int>(std::floor(y)); py < static_cast<int>(std::ceil(y + h)); ++py) {
        for (int px = static_cast<int>(std::floor(x)); px < static_cast<int>(std::ceil(x + w)); ++px) {
            const float u = (static_cast<float>(px) + 0.5f - x) / w * static_cast<float>(src.W()) - 0.5f;
            const float v = (static_cast<float>(py) + 0.5f - y) / h * static_cast<float>(src.H()) - 0.5f;
            if (u < -0.5f || v < -0.5f || u > static_cast<float>(src.W()) - 0.5f ||
                v > static_cast<float>(src.H()) - 0.5f) {
                continue;
            }
            const Rgba c = src.Sample(u, v);
            if (c.a > 0) dst.Blend(px, py, {c.r, c.g, c.b, 1}, c.a);
        }
    }
}

// A group card picture: a crate of the group's fruit (the fruit of the

}  // namespace game::art
