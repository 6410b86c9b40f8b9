// The JSON tree of the table loader is the runtime's value tree: members in
// file order, every number's text exactly as written ("1.50" stays "1.50"),
// integers as their decimal text (so "-0" reads "0"), nesting bounded.
#pragma once

#include <string>
#include <string_view>

#include "host/value.h"

namespace data {

using JsonValue = host::Value;

// Parses a JSON text. Raises host::GameError naming `what` (the asset) and the
// position and cause when the text is not valid JSON or nests deeper than 64.
JsonValue ParseJson(std::string_view text, const std::string& what);

}  // namespace data
