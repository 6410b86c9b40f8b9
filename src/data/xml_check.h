// Strict well-formedness check of a save file's raw XML text, for the faults
// the XML library lets through: a bare "&" or an unknown entity, a raw
// control character, "<" in an attribute value, "]]>" in text, "--" inside a
// comment, and unterminated markup. The library still parses the text
// afterwards and checks everything else (names, nesting, matching tags).
// Rule for callers: run it on the text before the library parses it.
//
// Deviation from XML 1.0, on purpose: character references to control
// characters (&#1;) are accepted, because that is how the save writer keeps a
// control character in a value; the raw character is refused. The text is
// taken as UTF-8 or a single-byte encoding; UTF-16 and UTF-32 are refused
// (saves are written in UTF-8).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace data {

// The first fault with its byte offset ("a bare & at byte 12"), or none.
std::optional<std::string> FindXmlFault(std::string_view text);

}  // namespace data
