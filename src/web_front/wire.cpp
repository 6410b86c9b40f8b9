// The draw list's wire copy; see wire.h.
#include "web_front/wire.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include "host/core/error.h"
#include "host/core/log.h"
#include "host/io/storage.h"

namespace web_front {

// Ids double as indexes into paths_: the new id is the table's size before the push, so with two
// files known the third gets 2, and PathOf needs no search. Removing or reordering entries would
// make ids already given out point at other files. Paths are compared as text, so two spellings of
// one file get two ids.
int AssetIds::IdOf(const std::filesystem::path& file) {
    if (file.empty()) return -1;
    const std::string& key = file.native();
    if (auto it = ids_.find(key); it != ids_.end()) return it->second;
    const int id = static_cast<int>(paths_.size());
    paths_.push_back(key);
    ids_.emplace(key, id);
    return id;
}

namespace {

// The 8 x 8 magenta and black checker every painter draws for a missing picture.
std::string CheckerPng() {
    constexpr int kSide = 8;
    // The zero fill leaves the green channel at 0 and the alpha at 0 too, so the loop has to set
    // alpha for each pixel, black ones included.
    std::vector<std::uint8_t> px(kSide * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>(y * kSide + x) * 4];
            // Shifting drops the lowest bit, which makes each square two pixels wide: (2, 0) gives
            // 1 + 0, odd, so black; (2, 2) gives 1 + 1, even, so magenta.
            const bool magenta = ((x >> 1) + (y >> 1)) % 2 == 0;
            p[0] = p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    }
    return host::EncodePng(kSide, kSide, px);
}

}  // namespace

int AssetIds::IdOf(const host::Texture& texture) {
    if (!texture.made || madeFolder_.empty()) return IdOf(texture.file);
    // Looked up by resource path: no path is built for a picture already handed over (every frame).
    if (auto it = madeIds_.find(texture.path); it != madeIds_.end()) return it->second;
    // The suffix is appended as text, not set with replace_extension, so a dot inside the resource
    // path survives.
    const std::filesystem::path file = madeFolder_ / (texture.path + ".png");
    std::string png;
    try {
        png = host::EncodePng(texture.width, texture.height, host::DecodePixels(texture));
    } catch (const std::exception& e) {
        host::log::Error(std::string(e.what()) + "; drawn as a placeholder");
        png = CheckerPng();
    }
    try {
        // With an error code the call does not throw, so a failure here still lets the write be
        // tried.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        host::WriteFileAtomic(file, png);
    } catch (const std::exception& e) {
        host::log::Error("texture \"" + texture.path + "\": cannot be handed to the painter: " + e.what());
    }
    // The id is given and remembered even when the write failed. Otherwise the picture would be
    // encoded again, and its error line logged again, on every later lookup.
    const int id = IdOf(file);
    madeIds_.emplace(texture.path, id);
    return id;
}

// The reference points into paths_, so a later IdOf that adds a file can invalidate it.
const std::string& AssetIds::PathOf(int id) const {
    static const std::string none;
    if (id < 0 || static_cast<std::size_t>(id) >= paths_.size()) return none;
    return paths_[static_cast<std::size_t>(id)];
}

namespace {

float F(std::size_t n) { return static_cast<float>(n); }

}  // namespace

void EncodeDrawList(const host::DrawList& list, AssetIds& textures, AssetIds& fonts, std::vector<float>& out) {
    const auto& commands = list.Commands();
    const auto& glyphs = list.Glyphs();
    const auto& vertices = list.Vertices();
    const auto& clips = list.Clips();
    // Sized once for the whole frame, since p below points into this storage and a later resize
    // could leave it dangling. Two commands, five glyphs, four vertices and one clip take 16 + 64
    // + 20 + 8 + 4 = 112 floats. The zeros also fill the reserved slots that are not written
    // below.
    out.assign(kHeaderFloats + commands.size() * kCommandFloats + glyphs.size() * kGlyphFloats +
                   vertices.size() * kVertexFloats + clips.size() * kClipFloats,
               0.f);
    float* p = out.data();
    const host::Color clear = list.ClearColor();
    p[0] = static_cast<float>(kWireVersion);
    p[1] = F(commands.size());
    p[2] = F(glyphs.size());
    p[3] = F(vertices.size());
    p[4] = F(clips.size());
    p[5] = list.LogicalSize().x;
    p[6] = list.LogicalSize().y;
    p[7] = clear.r;
    p[8] = clear.g;
    p[9] = clear.b;
    p[10] = clear.a;
    p += kHeaderFloats;
    for (const host::DrawCommand& c : commands) {
        p[0] = static_cast<float>(static_cast<int>(c.kind));
        p[1] = static_cast<float>(static_cast<int>(c.shape));
        p[2] = static_cast<float>(c.clip);
        p[3] = c.color.r;
        p[4] = c.color.g;
        p[5] = c.color.b;
        p[6] = c.color.a;
        // Corners are interleaved x, y: the last one (i = 3) lands in 13 and 14, its uv in 21 and
        // 22, just before the radius.
        for (int i = 0; i < 4; ++i) {
            p[7 + 2 * i] = c.quad[i].x;
            p[8 + 2 * i] = c.quad[i].y;
            p[15 + 2 * i] = c.uv[i].x;
            p[16 + 2 * i] = c.uv[i].y;
        }
        p[23] = c.radius;
        p[24] = static_cast<float>(c.texture ? textures.IdOf(*c.texture) : -1);
        p[25] = static_cast<float>(c.font ? fonts.IdOf(c.font->Path()) : -1);
        p[26] = c.fontSize;
        p[27] = c.ascent;
        p[28] = c.descent;
        // This lookup can do more than read the table: a made texture met for the first time is
        // encoded and written to disk here.
        p[29] = static_cast<float>(c.first);
        p[30] = static_cast<float>(c.count);
        p += kCommandFloats;
    }
    for (const host::DrawGlyph& g : glyphs) {
        p[0] = static_cast<float>(g.codepoint);
        p[1] = g.x;
        p[2] = g.y;
        p[3] = g.advance;
        p += kGlyphFloats;
    }
    for (const host::Vec2& v : vertices) {
        p[0] = v.x;
        p[1] = v.y;
        p += kVertexFloats;
    }
    for (const host::DrawRect& r : clips) {
        p[0] = r.x;
        p[1] = r.y;
        p[2] = r.width;
        p[3] = r.height;
        p += kClipFloats;
    }
}

namespace {

// A count from the header: a whole number from 0 up.
std::size_t Count(float f, const char* what) {
    // Written as !(f >= 0) so that NaN is refused along with negatives. The upper limit keeps the
    // caller's size sum from wrapping: four counts of 1e8 need about 4.2e9 floats, which fits even
    // a 32-bit size_t.
    if (!(f >= 0) || f > 1e8f || std::floor(f) != f) {
        throw host::GameError(std::string("draw wire: the ") + what + " count is not a whole number");
    }
    return static_cast<std::size_t>(f);
}

}  // namespace

// `count` is in floats, not bytes. The header length is tested before any element is read.
WireFrame DecodeWire(const float* data, std::size_t count) {
    if (count < kHeaderFloats) throw host::GameError("draw wire: shorter than its header");
    if (data[0] != static_cast<float>(kWireVersion)) throw host::GameError("draw wire: unknown version");
    const std::size_t nc = Count(data[1], "command"), ng = Count(data[2], "glyph"), nv = Count(data[3], "vertex"),
                      nk = Count(data[4], "clip");
    const std::size_t need =
        kHeaderFloats + nc * kCommandFloats + ng * kGlyphFloats + nv * kVertexFloats + nk * kClipFloats;
    // A longer array is accepted and its tail ignored. Past this check the loops read without
    // further bounds tests.
    if (count < need) throw host::GameError("draw wire: shorter than its header says");
    WireFrame f;
    f.logicalSize = {data[5], data[6]};
    f.clearColor = {data[7], data[8], data[9], data[10]};
    const float* p = data + kHeaderFloats;
    for (std::size_t i = 0; i < nc; ++i, p += kCommandFloats) {
        WireCommand w;
        host::DrawCommand& c = w.command;
        c.kind = static_cast<host::DrawKind>(static_cast<int>(p[0]));
        c.shape = static_cast<host::DrawShape>(static_cast<int>(p[1]));
        c.clip = static_cast<std::uint32_t>(p[2]);
        c.color = {p[3], p[4], p[5], p[6]};
        for (int k = 0; k < 4; ++k) {
            c.quad[k] = {p[7 + 2 * k], p[8 + 2 * k]};
            c.uv[k] = {p[15 + 2 * k], p[16 + 2 * k]};
        }
        c.radius = p[23];
        // Read through a signed int so that -1 for none survives.
        w.texture = static_cast<int>(p[24]);
        w.font = static_cast<int>(p[25]);
        c.fontSize = p[26];
        c.ascent = p[27];
        c.descent = p[28];
        c.first = static_cast<std::uint32_t>(p[29]);
        c.count = static_cast<std::uint32_t>(p[30]);
        f.commands.push_back(w);
    }
    // p carries on from where the commands ended, so these loops must keep the encoder's block
    // order.
    for (std::size_t i = 0; i < ng; ++i, p += kGlyphFloats) {
        host::DrawGlyph g;
        g.codepoint = static_cast<char32_t>(p[0]);
        g.x = p[1];
        g.y = p[2];
        g.advance = p[3];
        f.glyphs.push_back(g);
    }
    for (std::size_t i = 0; i < nv; ++i, p += kVertexFloats) f.vertices.push_back({p[0], p[1]});
    for (std::size_t i = 0; i < nk; ++i, p += kClipFloats) f.clips.push_back({p[0], p[1], p[2], p[3]});
    return f;
}

}  // namespace web_front
