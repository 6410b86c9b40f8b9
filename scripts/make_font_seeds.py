#!/usr/bin/env python3
"""Writes the seeds of the font fuzz target (fuzz/seeds/font/): tiny TrueType
fonts with every table the game's font reader follows - a character map in
formats 4 and 12, advance widths, short glyph locations, a simple glyph and a
composite one (word and byte offsets, a scale), a kern table, and GPOS pair
adjustments in both formats. A real font is far larger than the fuzzer's
inputs; these keep every structure within a few hundred bytes.

Usage: scripts/make_font_seeds.py [folder]   (default fuzz/seeds/font)
"""
import os
import struct
import sys


def u16(v):
    return struct.pack('>H', v & 0xFFFF)


def s16(v):
    return struct.pack('>h', v)


def u32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


def pad(b):
    return b + b'\0' * (-len(b) % 4)


def head():
    return (u32(0x00010000) + u32(0x00010000) + u32(0) + u32(0x5F0F3CF5) + u16(0) + u16(1000) + b'\0' * 16 +
            s16(0) + s16(-200) + s16(1000) + s16(800) + u16(0) + u16(8) + s16(2) + s16(0) + s16(0))


def hhea(metrics):
    return (u32(0x00010000) + s16(800) + s16(-200) + s16(90) + u16(700) + s16(0) + s16(0) + s16(600) + s16(1) +
            s16(0) + s16(0) + b'\0' * 8 + s16(0) + u16(metrics))


def maxp(glyphs):
    return u32(0x00005000) + u16(glyphs)


def simple_square():
    # One contour of four points on the curve, coordinates as 16-bit deltas.
    g = s16(1) + s16(100) + s16(0) + s16(500) + s16(700) + u16(3) + u16(0) + bytes([1, 1, 1, 1])
    for dx in (100, 400, 0, -400):
        g += s16(dx)
    for dy in (0, 0, 700, 0):
        g += s16(dy)
    return g


def simple_curve():
    # Two contours with off-curve points, short (byte) deltas and a repeated flag.
    g = s16(2) + s16(0) + s16(0) + s16(300) + s16(300) + u16(2) + u16(5) + u16(0)
    # flags: on, off (x and y short, positive), on, then one flag repeated for 3 points
    g += bytes([0x01, 0x36, 0x01, 0x3F, 0x02])
    g += s16(10) + bytes([50]) + s16(40) + bytes([30, 30, 30])
    g += s16(20) + bytes([60]) + s16(-10) + bytes([20, 20, 20])
    return g


def composite():
    # Glyph 1 scaled at word offsets and more to come, then glyph 2 at byte offsets.
    g = s16(-1) + s16(0) + s16(0) + s16(600) + s16(700)
    g += u16(0x0001 | 0x0002 | 0x0008 | 0x0020) + u16(1) + s16(50) + s16(50) + s16(0x3000)
    g += u16(0x0002) + u16(2) + bytes([10, 246])
    return g


def glyf_loca(glyphs):
    glyf, offsets = b'', [0]
    for g in glyphs:
        g = g + b'\0' * (len(g) % 2)
        glyf += g
        offsets.append(len(glyf))
    return glyf, b''.join(u16(o // 2) for o in offsets)


def cmap():
    seg = [(0x41, 0x43, 1 - 0x41), (0xFFFF, 0xFFFF, 1)]
    f4 = u16(4) + u16(16 + 8 * len(seg)) + u16(0) + u16(2 * len(seg)) + u16(4) + u16(1) + u16(0)
    f4 += b''.join(u16(e) for _, e, _ in seg) + u16(0)
    f4 += b''.join(u16(s) for s, _, _ in seg) + b''.join(u16(d) for _, _, d in seg) + u16(0) * len(seg)
    f12 = u16(12) + u16(0) + u32(28 + 12) + u32(0) + u32(2) + u32(0x41) + u32(0x43) + u32(1)
    f12 += u32(0x1F34E) + u32(0x1F34E) + u32(3)
    header = u16(0) + u16(2)
    first = 4 + 8 * 2
    header += u16(3) + u16(1) + u32(first) + u16(3) + u16(10) + u32(first + len(f4))
    return header + f4 + f12


def kern():
    return u16(0) + u16(1) + u16(0) + u16(20) + u16(1) + u16(1) + u16(6) + u16(0) + u16(0) + u16(1) + u16(2) + s16(-50)


def gpos():
    cov1 = u16(1) + u16(1) + u16(1)
    pairset = u16(1) + u16(2) + s16(-40)
    sub1 = u16(1) + u16(12) + u16(4) + u16(0) + u16(1) + u16(12 + len(cov1))
    sub1 += cov1 + pairset
    cov2 = u16(2) + u16(1) + u16(1) + u16(2) + u16(0)
    class1 = u16(1) + u16(1) + u16(2) + u16(1) + u16(1)
    class2 = u16(2) + u16(1) + u16(2) + u16(2) + u16(1)
    records = s16(0) + s16(0) + s16(0) + s16(-30)
    base = 16 + len(records)
    sub2 = (u16(2) + u16(base) + u16(4) + u16(0) + u16(base + len(cov2)) + u16(base + len(cov2) + len(class1)) +
            u16(2) + u16(2) + records + cov2 + class1 + class2)
    lookup = u16(2) + u16(0) + u16(2) + u16(10) + u16(10 + len(sub1)) + sub1 + sub2
    lookup_list = u16(1) + u16(4) + lookup
    return u16(1) + u16(0) + u16(0) + u16(0) + u16(10) + lookup_list


def font(with_gpos):
    glyphs = [b'', simple_square(), simple_curve(), composite()]
    glyf, loca = glyf_loca(glyphs)
    tables = {
        b'cmap': cmap(),
        b'glyf': glyf,
        b'head': head(),
        b'hhea': hhea(3),
        b'hmtx': u16(500) + s16(0) + u16(600) + s16(100) + u16(650) + s16(0) + s16(5),
        b'kern': kern(),
        b'loca': loca,
        b'maxp': maxp(len(glyphs)),
    }
    if with_gpos:
        tables[b'GPOS'] = gpos()
    tags = sorted(tables)
    out = u32(0x00010000) + u16(len(tags)) + u16(16) + u16(0) + u16(0)
    offset = 12 + 16 * len(tags)
    body = b''
    for tag in tags:
        data = tables[tag]
        out += tag + u32(0) + u32(offset + len(body)) + u32(len(data))
        body += pad(data)
    return out + body


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'fuzz', 'seeds', 'font')
    os.makedirs(folder, exist_ok=True)
    for name, with_gpos in (('tiny-gpos.ttf', True), ('tiny-kern.ttf', False)):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(font(with_gpos))


if __name__ == '__main__':
    main()
