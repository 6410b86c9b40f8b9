// The draw list's wire copy for the browser page: one flat float array the
// page reads through a Float32Array view of the program's memory, plus the
// table that gives textures and fonts small integer ids (the page loads each
// file once, by the path the id stands for).
//
// Layout (every integer is exact in float32):
//   header, kHeaderFloats: [0] version (kVersion), [1] commands C, [2] glyphs
//     G, [3] vertices V, [4] clips K, [5] logical width, [6] logical height,
//     [7..10] clear colour r, g, b, a, [11..15] 0
//   C commands of kCommandFloats, painter's order: [0] kind (DrawKind),
//     [1] shape (DrawShape), [2] clip (0 none, else 1-based), [3..6] colour,
//     [7..14] quad corners x, y (bottom-left, bottom-right, top-right,
//     top-left), [15..22] their uv, [23] radius, [24] texture id (-1 none),
//     [25] font id (-1 none), [26] font size, [27] ascent, [28] descent,
//     [29] first, [30] count, [31] 0
//   G glyphs of 4: code point, pen x, pen y (baseline), advance
//   V vertices of 2: x, y
//   K clips of 4: x, y, width, height
// Rule a caller must know: ids are given out per distinct file path for the
// life of the table and never reused, so a page may cache by id; a texture
// without a file (a stand-in for a missing picture) has id -1 and is drawn
// in its tint. Encoding allocates nothing once `out` and the table have
// held a frame that large. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/draw/draw_list.h"

namespace web_front {

inline constexpr int kWireVersion = 1;
inline constexpr std::size_t kHeaderFloats = 16;
inline constexpr std::size_t kCommandFloats = 32;
inline constexpr std::size_t kGlyphFloats = 4;
inline constexpr std::size_t kVertexFloats = 2;
inline constexpr std::size_t kClipFloats = 4;

// Small integer ids for files, in order of first use (0, 1, 2, ...).
class AssetIds {
public:
    // -1 for an empty path.
    int IdOf(const std::filesystem::path& file);
    // The id of a texture's file. A made texture's picture is written the
    // first time, as a PNG under the made folder at its resource path (where
    // the page's painter reads it by path, like a shipped one); one that
    // cannot be made gets one error line and the placeholder checker there.
    // With no made folder a made texture is written nowhere.
    int IdOf(const host::Texture& texture);
    void SetMadeFolder(std::filesystem::path folder) { madeFolder_ = std::move(folder); }
    // The path of an id given out; "" for any other number.
    const std::string& PathOf(int id) const;
    std::size_t Size() const { return paths_.size(); }

private:
    std::map<std::string, int, std::less<>> ids_;
    std::vector<std::string> paths_;
    std::filesystem::path madeFolder_;
    std::map<std::string, int, std::less<>> madeIds_;  // made textures' resource paths
};

// Writes `list` (already in painter's order: Finish() called) into `out`,
// replacing what it held.
void EncodeDrawList(const host::DrawList& list, AssetIds& textures, AssetIds& fonts, std::vector<float>& out);

// The wire read back, for tests and tools: commands with ids instead of
// textures and fonts. Raises host::GameError naming the fault when the array
// is shorter than its header says or the version is not kWireVersion.
struct WireCommand {
    host::DrawCommand command;  // texture and font left null
    int texture = -1;
    int font = -1;
};
struct WireFrame {
    host::Vec2 logicalSize;
    host::Color clearColor;
    std::vector<WireCommand> commands;
    std::vector<host::DrawGlyph> glyphs;  // glyph index left 0: the page does not need it
    std::vector<host::Vec2> vertices;
    std::vector<host::DrawRect> clips;
};
WireFrame DecodeWire(const float* data, std::size_t count);

}  // namespace web_front
