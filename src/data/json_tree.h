// The JSON tree of the table loader is the runtime's value tree: members in
// file order, every number's text as written, nesting bounded. What a table
// stores of a member is TableText: a string unchanged, a number as its decimal
// text ("3.0" and "1e3" are stored "3" and "1000"), so integer fields and keys
// read the same however the number was written.
#pragma once

#include <string>
#include <string_view>

#include "host/core/value.h"

namespace data {

using JsonValue = host::Value;

// Parses a JSON text. Raises host::GameError naming `what` (the asset) and the
// position and cause when the text is not valid JSON or nests deeper than 64.
JsonValue ParseJson(std::string_view text, const std::string& what);

// The decimal text of a JSON number written `written` (read as `value`):
// a whole number is its digits, exactly as written whatever its size
// ("3.0" -> "3", "1.5e20" -> "150000000000000000000", "-0" -> "0"); any other
// number is the shortest text without an exponent that reads back to the same
// double ("1.50" -> "1.5", "1e-7" -> "0.0000001").
std::string NumberText(std::string_view written, double value);

// What a table stores of a string or number member: a string unchanged, a
// number as NumberText.
std::string TableText(const JsonValue& v);

}  // namespace data
