// Draw lists compared item for item, for tests that hold a fast way of
// building a list to a plain one: every command with every field (kind,
// shape, key, sequence, clip, colour, corners, texture coordinates, radius,
// texture, font and glyph range), the vertices, glyphs and clips they point
// into, the clear colour and the logical size. Floats compare with ==.
#pragma once

#include <string>

#include "host/draw/draw_list.h"

namespace host::testing {

// "" when `got` and `want` are the same list; otherwise where they first
// differ, in words.
std::string DrawListDifference(const DrawList& got, const DrawList& want);

}  // namespace host::testing
