// A small writer of charts as inline SVG text: line charts over numbered
// categories (levels) and horizontal bar charts, with axes, grid lines, a
// legend and a title, readable offline with no script. Values that are
// missing (NaN) leave a gap in their line.
//
//   autoplay::LineChart c{.title = "Win rate", .yMax = 100, .yUnit = "%"};
//   c.xLabels = {"1", "2"};
//   c.series.push_back({"skilled", "#1f77b4", {100, 98}});
//   page += c.Svg();
#pragma once

#include <string>
#include <vector>

namespace autoplay {

struct ChartSeries {
    std::string name;
    std::string colour;  // an SVG colour ("#1f77b4")
    std::vector<double> values;
    bool dashed = false;
};

struct LineChart {
    std::string title;
    std::string xTitle = "level";
    std::vector<std::string> xLabels;
    std::vector<ChartSeries> series;
    double yMax = 0;        // 0: from the values
    bool logScale = false;  // base 10, for amounts that grow by orders of magnitude
    std::string yUnit;      // after each y label ("%", " s")
    int width = 720, height = 320;
    std::string Svg() const;
};

struct BarChart {
    std::string title;
    std::vector<std::string> labels;
    std::vector<double> values;
    std::string colour = "#4c78a8";
    int width = 720;
    std::string Svg() const;
};

// Text made safe inside SVG and HTML.
std::string EscapeXml(const std::string& text);

}  // namespace autoplay
