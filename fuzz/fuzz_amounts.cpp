// Amount texts ("1.23k", "999") read by SysConvert::StrToNum, and amounts
// shown by NumToStr and read back. Properties: a text is read or refused with
// FormatError / OverflowError only; every amount from 0 to 2^31 - 1 shows as
// a text that reads back without error, within the rounding of its unit; an
// amount below 1000 (negatives included) reads back exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/sys_convert.h"
#include "framework/value_forms.h"

namespace {

// Reads `text`, which may be refused, but only with the two value-form errors.
void ReadAny(const std::string& text) {
    try {
        (void)fw::SysConvert::StrToNum(text);
    } catch (const fw::FormatError&) {
    } catch (const fw::OverflowError&) {
    }
}

void CheckRoundTrip(std::int64_t num) {
    const std::string shown = fw::SysConvert::NumToStr(num);
    if (num < 1000) {
        if (num < INT32_MIN) {
            ReadAny(shown);  // beyond the 32-bit plain reading: an overflow is allowed
            return;
        }
        if (fw::SysConvert::StrToNum(shown) != num) std::abort();
        return;
    }
    if (num > INT32_MAX) {
        ReadAny(shown);
        return;
    }
    const std::int64_t back = fw::SysConvert::StrToNum(shown);  // must not raise
    const double unit = num >= 1000000000 ? 1e9 : num >= 1000000 ? 1e6 : 1e3;
    // Two decimals of the unit (half a hundredth either way), plus the error
    // of the single-precision division and product (a few ulps of the amount).
    const double allowed = 0.005 * unit + static_cast<double>(num) * 4e-7 + 1;
    const double diff = static_cast<double>(back) - static_cast<double>(num);
    if (diff > allowed || diff < -allowed) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    ReadAny(std::string(reinterpret_cast<const char*>(bytes), size));
    if (size >= 8) {
        std::int64_t num = 0;
        std::memcpy(&num, bytes, sizeof num);
        CheckRoundTrip(num);
        CheckRoundTrip(num & 0x7fffffff);  // the game's amounts: 0 to 2^31 - 1
        CheckRoundTrip(num % 1000);
    }
    return 0;
}
