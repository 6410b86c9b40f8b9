// The SVG chart writer.
#include "autoplay/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace autoplay {

namespace {

// Pixel margins around the line chart's plot. The left one holds the y labels and the wide right
// one the legend, which starts 12 px past the plot.
constexpr int kLeft = 64, kRight = 190, kTop = 34, kBottom = 40;

// Coordinates are written with one decimal, so 12.34 becomes "12.3".
std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}

// Three significant digits with a suffix: 1234 gives "1.23k" and 1250000 gives "1.25m".
std::string Amount(double v) {
    char b[32];
    if (v >= 1e6) {
        std::snprintf(b, sizeof b, "%.3gm", v / 1e6);
    } else if (v >= 1e3) {
        std::snprintf(b, sizeof b, "%.3gk", v / 1e3);
    } else {
        std::snprintf(b, sizeof b, "%.3g", v);
    }
    return b;
}

// `text` is escaped here, but `anchor` and `extra` go in as they are. `extra` must be well-formed
// attributes with a leading space.
std::string Text(double x, double y, const std::string& text, const char* anchor, int size = 11,
                 const char* extra = "") {
    return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-size=\"" + std::to_string(size) + "\" text-anchor=\"" +
           anchor + "\"" + extra + ">" + EscapeXml(text) + "</text>\n";
}

// The smallest of 1, 2, 2.5, 5 times a power of ten that five grid steps reach past `hi`.
double NiceTop(double hi) {
    // Needs `hi` above zero, since the logarithm has no finite value otherwise. For 42, raw is 8.4
    // and power 1; the candidates 5, 10, 12.5 and 25 fall short, so the top is 50 with grid steps
    // of 10.
    const double raw = hi / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * power * 5 >= hi) return m * power * 5;
    }
    return hi;
}

}  // namespace

// Works byte by byte, so UTF-8 sequences pass through unchanged. The single quote stays as it is,
// which suits attributes written in double quotes.
std::string EscapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string LineChart::Svg() const {
    const double plotW = width - kLeft - kRight, plotH = height - kTop - kBottom;
    double top = yMax, bottom = 0;
    // A positive `yMax` fixes the top of a linear axis; a log axis takes its range from the data
    // regardless.
    if (top <= 0 || logScale) {
        double hi = 0, lo = 0;
        bool any = false;
        for (const ChartSeries& s : series) {
            for (double v : s.values) {
                if (!std::isfinite(v) || (logScale && v <= 0)) continue;
                // The first usable value seeds both ends; otherwise `lo` would stay at its initial
                // 0.
                hi = any ? std::max(hi, v) : v;
                lo = any ? std::min(lo, v) : v;
                any = true;
            }
        }
        if (logScale) {
            // On a log scale `bottom` and `top` are exponents, not values: data from 30 to 4000
            // gives 1 and 4, an axis from 10 to 10000.
            bottom = std::floor(std::log10(any ? lo : 1));
            top = std::ceil(std::log10(any ? hi : 10));
            // Data all equal to 100 gives 2 for both ends; the extra decade keeps `yOf` from
            // dividing by zero.
            if (top <= bottom) top = bottom + 1;
        } else if (top <= 0) {
            top = any && hi > 0 ? NiceTop(hi) : 1;
        }
    }
    // SVG's y grows downwards, hence 1 - t. Values outside the axis are drawn on its nearer edge.
    auto yOf = [&](double v) {
        const double t = logScale ? (std::log10(v) - bottom) / (top - bottom) : (v - bottom) / (top - bottom);
        return kTop + plotH * (1 - std::clamp(t, 0.0, 1.0));
    };
    const std::size_t n = xLabels.size();
    // A single label sits in the middle, which also avoids dividing by n - 1 = 0.
    auto xOf = [&](std::size_t i) { return kLeft + (n > 1 ? plotW * static_cast<double>(i) / (n - 1) : plotW / 2); };

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "\" font-family=\"sans-serif\">\n";
    svg += Text(kLeft, 20, title, "start", 14, " font-weight=\"bold\"");
    // Grid and y labels: five steps, or one per power of ten.
    const int steps = logScale ? static_cast<int>(top - bottom) : 5;
    for (int i = 0; i <= steps; ++i) {
        const double v = logScale ? std::pow(10.0, bottom + i) : bottom + (top - bottom) * i / steps;
        const double y = yOf(v);
        svg += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(kLeft + plotW) + "\" y2=\"" +
               Num(y) + "\" stroke=\"#ddd\"/>\n";
        svg += Text(kLeft - 6, y + 4, Amount(v) + yUnit, "end");
    }
    for (std::size_t i = 0; i < n; ++i) {
        svg += Text(xOf(i), kTop + plotH + 16, xLabels[i], "middle", 10);
    }
    svg += Text(kLeft + plotW / 2, height - 6, xTitle, "middle");
    svg += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" + Num(plotW) + "\" height=\"" +
           Num(plotH) + "\" fill=\"none\" stroke=\"#888\"/>\n";
    for (std::size_t k = 0; k < series.size(); ++k) {
        const ChartSeries& s = series[k];
        // One path per unbroken stretch of values.
        std::string d;
        bool pen = false;
        // Values beyond the last x label have no position and are dropped.
        for (std::size_t i = 0; i < s.values.size() && i < n; ++i) {
            const double v = s.values[i];
            if (!std::isfinite(v) || (logScale && v <= 0)) {
                // Lifting the pen makes the next usable value start with "M", so a gap is not
                // bridged by a line.
                pen = false;
                continue;
            }
            d += (pen ? " L" : " M") + Num(xOf(i)) + " " + Num(yOf(v));
            pen = true;
            // The dot keeps a value with gaps on both sides visible, as a lone "M" draws nothing.
            svg +=
                "<circle cx=\"" + Num(xOf(i)) + "\" cy=\"" + Num(yOf(v)) + "\" r=\"2.5\" fill=\"" + s.colour + "\"/>\n";
        }
        if (!d.empty()) {
            // Drops the leading space each path command is written with.
            svg += "<path d=\"" + d.substr(1) + "\" fill=\"none\" stroke=\"" + s.colour + "\" stroke-width=\"2\"" +
                   (s.dashed ? " stroke-dasharray=\"6 4\"" : "") + "/>\n";
        }
        const double ly = kTop + 10 + 18.0 * static_cast<double>(k);
        const double lx = kLeft + plotW + 12;
        svg += "<line x1=\"" + Num(lx) + "\" y1=\"" + Num(ly) + "\" x2=\"" + Num(lx + 18) + "\" y2=\"" + Num(ly) +
               "\" stroke=\"" + s.colour + "\" stroke-width=\"3\"" + (s.dashed ? " stroke-dasharray=\"6 4\"" : "") +
               "/>\n";
        svg += Text(lx + 24, ly + 4, s.name, "start");
    }
    svg += "</svg>\n";
    return svg;
}

std::string BarChart::Svg() const {
    constexpr int kRow = 24, kLabel = 130;
    // The height follows the number of labels: three give 34 + 72 + 10 = 116 px.
    const int height = kTop + kRow * static_cast<int>(labels.size()) + 10;
    double hi = 0;
    for (double v : values) hi = std::max(hi, v);
    // Keeps 80 px free on the right for the amount after the longest bar.
    const double plotW = width - kLabel - 80;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "\" font-family=\"sans-serif\">\n";
    svg += Text(kLeft, 20, title, "start", 14, " font-weight=\"bold\"");
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double y = kTop + kRow * static_cast<double>(i);
        // A label without a value gets an empty bar. Values without a label are not drawn, yet
        // still count towards `hi`.
        const double v = i < values.size() ? values[i] : 0;
        // Bars scale to the largest value: with `hi` at 200, a 50 takes a quarter of the width.
        // With no positive value, every bar has zero width.
        const double w = hi > 0 ? plotW * v / hi : 0;
        svg += Text(kLabel - 8, y + 15, labels[i], "end");
        svg += "<rect x=\"" + Num(kLabel) + "\" y=\"" + Num(y + 3) + "\" width=\"" + Num(w) +
               "\" height=\"16\" fill=\"" + colour + "\"/>\n";
        svg += Text(kLabel + w + 6, y + 15, Amount(v), "start");
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace autoplay
