// Value-form parsing and float text in the C locale. The syntax is checked
// here, character by character; strtof/strtod only convert a text already
// known to be a plain decimal, with the point swapped for the process
// locale's decimal point so their result never depends on that locale.
#include "framework/value_forms.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace fw {

namespace {

// Turns texts into integers, floats, booleans, lists and colours, and floating-point values back
// into texts. The scalar parsers trim blanks and check the whole text; bad syntax raises
// FormatError and a number out of range OverflowError. The list parsers split at commas and run
// each part through ParseEntry, which adds its place to the message. In the other direction,
// ShortestText tries more digits until the text reads back as the same value, then chooses plain
// or scientific notation. Texts pass through ToLocaleText before strtof or strtod reads them, and
// snprintf results get their '.' back.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The result is a view into the caller's characters and must not outlive them; a text of blanks
// alone comes back empty.
std::string_view TrimBlanks(std::string_view t) {
    while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
    return t;
}

// The decimal point of the process locale ("." in the C locale).
std::string_view LocalePoint() {
    const std::lconv* lc = std::localeconv();
    if (lc == nullptr || lc->decimal_point == nullptr || lc->decimal_point[0] == '\0') return ".";
    // The view points into storage owned by the C library, which a later setlocale or localeconv
    // call may overwrite, so it is used at once and not kept.
    return lc->decimal_point;
}

// Copies `t` (a checked plain decimal) with '.' replaced by the locale's point
// into `out`, NUL-terminated, and returns the start of the copy.
const char* ToLocaleText(std::string_view t, std::string& out) {
    const std::string_view point = LocalePoint();
    out.clear();
    for (char c : t) {
        if (c == '.') {
            // A locale's point may be longer than one byte, so the copy can be longer than `t`.
            out.append(point.data(), point.size());
        } else {
            out.push_back(c);
        }
    }
    // The pointer is good only until `out` is changed or destroyed.
    return out.c_str();
}

// Checks the decimal syntax of a trimmed text.
bool IsPlainDecimal(std::string_view t) {
    // Forms that strtof would take but that are no plain decimal fail here: "inf" has no digit,
    // and "0x10" stops at the 'x' with i = 1 while n = 4.
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < n && IsDigit(t[i])) ++i, ++intDigits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && IsDigit(t[i])) ++i, ++fracDigits;
    }
    // A digit on one side of the point is enough: "5." and ".5" pass, "." and "+" do not.
    if (intDigits + fracDigits == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && IsDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}

// Locale-independent "%.*g" of a double.
std::string FormatG(double value, int precision) {
    // Callers ask for at most 17 digits, so sign, point and exponent fit with room to spare.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    std::string out(buf);
    const std::string_view point = LocalePoint();
    if (point != ".") {
        // "%g" writes no digit grouping, so the first match is the only point; a whole number may
        // have none.
        const std::size_t at = out.find(point);
        if (at != std::string::npos) out.replace(at, point.size(), ".");
    }
    return out;
}

// The message of a fault, after the source when one is named.
std::string Message(std::string_view source, const std::string& what) {
    if (source.empty()) return what;
    std::string out(source);
    out += ": ";
    out += what;
    return out;
}

// Runs one parse of `entry`; a fault is raised again with the entry's place in
// `list` and the source, keeping its kind.
template <typename Parse>
auto ParseEntry(Parse parse, std::string_view source, std::size_t index, std::string_view list) {
    // The entry is parsed without a source, which is put in front here instead. Places count from
    // 1: for "1,x" the message reads: not a decimal integer: "x" (entry 2 of "1,x").
    try {
        return parse();
    } catch (const OverflowError& e) {
        throw OverflowError(Message(
            source, std::string(e.what()) + " (entry " + std::to_string(index + 1) + " of " + Quoted(list) + ")"));
    } catch (const FormatError& e) {
        throw FormatError(Message(
            source, std::string(e.what()) + " (entry " + std::to_string(index + 1) + " of " + Quoted(list) + ")"));
    }
}

std::string NonFiniteText(double value) {
    // NaN goes first because it compares false with 0 and would otherwise come out as "inf".
    if (std::isnan(value)) return "nan";
    return value < 0 ? "-inf" : "inf";
}

}  // namespace

std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    out.append(text.data(), text.size());
    out.push_back('"');
    return out;
}

std::int32_t ParseInt(std::string_view text, std::string_view source) {
    const std::string_view t = TrimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    // Steps over one sign at most; a second one fails the digit check below.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // Catches an empty text, blanks alone and a sign without digits.
    if (i == t.size()) throw FormatError(Message(source, "not a decimal integer: " + Quoted(text)));
    // Magnitude, capped just above the largest that fits so long texts cannot overflow.
    constexpr std::uint64_t kCap = 1ull << 32;
    std::uint64_t magnitude = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i])) throw FormatError(Message(source, "not a decimal integer: " + Quoted(text)));
        // Growth stops at the cap but the digit check goes on, so "99999999999x" is a format fault
        // and not an overflow.
        if (magnitude < kCap) magnitude = magnitude * 10 + static_cast<std::uint64_t>(t[i] - '0');
    }
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" overflows.
    const std::uint64_t limit = negative ? (1ull << 31) : (1ull << 31) - 1;
    if (magnitude > limit) {
        throw OverflowError(Message(source, "decimal integer out of the 32-bit range: " + Quoted(text)));
    }
    // Negated in 64 bits, because the magnitude 2^31 does not fit a 32-bit integer.
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(value);
}

float ParseFloat(std::string_view text, std::string_view source) {
    const std::string_view t = TrimBlanks(text);
    if (!IsPlainDecimal(t)) throw FormatError(Message(source, "not a decimal number: " + Quoted(text)));
    // One buffer per thread, so repeated parses can reuse its storage without sharing it between
    // threads.
    thread_local std::string scratch;
    const char* begin = ToLocaleText(t, scratch);
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    if (end != begin + scratch.size()) throw FormatError(Message(source, "not a decimal number: " + Quoted(text)));
    // Only values too large are refused, such as "1e39"; one too small for a float, such as
    // "1e-60", is returned as strtof rounds it.
    if (std::isinf(value)) {
        throw OverflowError(Message(source, "decimal number out of the 32-bit float range: " + Quoted(text)));
    }
    return value;
}

bool ParseBool(std::string_view text, std::string_view source) {
    const std::string_view t = TrimBlanks(text);
    // Lowers ASCII letters of the text only, so `word` must be given in lower case.
    auto equalsNoCase = [&](std::string_view word) {
        if (t.size() != word.size()) return false;
        for (std::size_t i = 0; i < t.size(); ++i) {
            char c = t[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i]) return false;
        }
        return true;
    };
    if (equalsNoCase("true")) return true;
    if (equalsNoCase("false")) return false;
    throw FormatError(Message(source, "not a boolean: " + Quoted(text)));
}

std::vector<std::string> SplitCommas(std::string_view text) { return SplitAt(text, ','); }

std::vector<std::string> SplitAt(std::string_view text, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // The rest after the last separator is a part even when empty: "a,,b" gives three
            // parts, "a," gives two and an empty text gives one.
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// The lists through the Into forms: the same parts and faults without a
// string per part (a start-up checks a few hundred table fields).
std::vector<std::int32_t> ParseIntList(std::string_view text, std::string_view source) {
    std::vector<std::int32_t> out;
    ParseIntListInto(text, out, source);
    return out;
}

std::vector<float> ParseFloatList(std::string_view text, std::string_view source) {
    std::vector<float> out;
    ParseFloatListInto(text, out, source);
    return out;
}

namespace {
// Calls `each(part, index)` for every part of `text` split at every comma,
// without trimming ("" is one empty part), as SplitCommas splits.
template <class Each>
void ForEachPart(std::string_view text, Each each) {
    std::size_t start = 0, index = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        // The part is a view into `text`, so no string is made for it; the last part is handed
        // over before the return below.
        each(text.substr(start, end - start), index++);
        if (comma == std::string_view::npos) return;
        start = comma + 1;
    }
}
}  // namespace

void ParseIntListInto(std::string_view text, std::vector<std::int32_t>& out, std::string_view source) {
    // Entries are added as they are parsed: after a fault in "1,2,x", `out` holds 1 and 2 and its
    // former content is gone.
    out.clear();
    ForEachPart(text, [&](std::string_view part, std::size_t i) {
        out.push_back(ParseEntry([&] { return ParseInt(part); }, source, i, text));
    });
}

void ParseFloatListInto(std::string_view text, std::vector<float>& out, std::string_view source) {
    out.clear();
    ForEachPart(text, [&](std::string_view part, std::size_t i) {
        out.push_back(ParseEntry([&] { return ParseFloat(part); }, source, i, text));
    });
}

Colour ColourOf(const std::vector<std::int32_t>& list, std::string_view name) {
    // Entries after the fourth are ignored here, whereas ParseColour wants exactly four.
    if (list.size() < 4) {
        throw host::GameError(std::string(name) + " is not a colour: it has " + std::to_string(list.size()) +
                              " entries, four are needed (red, green, blue, alpha)");
    }
    float channel[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (list[i] < 0 || list[i] > 255) {
            throw host::GameError(std::string(name) + " is not a colour: entry " + std::to_string(i + 1) + " is " +
                                  std::to_string(list[i]) + ", outside 0 to 255");
        }
        // Maps 0 to 0 and 255 to 1; 51 becomes 0.2.
        channel[i] = static_cast<float>(list[i]) / 255.f;
    }
    return {channel[0], channel[1], channel[2], channel[3]};
}

void RaiseNoEntry(std::string_view name, std::int64_t index, std::size_t count) {
    // The index is shown as passed, negative ones included, and not counted from 1 as in
    // ParseEntry.
    throw host::GameError(std::string(name) + " has no entry " + std::to_string(index) + ": it has " +
                          std::to_string(count) + (count == 1 ? " entry" : " entries"));
}

Colour ParseColour(std::string_view text, std::string_view source) {
    const std::vector<std::string> parts = SplitCommas(text);
    if (parts.size() != 4) throw FormatError(Message(source, "not a colour of four integers: " + Quoted(text)));
    float channel[4];
    for (std::size_t i = 0; i < 4; ++i) {
        std::int32_t v = 0;
        try {
            // No source is passed, because the messages of these faults are dropped and replaced.
            v = ParseInt(parts[i]);
        } catch (const OverflowError&) {
            v = -1;  // reported below, with the whole colour quoted
        } catch (const FormatError&) {
            throw FormatError(Message(source, "not a colour of four integers: " + Quoted(text)));
        }
        // Channels are checked from left to right and the first bad one decides the kind:
        // "300,x,0,0" raises OverflowError before the "x" is read.
        if (v < 0 || v > 255) throw OverflowError(Message(source, "colour channel outside 0 to 255: " + Quoted(text)));
        channel[i] = static_cast<float>(v) / 255.f;
    }
    return {channel[0], channel[1], channel[2], channel[3]};
}

namespace {

// Plain decimal notation from scientific digits: "d.ddd" and exponent x.
std::string PlainFromScientific(const std::string& sci) {
    // sci is "[-]d[.ddd]e[+-]xx" in the C locale.
    const std::size_t e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    // atoi takes the sign and leading zeros of the exponent: "e-03" gives -3.
    const int exponent = std::atoi(sci.c_str() + e + 1);
    std::string sign;
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits.push_back(c);
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = sign;
    // With digits "125", exponent -3 gives pointAt -2 and "0.00125"; exponent 1 gives 2 and
    // "12.5"; exponent 3 gives 4, so one zero is added for "1250".
    const int pointAt = exponent + 1;  // digits before the point
    if (pointAt <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-pointAt), '0');
        out += digits;
    } else if (static_cast<std::size_t>(pointAt) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(pointAt));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(pointAt));
    }
    return out;
}

// The shortest text with at most maxDigits significant digits that reads
// back as the same value: plain notation for exponents -5 to 14, else
// scientific ("1.5e+20").
template <class ReadBack>
std::string ShortestText(double value, int maxDigits, ReadBack readBack, bool alwaysPlain = false) {
    // Must come first: NaN never equals its read-back, and "inf" has no exponent to find below.
    if (!std::isfinite(value)) return NonFiniteText(value);
    // Ends at maxDigits without testing it, so maxDigits must be enough for every value of the
    // type.
    int digits = 1;
    for (; digits < maxDigits; ++digits) {
        std::string text = FormatG(value, digits);
        std::string scratch;
        // FormatG writes '.', but the read-back functions expect the process locale's point.
        if (readBack(ToLocaleText(text, scratch))) break;
    }
    char buf[64];
    // "%e" counts the digits after the point, hence one less than the significant digits.
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
    std::string sci(buf);
    const std::string_view point = LocalePoint();
    if (point != ".") {
        const std::size_t at = sci.find(point);
        if (at != std::string::npos) sci.replace(at, point.size(), ".");
    }
    const int exponent = std::atoi(sci.c_str() + sci.find('e') + 1);
    // 100000 needs one digit and has exponent 5, so it is written "100000", where FormatG would
    // give "1e+05".
    if (alwaysPlain || (exponent >= -5 && exponent < 15)) return PlainFromScientific(sci);
    return FormatG(value, digits);
}

}  // namespace

std::string FloatToText(float value) {
    // Formatted as a double but compared as a float, so 0.1f gives "0.1" and not the longer digits
    // of its double value. Nine digits are enough for every float.
    return ShortestText(value, 9, [value](const char* t) { return std::strtof(t, nullptr) == value; });
}

std::string DoubleToText(double value) {
    // Seventeen significant digits are enough to read back every finite double.
    return ShortestText(value, 17, [value](const char* t) { return std::strtod(t, nullptr) == value; });
}

std::string PlainDoubleText(double value) {
    if (value == 0) return "0";  // "-0" too
    // The final true forces plain notation at every exponent: 1e20 becomes a 1 with twenty zeros,
    // where DoubleToText gives "1e+20". NaN and infinities keep their words.
    return ShortestText(
        value, 17, [value](const char* t) { return std::strtod(t, nullptr) == value; }, true);
}

}  // namespace fw
