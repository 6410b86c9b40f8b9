// TrueType tables read with every offset checked against the file: the font
// check before stb_truetype sees a font, and the per-character lookups.
#include "host/draw/sfnt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace host::sfnt {

namespace {

// Reads big-endian numbers at absolute offsets; a read outside the file
// gives 0 and marks the reader bad, so a lookup can give up at its end.
class Reader {
public:
    // Borrows the bytes without copying; they must outlive the reader. The bad mark is never
    // cleared, so one Bad() test after a series of reads covers all of them.
    Reader(const unsigned char* data, std::size_t size) : d_(data), size_(size) {}
    // Compares by subtraction so that a huge offset cannot wrap past the test, and the first
    // condition keeps the subtraction from going below zero. With 100 bytes, a read of 4 at 98
    // fails because only 2 remain.
    bool Has(std::uint64_t at, std::uint64_t n) const { return at <= size_ && n <= size_ - at; }
    std::uint32_t U8(std::uint64_t at) {
        if (!Has(at, 1)) return Fail();
        return d_[at];
    }
    std::uint32_t U16(std::uint64_t at) {
        if (!Has(at, 2)) return Fail();
        return (std::uint32_t{d_[at]} << 8) | d_[at + 1];
    }
    // Reinterprets the 16 bits as signed: 0xFFFE becomes -2.
    int S16(std::uint64_t at) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(U16(at))); }
    std::uint32_t U32(std::uint64_t at) {
        if (!Has(at, 4)) return Fail();
        return (std::uint32_t{d_[at]} << 24) | (std::uint32_t{d_[at + 1]} << 16) | (std::uint32_t{d_[at + 2]} << 8) |
               d_[at + 3];
    }
    bool Bad() const { return bad_; }

private:
    std::uint32_t Fail() {
        bad_ = true;
        return 0;
    }
    const unsigned char* d_;
    std::size_t size_;
    bool bad_ = false;
};

// `at` counts from the start of the file, not from the font's own start. `found` marks a missing
// table without relying on an offset of 0.
struct Table {
    std::uint32_t at = 0, length = 0;
    bool found = false;
};

// The first table with the tag, as stb_truetype picks it.
Table Find(Reader& r, std::size_t fontStart, const char* tag) {
    // The font header holds the table count at byte 4, and 16-byte records follow from byte 12. A
    // directory that runs past the file reads as zeros and leaves the reader bad, which CheckFont
    // tests right after its searches.
    const std::uint32_t count = r.U16(fontStart + 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t rec = fontStart + 12 + 16ull * i;
        if (r.U8(rec) == static_cast<unsigned char>(tag[0]) && r.U8(rec + 1) == static_cast<unsigned char>(tag[1]) &&
            r.U8(rec + 2) == static_cast<unsigned char>(tag[2]) &&
            r.U8(rec + 3) == static_cast<unsigned char>(tag[3])) {
            // Inside a record the tag takes 4 bytes and the checksum 4, so the offset lies at 8
            // and the length at 12.
            return {r.U32(rec + 8), r.U32(rec + 12), true};
        }
    }
    return {};
}

// Limits on composite glyphs: how deep they nest, and how many outline
// points one glyph may gather (stb_truetype builds the outline recursively,
// allocating as it goes).
constexpr int kMaxNesting = 16;
// 1,048,576 points, counted with repeats: a part used twice by one composite adds its points
// twice.
constexpr std::uint64_t kMaxGlyphVertices = 1u << 20;

// The extent of a glyph's outline points as stb_truetype builds them (16-bit
// values; the origin counts, as line records carry a zero control point).
struct Extent {
    // Starting at zero puts the origin in every extent: points with x from 100 to 200 give x0 = 0
    // and x1 = 200.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void Add(double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

// Walks the glyphs depth first and remembers results, so a part shared by many composites is
// parsed once. The three vectors hold one entry per glyph, and `vertices` and `extents` mean
// something only where `state` is 2. The reader, the tables and the fault text belong to
// CheckFont.
struct GlyphWalk {
    Reader& r;
    const FontTables& t;
    std::uint32_t glyfEnd;
    std::vector<std::uint8_t> state;      // 0 unseen, 1 on the path, 2 checked
    std::vector<std::uint64_t> vertices;  // for checked glyphs
    std::vector<Extent> extents;          // for checked glyphs
    std::string& fault;

    bool Range(std::uint32_t glyph, std::uint64_t& begin, std::uint64_t& end) {
        // The short format stores half the byte offset, so entries 10 and 25 mean bytes 20 to 50
        // of the glyf table. The end is the next glyph's entry, which is why loca needs one entry
        // more than there are glyphs.
        if (t.locaFormat == 0) {
            begin = 2ull * r.U16(t.loca + 2ull * glyph);
            end = 2ull * r.U16(t.loca + 2ull * glyph + 2);
        } else {
            begin = r.U32(t.loca + 4ull * glyph);
            end = r.U32(t.loca + 4ull * glyph + 4);
        }
        begin += t.glyf;
        end += t.glyf;
        // Equal begin and end are accepted: that is a glyph without an outline, such as a space.
        return !r.Bad() && begin <= end && end <= glyfEnd;
    }

    // Returns false so that a check can report and leave in one statement. The callers up the
    // recursion pass that false on without replacing the text.
    bool Fail(std::uint32_t glyph, const char* what) {
        fault = "glyph " + std::to_string(glyph) + ": " + what;
        return false;
    }

    // The outline data stb_truetype parses for the glyph lies within the
    // glyph's own bytes; its vertex count goes to vertices[glyph].
    bool Check(std::uint32_t glyph, int depth) {
        // Finished glyphs return at once. State 1 means the glyph is still being checked further
        // up the recursion, so meeting it again proves a cycle.
        if (state[glyph] == 2) return true;
        if (state[glyph] == 1) return Fail(glyph, "a composite glyph that contains itself");
        if (depth > kMaxNesting) return Fail(glyph, "composite glyphs nested too deep");
        std::uint64_t g = 0, end = 0;
        if (!Range(glyph, g, end)) return Fail(glyph, "its location lies outside the glyph table");
        // Must be set before Composite recurses, or a part that leads back to this glyph would not
        // be recognised.
        state[glyph] = 1;
        std::uint64_t count = 0;
        Extent extent;
        if (end > g) {
            if (end - g < 10) return Fail(glyph, "shorter than its header");
            // The sign picks the layout: positive is a count of contours, negative marks a
            // composite. Zero has nothing more to parse and leaves the count at 0.
            const int contours = r.S16(g);
            if (contours > 0) {
                if (!Simple(glyph, g, end, static_cast<std::uint32_t>(contours), count, extent)) return false;
            } else if (contours < 0) {
                if (!Composite(glyph, g, end, depth, count, extent)) return false;
            }
        }
        // Set only after success. A failed glyph stays at 1, which does no harm because CheckFont
        // stops at the first failure.
        state[glyph] = 2;
        vertices[glyph] = count;
        extents[glyph] = extent;
        return true;
    }

    // Follows the bytes in file order: contour ends after the 10-byte header, instruction length
    // and instructions, flags, all x steps, then all y steps. Each part's start depends on the
    // length of the one before, so the order of the loops is fixed.
    bool Simple(std::uint32_t glyph, std::uint64_t g, std::uint64_t end, std::uint32_t contours, std::uint64_t& count,
                Extent& extent) {
        const std::uint64_t ends = g + 10;
        // Two bytes per contour plus two for the instruction length: 2 contours need 6 bytes after
        // the header.
        if (ends + 2ull * contours + 2 > end) return Fail(glyph, "its contour list runs past its end");
        std::uint32_t prev = 0;
        for (std::uint32_t c = 0; c < contours; ++c) {
            const std::uint32_t last = r.U16(ends + 2ull * c);
            // Strictly rising ends mean that the last one is the highest point index; ends 3 and 7
            // therefore give 8 points. It also bounds the vectors below, as a 16-bit index allows
            // at most 65536 points.
            if (c > 0 && last <= prev) return Fail(glyph, "contour ends out of order");
            prev = last;
        }
        const std::uint32_t points = prev + 1;
        std::uint64_t p = ends + 2ull * contours;
        // A long instruction block may push `p` past the end. The flag loop tests `p` before its
        // first read, and there is always at least one point, so that case is caught there.
        p += 2 + r.U16(p);  // the instructions
        std::vector<std::uint8_t> flags(points);
        std::uint32_t repeat = 0;
        std::uint8_t flag = 0;
        for (std::uint32_t i = 0; i < points; ++i) {
            if (repeat == 0) {
                if (p >= end) return Fail(glyph, "its flags run past its end");
                flag = static_cast<std::uint8_t>(r.U8(p++));
                // Bit 8 says the next byte tells how many further points share this flag: a repeat
                // byte of 3 covers four points in all.
                if ((flag & 8) != 0) {
                    if (p >= end) return Fail(glyph, "its flags run past its end");
                    repeat = r.U8(p++);
                }
            } else {
                --repeat;
            }
            flags[i] = flag;
        }
        // The coordinates, accumulated and kept as 16-bit values as the
        // outline builder does.
        std::vector<std::int16_t> xs(points), ys(points);
        for (int axis = 0; axis < 2; ++axis) {
            // The second bit changes meaning with the first. With the short bit set, one byte
            // follows and the other bit is its sign: byte 5 means +5 when set and -5 when clear.
            // Without the short bit, a set bit means the coordinate repeats and takes no bytes,
            // and a clear one means a signed 16-bit step follows.
            const std::uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            std::int32_t v = 0;
            for (std::uint32_t i = 0; i < points; ++i) {
                const std::uint8_t f = flags[i];
                if ((f & shortBit) != 0) {
                    if (p + 1 > end) return Fail(glyph, "its coordinates run past its end");
                    const auto d = static_cast<std::int32_t>(r.U8(p++));
                    v += (f & sameBit) != 0 ? d : -d;
                } else if ((f & sameBit) == 0) {
                    if (p + 2 > end) return Fail(glyph, "its coordinates run past its end");
                    v += r.S16(p);
                    p += 2;
                }
                // Wraps instead of growing: 32767 plus 1 becomes -32768, and the next step starts
                // from there.
                v = static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
                (axis == 0 ? xs : ys)[i] = static_cast<std::int16_t>(v);
            }
        }
        for (std::uint32_t i = 0; i < points; ++i) extent.Add(xs[i], ys[i]);
        // A contour of one point off the curve at the very end makes the
        // outline builder look one point past the glyph's points.
        const std::uint32_t lastStart = contours > 1 ? r.U16(ends + 2ull * (contours - 2)) + 1 : 0;
        // With contour ends 3 and 4, the last contour starts at point 4, which is also the last of
        // the 5 points, so it has a single point. Flag bit 1 clear means that point is off the
        // curve.
        if (lastStart == points - 1 && (flags[points - 1] & 1) == 0) {
            return Fail(glyph, "a last contour of one point off the curve");
        }
        // Two extra vertices per contour leave room for closing it: 8 points in 2 contours count
        // as 12.
        count = points + 2ull * contours;
        return true;
    }

    // Reads component records until one lacks the continue flag, adding up the parts' point counts
    // and widening the extent by each placed part. Every pass moves `p` forward by at least 6
    // bytes, so the loop ends by the glyph's end at the latest.
    bool Composite(std::uint32_t glyph, std::uint64_t g, std::uint64_t end, int depth, std::uint64_t& count,
                   Extent& extent) {
        std::uint64_t p = g + 10;
        bool more = true;
        while (more) {
            if (p + 4 > end) return Fail(glyph, "its components run past its end");
            const std::uint32_t flags = r.U16(p);
            const std::uint32_t part = r.U16(p + 2);
            p += 4;
            if ((flags & 2) == 0) return Fail(glyph, "a component placed by matching points (not supported)");
            // The part's placement: offset (e, f) and matrix (a b / c d).
            const std::uint64_t scaleBytes = (flags & 8) != 0 ? 2 : (flags & 64) != 0 ? 4 : (flags & 128) != 0 ? 8 : 0;
            // Tests offsets and matrix together before reading either. Flags 11 (1 + 2 + 8) need 4
            // bytes of offsets and 2 of scale.
            if (p + ((flags & 1) != 0 ? 4 : 2) + scaleBytes > end) {
                return Fail(glyph, "its components run past its end");
            }
            double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
            if ((flags & 1) != 0) {
                e = r.S16(p);
                f = r.S16(p + 2);
                p += 4;
            } else {
                // Short offsets are signed bytes, so 0xFE moves the part by -2.
                e = static_cast<std::int8_t>(r.U8(p));
                f = static_cast<std::int8_t>(r.U8(p + 1));
                p += 2;
            }
            // Fixed point with 14 fraction bits: 0x4000 is 1.0 and 0x2000 is 0.5.
            const auto f2dot14 = [&](std::uint64_t at) { return r.S16(at) / 16384.0; };
            if ((flags & 8) != 0) {
                a = d = f2dot14(p);
            } else if ((flags & 64) != 0) {
                a = f2dot14(p);
                d = f2dot14(p + 2);
            } else if ((flags & 128) != 0) {
                a = f2dot14(p);
                b = f2dot14(p + 2);
                c = f2dot14(p + 4);
                d = f2dot14(p + 6);
            }
            p += scaleBytes;
            // The guard also keeps `part` inside the per-glyph vectors, which have exactly
            // glyphCount entries.
            if (part < t.glyphCount) {  // stb_truetype draws nothing for a glyph past the count
                if (!Check(part, depth + 1)) return false;
                count += vertices[part];
                // Tested after every part, so the sum stops early: with parts of 300,000 points,
                // three pass and the fourth, at 1,200,000, is refused.
                if (count > kMaxGlyphVertices) return Fail(glyph, "too many outline points");
                // The outline builder scales the placed points by the
                // matrix's column lengths and stores them as 16-bit values:
                // every corner of the part's extent must still fit.
                const double m = std::sqrt(a * a + b * b), n = std::sqrt(c * c + d * d);
                const Extent in = extents[part];
                // The mapping is linear in x and y, so its extremes fall on the corners and four
                // tests cover every point inside.
                for (const double x : {in.x0, in.x1}) {
                    for (const double y : {in.y0, in.y1}) {
                        const double px = m * (a * x + c * y + e), py = n * (b * x + d * y + f);
                        if (!(px > -32768.5 && px < 32767.5 && py > -32768.5 && py < 32767.5)) {
                            return Fail(glyph, "a component placed outside 16-bit coordinates");
                        }
                        // Passes the placed corners up, so that a composite using this glyph
                        // checks its own placement against the full extent.
                        extent.Add(px, py);
                    }
                }
            }
            more = (flags & 32) != 0;
        }
        return true;
    }
};

bool Fault(std::string& fault, const char* what) {
    fault = what;
    return false;
}

}  // namespace

// Runs from the table directory down to single glyphs, each step relying on the bounds proved
// before it. `out` is filled along the way, so use it only when the result is true; on false,
// `fault` holds the reason.
bool CheckFont(const unsigned char* data, std::size_t size, std::size_t fontStart, FontTables& out,
               std::string& fault) {
    Reader r(data, size);
    out = {};
    const Table cmap = Find(r, fontStart, "cmap"), head = Find(r, fontStart, "head"), hhea = Find(r, fontStart, "hhea"),
                hmtx = Find(r, fontStart, "hmtx"), maxp = Find(r, fontStart, "maxp"), loca = Find(r, fontStart, "loca"),
                glyf = Find(r, fontStart, "glyf"), kern = Find(r, fontStart, "kern"), gpos = Find(r, fontStart, "GPOS");
    // Has to come before the tables are judged: a cut-off directory also makes tables look
    // missing, and this gives the more exact message.
    if (r.Bad()) return Fault(fault, "its table directory lies outside the file");
    // Optional tables count too when present, since the kerning lookups use their stated lengths
    // as limits.
    for (const Table* tab : {&cmap, &head, &hhea, &hmtx, &maxp, &loca, &glyf, &kern, &gpos}) {
        if (tab->found && !r.Has(tab->at, tab->length)) return Fault(fault, "a table lies outside the file");
    }
    if (!glyf.found || !loca.found) return Fault(fault, "no TrueType outlines (glyf and loca tables)");
    if (!cmap.found || !head.found || !hhea.found || !hmtx.found || !maxp.found) {
        return Fault(fault, "a required table (cmap, head, hhea, hmtx or maxp) is missing");
    }
    // These minimum lengths cover the fixed fields read below: head at byte 50, hhea at 34, maxp
    // at 4 and the cmap record count at 2.
    if (head.length < 54) return Fault(fault, "the head table is too short");
    if (hhea.length < 36) return Fault(fault, "the hhea table is too short");
    if (maxp.length < 6) return Fault(fault, "the maxp table is too short");
    if (cmap.length < 4) return Fault(fault, "the cmap table is too short");

    out.cmap = cmap.at;
    out.cmapLength = cmap.length;
    out.head = head.at;
    out.hhea = hhea.at;
    out.maxp = maxp.at;
    out.hmtx = hmtx.at;
    out.hmtxLength = hmtx.length;
    out.loca = loca.at;
    out.glyf = glyf.at;
    // When kern or GPOS is absent, its offset keeps the value from the reset above, and KerningOf
    // takes 0 as no such table.
    if (kern.found) {
        out.kern = kern.at;
        out.kernLength = kern.length;
    }
    if (gpos.found) {
        out.gpos = gpos.at;
        out.gposLength = gpos.length;
    }
    out.unitsPerEm = static_cast<int>(r.U16(head.at + 18));
    if (out.unitsPerEm < 16 || out.unitsPerEm > 16384) return Fault(fault, "units per em out of range 16..16384");
    const int locaFormat = r.S16(head.at + 50);
    if (locaFormat != 0 && locaFormat != 1) return Fault(fault, "unknown glyph location format");
    out.locaFormat = locaFormat;
    out.glyphCount = r.U16(maxp.at + 4);
    if (out.glyphCount == 0) return Fault(fault, "no glyphs");
    out.longMetrics = r.U16(hhea.at + 34);
    if (out.longMetrics == 0) return Fault(fault, "no advance widths");
    // Each long record takes 4 bytes, an advance width followed by a side bearing.
    if (4ull * out.longMetrics > hmtx.length) return Fault(fault, "the advance widths run past the hmtx table");

    // The character-map subtable stb_truetype settles on: the last record
    // for Unicode (platform 0) or Windows Unicode (platform 3, encoding 1 or 10).
    const std::uint32_t records = r.U16(cmap.at + 2);
    if (4ull + 8ull * records > cmap.length) return Fault(fault, "the cmap records run past the cmap table");
    for (std::uint32_t i = 0; i < records; ++i) {
        const std::uint64_t rec = cmap.at + 4 + 8ull * i;
        const std::uint32_t platform = r.U16(rec), encoding = r.U16(rec + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
            // No break here: a later matching record replaces an earlier one. The stored offset
            // counts from the start of the cmap table.
            out.charMap = static_cast<std::uint32_t>(cmap.at + r.U32(rec + 4));  // wraps like stb; checked below
        }
    }
    if (out.charMap == 0) return Fault(fault, "no Unicode character map");
    // Covers only the first four bytes. GlyphFor checks every later read through its own reader,
    // so damage deeper in the map makes a lookup return 0.
    if (!r.Has(out.charMap, 4)) return Fault(fault, "the character map lies outside the file");
    const std::uint32_t format = r.U16(out.charMap);
    // Keep this list in step with the switch in GlyphFor, where any other format finds no glyph.
    if (format != 0 && format != 4 && format != 6 && format != 12 && format != 13) {
        return Fault(fault, "unsupported character map format");
    }

    // One entry more than the glyph count, for the last glyph's end: 100 glyphs in the short
    // format need 202 bytes.
    const std::uint64_t locaNeeded = (std::uint64_t{out.glyphCount} + 1) * (locaFormat == 0 ? 2 : 4);
    if (locaNeeded > loca.length) return Fault(fault, "the glyph locations run past the loca table");
    // Holds references to `r`, `out` and `fault`, and reads the loca, glyf, format and count
    // fields of `out`, so those must be set before the walk starts.
    GlyphWalk walk{r,
                   out,
                   glyf.at + glyf.length,
                   std::vector<std::uint8_t>(out.glyphCount),
                   std::vector<std::uint64_t>(out.glyphCount),
                   std::vector<Extent>(out.glyphCount),
                   fault};
    for (std::uint32_t g = 0; g < out.glyphCount; ++g) {
        if (!walk.Check(g, 0)) return false;
    }
    // Reads outside the file return 0 and can slip through the single tests, so the sticky mark is
    // asked once more before the font is accepted.
    if (r.Bad()) return Fault(fault, "a read outside the file");
    return true;
}

// Maps a code point to a glyph index through the subtable CheckFont chose; 0 is the missing glyph
// and serves as the answer for every failure. Each call makes a fresh reader, so one failed lookup
// does not affect the next.
std::uint32_t GlyphFor(const unsigned char* data, std::size_t size, const FontTables& t, char32_t cp) {
    if (cp > 0x10FFFF || t.charMap == 0) return 0;
    Reader r(data, size);
    const std::uint64_t m = t.charMap;
    std::uint32_t glyph = 0;
    switch (r.U16(m)) {
        case 0: {
            const std::uint32_t length = r.U16(m + 2);
            // The stated length includes the 6-byte header: a length of 262 covers code points 0
            // to 255.
            if (cp + 6 < length) glyph = r.U8(m + 6 + cp);
            break;
        }
        case 6: {
            const std::uint32_t first = r.U16(m + 6), count = r.U16(m + 8);
            // A dense array for one run of code points. With first = 32, code point 65 is entry
            // 33, found 66 bytes into the array.
            if (cp >= first && cp < first + count) glyph = r.U16(m + 10 + 2ull * (cp - first));
            break;
        }
        case 4: {
            // This format stores 16-bit code points, so anything higher cannot be in it.
            if (cp > 0xFFFF) break;
            const std::uint32_t segments = r.U16(m + 6) / 2;
            // Four parallel arrays, with two padding bytes after the first. With 4 segments they
            // start at m + 14, m + 24, m + 32 and m + 40.
            const std::uint64_t ends = m + 14, starts = ends + 2ull * segments + 2, deltas = starts + 2ull * segments,
                                ranges = deltas + 2ull * segments;
            // The first segment whose end is at or past the code point.
            std::uint32_t lo = 0, hi = segments;
            // Testing the reader stops the search once a read falls outside the file. The same
            // guard appears in the group search below.
            while (lo < hi && !r.Bad()) {
                const std::uint32_t mid = lo + (hi - lo) / 2;
                if (r.U16(ends + 2ull * mid) < cp) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            if (lo >= segments) break;
            const std::uint32_t start = r.U16(starts + 2ull * lo);
            // The search looked only at segment ends, so the code point may still lie in the gap
            // before this segment.
            if (cp < start) break;
            const std::uint32_t delta = r.U16(deltas + 2ull * lo), range = r.U16(ranges + 2ull * lo);
            if (range == 0) {
                // The sum is taken modulo 65536, which lets the delta act as a negative number: 65
                // + 65508 = 65573 gives glyph 37.
                glyph = (cp + delta) & 0xFFFF;
            } else {
                // `range` is a byte distance counted from its own place in the ranges array, hence
                // the same position appears in the address. A raw 0 means missing and must not
                // have the delta added, or it would turn into some other glyph.
                const std::uint32_t raw = r.U16(ranges + 2ull * lo + range + 2ull * (cp - start));
                glyph = raw == 0 ? 0 : (raw + delta) & 0xFFFF;
            }
            break;
        }
        case 12:
        case 13: {
            const std::uint32_t groups = r.U32(m + 12);
            std::uint32_t lo = 0, hi = groups;
            while (lo < hi && !r.Bad()) {
                const std::uint32_t mid = lo + (hi - lo) / 2;
                const std::uint64_t g = m + 16 + 12ull * mid;
                const std::uint32_t first = r.U32(g), last = r.U32(g + 4);
                if (cp < first) {
                    hi = mid;
                } else if (cp > last) {
                    lo = mid + 1;
                } else {
                    const std::uint32_t startGlyph = r.U32(g + 8);
                    // Format 12 counts upward through the group, while format 13 gives the whole
                    // group one glyph. For the third code point of a group starting at glyph 500,
                    // that is 502 against 500.
                    glyph = r.U16(m) == 12 ? startGlyph + (cp - first) : startGlyph;
                    break;
                }
            }
            break;
        }
        default: break;
    }
    // Capping by the glyph count means a returned index can be used directly against the tables
    // CheckFont verified.
    return r.Bad() || glyph >= t.glyphCount ? 0 : glyph;
}

// The advance width in font units, or 0 when it cannot be read.
int AdvanceOf(const unsigned char* data, std::size_t size, const FontTables& t, std::uint32_t glyph) {
    if (t.longMetrics == 0) return 0;
    Reader r(data, size);
    // Glyphs past the long records share the last advance: with 3 records, glyph 50 reads record
    // 2.
    const std::uint32_t record = glyph < t.longMetrics ? glyph : t.longMetrics - 1;
    if (4ull * record + 2 > t.hmtxLength) return 0;
    const int advance = r.S16(t.hmtx + 4ull * record);
    return r.Bad() ? 0 : advance;
}

namespace {

// Where `key` lies against the range [first, last]: -1 before, 1 after, 0 in it.
int Against(std::uint32_t key, std::uint32_t first, std::uint32_t last) {
    return key < first ? -1 : key > last ? 1 : 0;
}

// Binary search over `count` sorted records of `stride` bytes from `first`;
// `where(record)` says where the wanted key lies against a record (as
// Against does). The matching record's offset, or 0 when none matches (no
// table starts at offset 0: the font's header is there).
template <typename Where>
std::uint64_t FindRecord(Reader& r, std::uint64_t first, std::uint32_t count, std::uint64_t stride, Where where) {
    // Signed on purpose: `hi` becomes -1 for an empty list or a key before the first record, where
    // an unsigned value would wrap around.
    std::int64_t lo = 0, hi = static_cast<std::int64_t>(count) - 1;
    while (lo <= hi && !r.Bad()) {
        const std::int64_t mid = (lo + hi) / 2;
        const std::uint64_t rec = first + stride * static_cast<std::uint64_t>(mid);
        // `where` reads through the same reader, so a read outside the bounds may compare as 0 and
        // even seem to match. KerningOf drops the result in that case.
        const int side = where(rec);
        if (side < 0) {
            hi = mid - 1;
        } else if (side > 0) {
            lo = mid + 1;
        } else {
            return rec;
        }
    }
    return 0;
}

// The glyph's index in a coverage table, or -1.
std::int64_t CoverageIndex(Reader& r, std::uint64_t table, std::uint32_t glyph) {
    const std::uint32_t format = r.U16(table), count = r.U16(table + 2);
    const std::uint64_t first = table + 4;
    if (format == 1) {
        // Format 1 is a sorted list of 2-byte glyph numbers, and the index is the position in that
        // list.
        const std::uint64_t rec =
            FindRecord(r, first, count, 2, [&](std::uint64_t at) { return Against(glyph, r.U16(at), r.U16(at)); });
        return rec == 0 ? -1 : static_cast<std::int64_t>((rec - first) / 2);
    }
    if (format == 2) {
        const std::uint64_t rec =
            FindRecord(r, first, count, 6, [&](std::uint64_t at) { return Against(glyph, r.U16(at), r.U16(at + 2)); });
        // Format 2 stores ranges, each with the index of its first glyph. For a range from 40 to
        // 60 that starts at index 5, glyph 42 has index 7.
        return rec == 0 ? -1 : static_cast<std::int64_t>(r.U16(rec + 4)) + glyph - r.U16(rec);
    }
    return -1;
}

// The glyph's class in a class definition table (0: none), or -1.
std::int64_t ClassOf(Reader& r, std::uint64_t table, std::uint32_t glyph) {
    const std::uint32_t format = r.U16(table);
    if (format == 1) {
        const std::uint32_t first = r.U16(table + 2), count = r.U16(table + 4);
        // Format 1 stores one class per glyph for a single run; a glyph outside it falls to class
        // 0, as does one in no range of format 2. Only an unknown format gives -1.
        if (glyph >= first && glyph < first + count) return r.U16(table + 6 + 2ull * (glyph - first));
        return 0;
    }
    if (format != 2) return -1;
    const std::uint64_t rec = FindRecord(r, table + 4, r.U16(table + 2), 6,
                                         [&](std::uint64_t at) { return Against(glyph, r.U16(at), r.U16(at + 2)); });
    return rec == 0 ? 0 : r.U16(rec + 4);
}

// Pair adjustment lookups (GPOS lookup type 2) whose first value changes the
// x advance only, as stb_truetype reads them.
int GposKerning(Reader& r, std::uint64_t gpos, std::uint32_t left, std::uint32_t right) {
    // Accepts version 1.0 only. From there every offset counts from the table that holds it:
    // lookups from the list, subtables from their lookup, pair sets from their subtable. Lookups
    // are tried in list order, without asking which script or feature refers to them.
    if (r.U16(gpos) != 1 || r.U16(gpos + 2) != 0) return 0;
    const std::uint64_t list = gpos + r.U16(gpos + 8);
    const std::uint32_t lookups = r.U16(list);
    for (std::uint32_t i = 0; i < lookups && !r.Bad(); ++i) {
        const std::uint64_t lookup = list + r.U16(list + 2 + 2ull * i);
        if (r.U16(lookup) != 2) continue;
        const std::uint32_t subtables = r.U16(lookup + 4);
        for (std::uint32_t s = 0; s < subtables && !r.Bad(); ++s) {
            const std::uint64_t table = lookup + r.U16(lookup + 6 + 2ull * s);
            const std::uint32_t format = r.U16(table);
            const std::int64_t coverage = CoverageIndex(r, table + r.U16(table + 2), left);
            // A left glyph this subtable does not cover sends the search on. Once it is covered,
            // most outcomes below are final, including a kerning of 0.
            if (coverage < 0) continue;
            if (format != 1 && format != 2) return 0;
            // Value format 4 is a lone x advance, and 0 means nothing for the second glyph. The
            // fixed sizes below rest on this: 4 bytes for a pair record and 2 for a class cell.
            if (r.U16(table + 4) != 4 || r.U16(table + 6) != 0) return 0;
            if (format == 1) {
                if (coverage >= static_cast<std::int64_t>(r.U16(table + 8))) return 0;
                const std::uint64_t set = table + r.U16(table + 10 + 2 * static_cast<std::uint64_t>(coverage));
                // A pair set begins with its count, followed by records sorted by the second
                // glyph, each a glyph number and the advance change.
                const std::uint64_t rec = FindRecord(r, set + 2, r.U16(set), 4, [&](std::uint64_t at) {
                    const std::uint32_t second = r.U16(at);
                    return Against(right, second, second);
                });
                if (rec != 0) return r.S16(rec + 2);
                continue;  // not in this pair set: the next subtable may have it
            }
            const std::int64_t c1 = ClassOf(r, table + r.U16(table + 8), left);
            const std::int64_t c2 = ClassOf(r, table + r.U16(table + 10), right);
            const std::uint32_t class1Count = r.U16(table + 12), class2Count = r.U16(table + 14);
            if (c1 < 0 || c1 >= class1Count || c2 < 0 || c2 >= class2Count) return 0;
            // The grid is stored row by row, one row per left class. With 5 right classes, left
            // class 2 and right class 3 meet in cell 13, at byte 42 of the subtable.
            return r.S16(table + 16 +
                         2 * (static_cast<std::uint64_t>(c1) * class2Count + static_cast<std::uint64_t>(c2)));
        }
    }
    return 0;
}

int KernTableKerning(Reader& r, std::uint64_t kern, std::uint32_t left, std::uint32_t right) {
    // Reads the first subtable only, and only when its coverage field is exactly 1, which means
    // horizontal kerning in format 0.
    if (r.U16(kern + 2) < 1 || r.U16(kern + 8) != 1) return 0;
    // Packs the pair the way the file stores it, left glyph in the high half, so one 32-bit
    // comparison follows the sort order: 5 and 9 give 0x00050009.
    const std::uint32_t needle = (left << 16) | right;
    const std::uint64_t rec = FindRecord(r, kern + 18, r.U16(kern + 10), 6, [&](std::uint64_t at) {
        const std::uint32_t straw = r.U32(at);
        return Against(needle, straw, straw);
    });
    return rec == 0 ? 0 : r.S16(rec + 4);
}

}  // namespace

int KerningOf(const unsigned char* data, std::size_t size, const FontTables& t, std::uint32_t left,
              std::uint32_t right) {
    // A larger index would spill into the other half of the packed kern key and could match a
    // wrong pair.
    if (left > 0xFFFF || right > 0xFFFF) return 0;
    // Each table is read within its own bounds.
    if (t.gpos != 0) {
        // The reader still starts at the file's first byte because all offsets are absolute; only
        // its end is pulled in to the table's end.
        Reader r(data, std::min(size, std::size_t{t.gpos} + t.gposLength));
        const int k = GposKerning(r, t.gpos, left, right);
        // A font with a GPOS table is answered from it alone; the kern table is not tried, even
        // when GPOS has no entry for the pair.
        return r.Bad() ? 0 : k;
    }
    if (t.kern != 0) {
        Reader r(data, std::min(size, std::size_t{t.kern} + t.kernLength));
        const int k = KernTableKerning(r, t.kern, left, right);
        return r.Bad() ? 0 : k;
    }
    return 0;
}

}  // namespace host::sfnt
