// Option checks the executables share (CLI11; include from a program's main
// file only, as CLI11 is kept out of the libraries).
#pragma once

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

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

// A seed is decimal digits only, 0 to 2^64 - 1: "-1" and larger numbers are
// refused, not wrapped (the pointer log's reader takes the same range).
inline const CLI::Validator kSeed(
    [](std::string& text) -> std::string {
        const std::string bad = "not a seed from 0 to 18446744073709551615: " + text;
        if (text.empty() || text.size() > 20) return bad;
        std::uint64_t v = 0;
        for (char c : text) {
            if (c < '0' || c > '9') return bad;
            const auto digit = static_cast<std::uint64_t>(c - '0');
            if (v > (UINT64_MAX - digit) / 10) return bad;
            v = v * 10 + digit;
        }
        return {};
    },
    "SEED");

// True when two option paths name one file: the same path once resolved
// (through links, for files that do not exist yet too), or one file by
// device and inode.
inline bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec) && !ec) return true;
    const std::filesystem::path ra = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec), ec);
    if (ec) return false;
    const std::filesystem::path rb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec), ec);
    return !ec && ra == rb;
}

}  // namespace app
