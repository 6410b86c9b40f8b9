// Option checks the executables share (CLI11; include from a program's main
// file only, as CLI11 is kept out of the libraries).
#pragma once

#include <CLI/CLI.hpp>
#include <cmath>
#include <string>

namespace app {

// CLI::Range lets NaN through (every comparison with it is false), and a NaN
// frame step freezes game time; infinities are refused here too.
inline const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
        double v = 0;
        if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v)) return "not a finite number: " + text;
        return {};
    },
    "FINITE");

}  // namespace app
