// The logical screen's height from the output's aspect (screen_fit.h).
#include "host/draw/screen_fit.h"

#include <algorithm>
#include <cmath>

namespace host {

Vec2 FitLogicalScreen(Vec2 pixels) {
    if (!(pixels.x > 0) || !(pixels.y > 0) || !std::isfinite(pixels.x) || !std::isfinite(pixels.y)) {
        return {kLogicalWidth, kLogicalMinHeight};
    }
    // Whole logical pixels, so a picture of the output's size maps them without a seam.
    const float h = std::round(kLogicalWidth * pixels.y / pixels.x);
    return {kLogicalWidth, std::clamp(h, kLogicalMinHeight, kLogicalMaxHeight)};
}

}  // namespace host
