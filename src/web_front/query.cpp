// The page's query string; see query.h.
#include "web_front/query.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace web_front {

namespace {

// Gives -1 for a character that is no hex digit, which is how UrlDecode tells a real escape from a
// stray percent sign.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts exactly these four lower-case spellings; on anything else, the empty text included,
// `out` keeps its value and the caller reports the fault.
bool ParseFlag(const std::string& v, bool& out) {
    if (v == "1" || v == "true") {
        out = true;
        return true;
    }
    if (v == "0" || v == "false") {
        out = false;
        return true;
    }
    return false;
}

// Whole-text unsigned decimal; no sign, no spaces.
bool ParseUnsigned(const std::string& v, std::uint64_t max, std::uint64_t& out) {
    // 20 digits are enough for the largest 64-bit value; leading zeros count towards the limit
    // too.
    if (v.empty() || v.size() > 20) return false;
    std::uint64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so n * 10 + d can neither pass `max` nor wrap around. With max
        // 100000 and n = 10000, the digit 0 passes (10000 > 10000 is false), but the digit 1
        // fails, as (100000 - 1) / 10 is 9999.
        if (n > (max - d) / 10) return false;
        n = n * 10 + d;
    }
    out = n;
    return true;
}

// Whole-text decimal number in the C locale's syntax (strtod), finite.
bool ParseNumber(const std::string& v, double& out) {
    if (v.empty() || v.size() > 64) return false;
    for (char c : v) {
        // strtod would also take "inf", "nan", hex floats and leading spaces.
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    }
    char* end = nullptr;
    // strtod sets errno only on a range error and never clears it, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const double d = std::strtod(v.c_str(), &end);
    // The end check refuses text that is a number only at its start, such as "1e" or "1-2".
    if (end != v.c_str() + v.size() || errno == ERANGE || !std::isfinite(d)) return false;
    out = d;
    return true;
}

// Makes a value fit for one error line: control characters, line breaks among them, become '?',
// and text past 80 bytes is cut and marked with dots.
std::string Quoted(const std::string& v) {
    std::string out = "\"";
    for (char c : v.substr(0, 80)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (v.size() > 80) out += "...";
    return out + "\"";
}

}  // namespace

// A '%' without two hex digits after it is kept as it stands: "%41" gives "A", while "%4G" and a
// final "%4" come through unchanged.
std::string UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Unknown keys are skipped without an error. When a key is repeated the last one counts, even a
// bad one: "speed=2&speed=x" ends at 1 with one error.
PageOptions ParseQuery(std::string_view query, std::vector<std::string>& errors) {
    PageOptions o;
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);  // location.search as it is
    std::size_t from = 0;
    while (from <= query.size()) {
        std::size_t to = query.find('&', from);
        if (to == std::string_view::npos) to = query.size();
        const std::string_view pair = query.substr(from, to - from);
        from = to + 1;
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        // Split first and decoded after, so an escaped '&' or '=' stays part of its key or value.
        // Only the first '=' separates: "a=b=c" has the value "b=c".
        const std::string key = UrlDecode(pair.substr(0, eq));
        // A bare key counts as an empty value, so "mute" alone is reported as bad and does not
        // switch muting on.
        const std::string value = eq == std::string_view::npos ? std::string() : UrlDecode(pair.substr(eq + 1));
        const auto bad = [&](const char* wanted) {
            errors.push_back("page option " + key + "=" + Quoted(value) + " is not " + wanted + "; using the default");
        };
        if (key == "autoplay") {
            bool b = false;
            if (ParseFlag(value, b)) {
                o.autoplay = b;
            } else {
                bad("1 or 0");
                o.autoplay = false;
            }
        } else if (key == "mute") {
            bool b = false;
            if (ParseFlag(value, b)) {
                o.mute = b;
            } else {
                bad("1 or 0");
                o.mute = false;
            }
        } else if (key == "verbose") {
            bool b = false;
            if (ParseFlag(value, b)) {
                o.verbose = b;
            } else {
                bad("1 or 0");
                o.verbose = false;
            }
        } else if (key == "reducedMotion") {
            bool b = false;
            if (ParseFlag(value, b)) {
                o.reducedMotion = b;
            } else {
                bad("1 or 0");
                o.reducedMotion = false;
            }
        } else if (key == "levels") {
            std::uint64_t n = 0;
            if (value == "all") {
                o.levels = 0;
            } else if (ParseUnsigned(value, PageOptions::kMaxLevels, n) && n >= 1) {
                o.levels = static_cast<int>(n);
            } else {
                bad("a number of levels from 1 to 100000 or \"all\"");
                o.levels = 0;
            }
        } else if (key == "seed") {
            std::uint64_t n = 0;
            if (ParseUnsigned(value, UINT64_MAX, n)) {
                o.seed = n;
            } else {
                bad("a whole number from 0 to 18446744073709551615");
                o.seed = 1;
            }
        } else if (key == "speed") {
            double d = 0;
            if (ParseNumber(value, d) && d >= PageOptions::kMinSpeed && d <= PageOptions::kMaxSpeed) {
                o.speed = d;
            } else {
                bad("a number from 0.1 to 64");
                o.speed = 1;
            }
        }
        if (to == query.size()) break;
    }
    return o;
}

}  // namespace web_front
