// JSON text written from a Value: the settings file, the native side's reports
// and the save export. The layout is fixed because stored files and reports
// are compared and read back byte by byte: object members in byte order of
// their keys, numbers written as integers when they were read as integers and
// otherwise in the shortest form that reads back to the same double (always
// with a point or an exponent: "1.0", "0.0001", "1e-05", "1e+20"; NaN and
// infinities as null), strings escaped only where JSON requires it (quote,
// backslash, control characters; "/" and non-ASCII as they are) and invalid
// UTF-8 in them replaced by U+FFFD, one per maximal invalid subpart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/value.h"

namespace host::json {

// The whole value; `indent` < 0 writes it on one line without blanks
// ({"a":1,"b":[true]}), 0 or more puts each member and item on a line of its
// own indented by that many spaces per level with ": " after keys.
std::string Write(const Value& value, int indent = -1);
void Append(std::string& out, const Value& value, int indent = -1);

// `text` as a JSON string, quotes included.
void AppendString(std::string& out, std::string_view text);

// A double in the writer's number form.
std::string DoubleText(double value);

// The integer a number was read as: its text is a whole number (no point, no
// exponent) that fits 64 bits signed. None for any other number (a whole
// number above the signed range included) and for a value that is no number.
std::optional<std::int64_t> AsInteger(const Value& value);

}  // namespace host::json
