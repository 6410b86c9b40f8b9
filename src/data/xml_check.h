// Strict well-formedness check of a save file's raw XML text, for the faults
// the XML library lets through: a bare "&" or an unknown entity, a raw
// control character, "<" in an attribute value, "]]>" in text, "--" inside a
// comment, and unterminated markup. The library still parses the text
// afterwards and checks everything else (names, nesting, matching tags).
// Rule for callers: run it on the text before the library parses it.
//
// Deviation from XML 1.0, on purpose: character references to control
// characters (&#1;) are accepted, because that is how the save writer keeps a
// control character in a value; the raw character is refused. Saves are
// written in UTF-8, so the text must be well-formed UTF-8 (no overlong forms,
// surrogates or bytes of another encoding; UTF-16 and UTF-32 are refused)
// unless its declaration names ISO-8859-1, which the reader decodes (older
// saves). An XML declaration, when there is one, must stand at the very
// start and say version "1.0", an encoding (if any) of UTF-8, ISO-8859-1 or
// latin1 spelt right in any case, and a standalone flag (if any) of yes or no.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace data {

// The first fault with its byte offset ("a bare & at byte 12"), or none.
std::optional<std::string> FindXmlFault(std::string_view text);

}  // namespace data
