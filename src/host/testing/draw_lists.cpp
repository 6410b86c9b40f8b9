// Draw lists compared item for item.
#include "host/testing/draw_lists.h"

#include <sstream>

namespace host::testing {

namespace {
// Corners are matched by position, so the same four points listed from a different starting corner
// count as a difference.
bool SameCorners(const Vec2 (&a)[4], const Vec2 (&b)[4]) {
    for (int i = 0; i < 4; ++i) {
        if (!(a[i] == b[i])) return false;
    }
    return true;
}

// The first field in which two commands differ, or null.
const char* FieldDifference(const DrawCommand& a, const DrawCommand& b) {
    // The first mismatch wins: a command that differs in both kind and colour is reported as
    // "kind".
    if (a.kind != b.kind) return "kind";
    if (a.shape != b.shape) return "shape";
    if (a.layer != b.layer || a.order != b.order) return "key";
    if (a.sequence != b.sequence) return "sequence";
    // Only the command's own clip value is compared here; the clip entries are compared at the end
    // of DrawListDifference.
    if (a.clip != b.clip) return "clip";
    if (!(a.color == b.color)) return "colour";
    if (!SameCorners(a.quad, b.quad)) return "corners";
    if (!SameCorners(a.uv, b.uv)) return "texture coordinates";
    if (a.radius != b.radius) return "radius";
    if (a.texture != b.texture) return "texture";
    if (a.font != b.font || a.fontSize != b.fontSize || a.ascent != b.ascent || a.descent != b.descent) return "font";
    if (a.first != b.first || a.count != b.count) return "range";
    return nullptr;
}
}  // namespace

// Returns at the first difference, going from list-wide values to commands and then to the
// vertices, glyphs and clips.
std::string DrawListDifference(const DrawList& got, const DrawList& want) {
    std::ostringstream out;
    if (!(got.LogicalSize() == want.LogicalSize())) return "logical size";
    if (!(got.ClearColor() == want.ClearColor())) return "clear colour";
    const auto& a = got.Commands();
    const auto& b = want.Commands();
    // Walking the shared length first lets a differing command be named before a count mismatch.
    // Lists of 5 and 7 commands that differ at index 3 report command 3, not the counts.
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (const char* field = FieldDifference(a[i], b[i])) {
            out << "command " << i << " of " << a.size() << "/" << b.size() << ": " << field << " (at "
                << a[i].quad[3].x << "," << a[i].quad[3].y << " / " << b[i].quad[3].x << "," << b[i].quad[3].y << ")";
            return out.str();
        }
    }
    // Reached only when the shared commands all match, so one list is the start of the other.
    if (a.size() != b.size()) {
        out << a.size() << " commands, want " << b.size();
        return out.str();
    }
    const auto& va = got.Vertices();
    const auto& vb = want.Vertices();
    // Equal sizes are settled before the loop, which indexes both vectors with one bound. The
    // glyph and clip checks do the same.
    if (va.size() != vb.size()) return "vertex count";
    for (std::size_t i = 0; i < va.size(); ++i) {
        if (!(va[i] == vb[i])) return "vertex " + std::to_string(i);
    }
    const auto& ga = got.Glyphs();
    const auto& gb = want.Glyphs();
    if (ga.size() != gb.size()) return "glyph count";
    for (std::size_t i = 0; i < ga.size(); ++i) {
        const DrawGlyph &x = ga[i], &y = gb[i];
        if (x.codepoint != y.codepoint || x.glyph != y.glyph || x.x != y.x || x.y != y.y || x.advance != y.advance) {
            return "glyph " + std::to_string(i);
        }
    }
    const auto& ca = got.Clips();
    const auto& cb = want.Clips();
    if (ca.size() != cb.size()) return "clip count";
    for (std::size_t i = 0; i < ca.size(); ++i) {
        if (!(ca[i] == cb[i])) return "clip " + std::to_string(i);
    }
    return "";
}

}  // namespace host::testing
