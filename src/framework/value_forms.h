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
// alpha); each channel is divided by 255. A colour held as an integer list
// (the data center's ObjFlowColor, CupWaterColor) is made of its first four
// entries by ColourOf.
//
// Every parser takes an optional `source` naming where the text comes from
// (table or file, row or record, field); a fault's message starts with it.
//
// NOTE: the data center's value arrays (GeaValue, GearChangeTime,
// CreateInterval, CupIds, ...) hold what the tables hold, which may be fewer
// entries than a reader expects. Read entries with At(list, i, "GeaValue"),
// never with [] : a short row then raises GameError inside the step that reads
// it instead of reading past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/error.h"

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

std::int32_t ParseInt(std::string_view text, std::string_view source = {});
float ParseFloat(std::string_view text, std::string_view source = {});
bool ParseBool(std::string_view text, std::string_view source = {});

// Splits at every `separator`, keeping empty parts and blanks ("a,,b " gives
// "a", "", "b "); an empty text gives one empty part.
std::vector<std::string> SplitAt(std::string_view text, char separator);
std::vector<std::string> SplitCommas(std::string_view text);
// A fault names the entry ("entry 2 of "1,,2"").
std::vector<std::int32_t> ParseIntList(std::string_view text, std::string_view source = {});
std::vector<float> ParseFloatList(std::string_view text, std::string_view source = {});
// The same into `out`, cleared first with its capacity kept: no allocation
// once `out` has held a list that long (the per-pour and per-placement
// readers of the data center use these).
void ParseIntListInto(std::string_view text, std::vector<std::int32_t>& out, std::string_view source = {});
void ParseFloatListInto(std::string_view text, std::vector<float>& out, std::string_view source = {});

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(Colour x, Colour y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};
Colour ParseColour(std::string_view text, std::string_view source = {});
// The colour of an integer list: its first four entries (red, green, blue,
// alpha), each divided by 255; later entries are ignored. Fewer than four
// entries, or a channel outside 0 to 255, raises host::GameError naming `name`.
Colour ColourOf(const std::vector<std::int32_t>& list, std::string_view name);

// Checked access to a value array: entry `index` of `list`, or host::GameError
// naming the array `name`, the index and the entry count.
[[noreturn]] void RaiseNoEntry(std::string_view name, std::int64_t index, std::size_t count);
template <typename T>
const T& At(const std::vector<T>& list, std::int64_t index, std::string_view name) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= list.size()) RaiseNoEntry(name, index, list.size());
    return list[static_cast<std::size_t>(index)];
}
template <typename T>
T& At(std::vector<T>& list, std::int64_t index, std::string_view name) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= list.size()) RaiseNoEntry(name, index, list.size());
    return list[static_cast<std::size_t>(index)];
}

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
// The shortest text that reads back to the same double, always in plain
// notation ("0.0000001" for 1e-7, "150000000000000000000" for 1.5e20); zero,
// negative zero included, is "0".
std::string PlainDoubleText(double value);

}  // namespace fw
