// Any bytes as a table or save value, read in every value form the data
// centre applies (integer, decimal, boolean, comma lists, colour).
// Properties: a text is read or refused with FormatError / OverflowError
// only; the integer reader accepts exactly the documented syntax and range
// (checked against a plain reference reader); an accepted decimal has the
// value strtof gives; splitting loses nothing; lists read entry by entry; a
// colour is four channels 0 to 255 over 255; written integers and floats read
// back to the same value.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/value_forms.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Refusals must be the two value-form errors; anything else escapes and
// stops the fuzzer.
template <typename F>
auto Try(F&& read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const fw::FormatError&) {
    } catch (const fw::OverflowError&) {
    }
    return std::nullopt;
}

enum class Verdict { Ok, Format, Overflow };

// The documented integer syntax, read digit by digit.
Verdict ReferenceInt(std::string_view text, std::int64_t& out) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return Verdict::Format;
    std::int64_t v = 0;
    bool big = false;
    for (char c : s) {
        if (c < '0' || c > '9') return Verdict::Format;
        if (!big) v = v * 10 + (c - '0');
        if (v > (std::int64_t{1} << 32)) big = true;
    }
    if (negative) v = -v;
    if (big || v < INT32_MIN || v > INT32_MAX) return Verdict::Overflow;
    out = v;
    return Verdict::Ok;
}

void CheckInt(std::string_view text) {
    std::int64_t expected = 0;
    const Verdict verdict = ReferenceInt(text, expected);
    try {
        const std::int32_t v = fw::ParseInt(text);
        if (verdict != Verdict::Ok || v != expected) std::abort();
        if (fw::ParseInt(std::to_string(v)) != v) std::abort();
    } catch (const fw::OverflowError&) {
        if (verdict != Verdict::Overflow) std::abort();
    } catch (const fw::FormatError&) {
        if (verdict != Verdict::Format) std::abort();
    }
}

void CheckFloat(std::string_view text) {
    const auto v = Try([&] { return fw::ParseFloat(text); });
    if (!v) return;
    if (!std::isfinite(*v)) std::abort();  // "inf" and "nan" are never accepted
    const std::string trimmed(Trim(text));
    errno = 0;
    char* end = nullptr;
    const float ref = std::strtof(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size()) std::abort();  // accepted what strtof would not read whole
    if (ref != *v) std::abort();
    const float back = fw::ParseFloat(fw::FloatToText(*v));
    if (back != *v || std::signbit(back) != std::signbit(*v)) std::abort();
}

void CheckBool(std::string_view text) {
    std::string lower(Trim(text));
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const auto v = Try([&] { return fw::ParseBool(text); });
    if (v.has_value() != (lower == "true" || lower == "false")) std::abort();
    if (v && *v != (lower == "true")) std::abort();
}

void CheckLists(std::string_view text) {
    const std::vector<std::string> parts = fw::SplitCommas(text);
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) joined += (i ? "," : "") + parts[i];
    if (joined != text) std::abort();
    std::size_t commas = 0;
    for (char c : text) commas += c == ',';
    if (parts.size() != commas + 1) std::abort();

    const auto ints = Try([&] { return fw::ParseIntList(text); });
    bool allInts = true;
    for (const std::string& p : parts) allInts = allInts && Try([&] { return fw::ParseInt(p); }).has_value();
    if (ints.has_value() != allInts) std::abort();
    if (ints) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if ((*ints)[i] != fw::ParseInt(parts[i])) std::abort();
        }
    }
    const auto floats = Try([&] { return fw::ParseFloatList(text); });
    if (floats && floats->size() != parts.size()) std::abort();

    const auto colour = Try([&] { return fw::ParseColour(text); });
    if (colour) {
        if (!ints || ints->size() != 4) std::abort();
        const float want[4] = {(*ints)[0] / 255.0f, (*ints)[1] / 255.0f, (*ints)[2] / 255.0f, (*ints)[3] / 255.0f};
        for (std::int32_t c : *ints) {
            if (c < 0 || c > 255) std::abort();
        }
        if (!(*colour == fw::Colour{want[0], want[1], want[2], want[3]})) std::abort();
    } else if (ints && ints->size() == 4) {
        bool inRange = true;
        for (std::int32_t c : *ints) inRange = inRange && c >= 0 && c <= 255;
        if (inRange) std::abort();  // a good colour refused
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const bool cLocale = std::setlocale(LC_ALL, "C") != nullptr;
    (void)cLocale;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    CheckInt(text);
    CheckFloat(text);
    CheckBool(text);
    CheckLists(text);
    if (size >= 4) {
        float f = 0;
        std::memcpy(&f, bytes, sizeof f);
        const std::string written = fw::FloatToText(f);
        const auto back = Try([&] { return fw::ParseFloat(written); });
        if (std::isfinite(f) && (!back || *back != f || std::signbit(*back) != std::signbit(f))) std::abort();
        if (!std::isfinite(f) && back) std::abort();
    }
    return 0;
}
