// The value forms in which table and save values travel as text, and the
// 32-bit wrap-around arithmetic done on them. Parsing never depends on the
// user's locale. Rule for callers: a text that is not of the form raises
// FormatError, a well-formed value out of range raises OverflowError; both are
// host::GameError and their message quotes the text.
//
// Accepted syntax (blank = ASCII space, tab, CR, LF, VT, FF):
//   integer  [blanks] [+|-] digits [blanks]            32-bit signed, decimal only
//   decimal  [blanks] [+|-] mantissa [exponent] [blanks]
//            mantissa = digits [. [digits]] | . digits  (the point is always '.')
//            exponent = (e|E) [+|-] digits
//            read as the nearest 32-bit float; a value beyond the float range
//            is an overflow, a value too small for it rounds towards zero
//   boolean  [blanks] true|false [blanks]              in any letter case
// Never accepted: hexadecimal, "inf", "nan", digit grouping, a comma as the
// decimal point, blanks between the sign and the digits, an empty text.
//
// Comma lists split at every ',' and trim nothing: "" is one empty entry,
// "1,,2" has an empty middle entry (which then fails to parse as a number).
// Colours are comma lists of exactly four integers 0 to 255 (red, green, blue,
// alpha); each channel is divided by 255.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/error.h"

namespace fw {

// A text that is not of the form asked for.
class FormatError : public host::GameError {
public:
    using host::GameError::GameError;
};

// A well-formed value that does not fit the type asked for.
class OverflowError : public host::GameError {
public:
    using host::GameError::GameError;
};

std::int32_t ParseInt(std::string_view text);
float ParseFloat(std::string_view text);
bool ParseBool(std::string_view text);

// Splits at every `separator`, keeping empty parts and blanks ("a,,b " gives
// "a", "", "b "); an empty text gives one empty part.
std::vector<std::string> SplitAt(std::string_view text, char separator);
std::vector<std::string> SplitCommas(std::string_view text);
std::vector<std::int32_t> ParseIntList(std::string_view text);
std::vector<float> ParseFloatList(std::string_view text);

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(Colour x, Colour y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};
Colour ParseColour(std::string_view text);

// Two's complement wrap-around, as the 32-bit arithmetic of the tables and
// winnings is defined; never signed overflow.
constexpr std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The text quoted for an error message: "text" in double quotes.
std::string Quoted(std::string_view text);

// Float to text and back in the C locale whatever the process locale is.
// FloatToText writes the shortest text that reads back to the same float:
// plain for decimal exponents -5 to 14 ("0.1", "100", "-0", "0.00001"),
// scientific beyond ("1e-06", "3.4e+38"); infinities and NaN are written as
// "inf", "-inf" and "nan" (they never parse back).
std::string FloatToText(float value);
// Same for double, shortest that reads back to the same double.
std::string DoubleToText(double value);

}  // namespace fw
