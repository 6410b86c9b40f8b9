// Unit texts of amounts. The rounded quotient is written from its integer
// count of hundredths, which is exact and needs no locale.
#include "framework/sys_convert.h"

#include <cmath>

#include "framework/value_forms.h"

namespace fw {

namespace {

void AppendDecimal(std::string& out, std::uint64_t v) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

std::string SysConvert::NumToStr(std::int64_t num) {
    float divisor;
    char unit;
    if (num >= 1000000000) {
        divisor = 1e9f, unit = 'b';
    } else if (num >= 1000000) {
        divisor = 1e6f, unit = 'm';
    } else if (num >= 1000) {
        divisor = 1e3f, unit = 'k';
    } else {
        std::string out;
        if (num < 0) out.push_back('-');
        // Magnitude through unsigned arithmetic: -INT64_MIN does not fit int64.
        AppendDecimal(out, num < 0 ? 0 - static_cast<std::uint64_t>(num) : static_cast<std::uint64_t>(num));
        return out;
    }
    const float quotient = static_cast<float>(num) / divisor;
    // Exact in double: a 24-bit mantissa times 100. nearbyint rounds ties to
    // even in the default rounding mode.
    const double hundredths = std::nearbyint(static_cast<double>(quotient) * 100.0);
    // quotient < 9.3e9 here, so the count fits easily.
    const auto count = static_cast<std::uint64_t>(hundredths);
    std::string out;
    AppendDecimal(out, count / 100);
    const unsigned frac = static_cast<unsigned>(count % 100);
    if (frac != 0) {
        out.push_back('.');
        out.push_back(static_cast<char>('0' + frac / 10));
        if (frac % 10 != 0) out.push_back(static_cast<char>('0' + frac % 10));
    }
    out.push_back(unit);
    return out;
}

std::int64_t SysConvert::StrToNum(std::string_view str) {
    if (str.empty()) throw FormatError("not an amount: " + Quoted(str));
    const char last = str.back();
    float factor = 0;
    if (last == 'm') {
        factor = 1e6f;
    } else if (last == 'k') {
        factor = 1e3f;
    } else if (last == 'b') {
        factor = 1e9f;
    } else {
        return ParseInt(str);
    }
    const float value = ParseFloat(str.substr(0, str.find(last)));
    const float product = value * factor;
    // Outside [-2^63, 2^63) (infinities included) the truncation is undefined.
    if (!(product >= -0x1p63f && product < 0x1p63f)) {
        throw OverflowError("amount out of the 64-bit range: " + Quoted(str));
    }
    return static_cast<std::int64_t>(product);
}

}  // namespace fw
