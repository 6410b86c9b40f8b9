#!/usr/bin/env python3
"""The browser build's font: the UI font cut down (fontTools' subsetter) to
the characters the game can show, so the page downloads a fraction of it.

Kept: printable ASCII and Latin-1 (numbers, amounts, file names and fault
messages on the save-error screen), common punctuation, and every character
of every text in the asset tree (the UI templates' texts, the tables' and the
save templates' values). Advance widths and kerning stay as in the full font,
so text measures the same as on the desktop; hinting goes (the game's own
layout does not use it).

Usage: subset_font.py ASSET_ROOT FONT_IN FONT_OUT
"""
import json
import pathlib
import sys
import xml.etree.ElementTree as ElementTree

from fontTools import subset

BASE = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | set(range(0x2010, 0x2028)) | {
    0x2030, 0x2039, 0x203A, 0x20AC, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193, 0x2212, 0x00D7, 0xFFFD}


def strings_of(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield from strings_of(k)
            yield from strings_of(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings_of(v)


def asset_texts(root):
    for path in sorted(root.rglob("*.json")):
        try:
            yield from strings_of(json.loads(path.read_text(encoding="utf-8")))
        except (ValueError, UnicodeDecodeError) as err:
            raise SystemExit("subset_font: %s cannot be read as JSON: %s" % (path, err))
    for path in sorted(root.rglob("*.xml")):
        for element in ElementTree.parse(path).iter():
            yield element.text or ""
            yield from element.attrib.values()


def main():
    if len(sys.argv) != 4:
        raise SystemExit("usage: subset_font.py ASSET_ROOT FONT_IN FONT_OUT")
    root, font_in, font_out = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    codes = set(BASE)
    for text in asset_texts(root):
        codes.update(ord(c) for c in text if ord(c) >= 0x20)
    options = subset.Options()
    options.hinting = False
    options.legacy_kern = True
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    font = subset.load_font(font_in, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(codes))
    subsetter.subset(font)
    pathlib.Path(font_out).parent.mkdir(parents=True, exist_ok=True)
    subset.save_font(font, font_out, options)


if __name__ == "__main__":
    main()
