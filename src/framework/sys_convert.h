// Amounts shown with the units "k", "m" and "b" and read back. Both directions
// use a '.' point whatever the user's locale. Rule for callers: reading back a
// shown amount yields the rounded amount (1234 -> "1.23k" -> 1230), and a text
// that is not an amount raises FormatError / OverflowError (value_forms.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

class SysConvert {
public:
    // Below 1000 (and every negative number): the plain decimal. Otherwise the
    // amount divided in single precision by 1e3, 1e6 or 1e9, rounded to two
    // decimals with ties to even, trailing zeros dropped, plus the unit.
    static std::string NumToStr(std::int64_t num);

    // A text ending in "k", "m" or "b": the decimal before the first occurrence
    // of that letter times 1e3, 1e6 or 1e9 in single precision, truncated
    // toward zero. Any other text: a 32-bit decimal integer. A product outside
    // the 64-bit range raises OverflowError.
    static std::int64_t StrToNum(std::string_view str);
};

}  // namespace fw
