#!/usr/bin/env python3
"""Builds one of the application's embedded fonts from a system TrueType font.

The family is renamed (the interface and the style sheet address the fonts only by the family
names "lmfont" and "Roboto"), and the bold interface font optionally receives the five icon
glyphs that the exam screen writes inline with its text (U+E000 to U+E004). The outlines of those
glyphs live in this file as path data on a 24 x 24 grid (y down, like SVG), so that they can be
previewed with any SVG viewer: see ICONS below.

Usage: makefont.py SOURCE OUTPUT --family NAME --style STYLE --weight N [--icons]
"""

import argparse
import sys

from fontTools.pens.areaPen import AreaPen
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.reverseContourPen import ReverseContourPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.svgLib.path import parse_path
from fontTools.ttLib import TTFont, newTable

# Each icon is a list of (path data, hole). Holes are cut out of the filled shapes; a contour's
# direction is fixed up below, so the path data may run either way.
ICONS = {
    # duration: a clock face with its two hands
    0xE000: [
        ("M12,2 A10,10 0 1 1 12,22 A10,10 0 1 1 12,2 Z", False),
        ("M12,4.2 A7.8,7.8 0 1 1 12,19.8 A7.8,7.8 0 1 1 12,4.2 Z", True),
        ("M10.9,6 H13.1 V10.9 H17 V13.1 H10.9 Z", False),
    ],
    # prerequisite: a padlock, since the exam locks the items after it
    0xE001: [
        ("M6.5,10 V8 A5.5,5.5 0 0 1 17.5,8 V10 H15.3 V8 A3.3,3.3 0 0 0 8.7,8 V10 Z", False),
        ("M5,10 H19 Q20,10 20,11 V21 Q20,22 19,22 H5 Q4,22 4,21 V11 Q4,10 5,10 Z", False),
        ("M12,13.2 A2,2 0 0 1 13,16.93 V19 H11 V16.93 A2,2 0 0 1 12,13.2 Z", True),
    ],
    # minimum mark: a target with its bullseye
    0xE002: [
        ("M12,2 A10,10 0 1 1 12,22 A10,10 0 1 1 12,2 Z", False),
        ("M12,4.2 A7.8,7.8 0 1 1 12,19.8 A7.8,7.8 0 1 1 12,4.2 Z", True),
        ("M12,6.4 A5.6,5.6 0 1 1 12,17.6 A5.6,5.6 0 1 1 12,6.4 Z", False),
        ("M12,8.6 A3.4,3.4 0 1 1 12,15.4 A3.4,3.4 0 1 1 12,8.6 Z", True),
        ("M12,10.2 A1.8,1.8 0 1 1 12,13.8 A1.8,1.8 0 1 1 12,10.2 Z", False),
    ],
    # retake: an arrow going round once more
    0xE003: [
        ("M12,3 A9,9 0 1 1 3.55,8.9 L5.62,9.65 A6.8,6.8 0 1 0 12,5.2 Z", False),
        ("M11,0.6 L16.2,4.1 L11,7.6 Z", False),
    ],
    # passed: a tick in a disc
    0xE004: [
        ("M12,2 A10,10 0 1 1 12,22 A10,10 0 1 1 12,2 Z", False),
        ("M6.2,12.4 L7.8,10.8 L10.5,13.5 L16.2,7.8 L17.8,9.4 L10.5,16.7 Z", True),
    ],
}

GRID = 24.0
ICON_EM = 0.8  # icon height as a share of the em, close to the height of capitals
SIDE_EM = 0.06  # side bearing on each side


def add_icons(font):
    upm = font["head"].unitsPerEm
    scale = upm * ICON_EM / GRID
    cap = getattr(font["OS/2"], "sCapHeight", 0) or int(upm * 0.73)
    middle = cap / 2.0  # centred on the capitals, so the icons line up with the words around them
    side = upm * SIDE_EM
    # Grid y grows downwards; font y grows upwards.
    transform = (scale, 0, 0, -scale, side, middle + GRID * scale / 2.0)

    glyf = font["glyf"]
    hmtx = font["hmtx"]
    order = font.getGlyphOrder()
    for code, contours in sorted(ICONS.items()):
        name = "uni%04X" % code
        pen = TTGlyphPen(None)
        for data, hole in contours:
            rec = RecordingPen()
            parse_path(data, TransformPen(rec, transform))
            area = AreaPen()
            rec.replay(area)
            # TrueType fills clockwise contours (negative area in y-up space); holes run the other way.
            wrong = (area.value > 0) if not hole else (area.value < 0)
            target = Cu2QuPen(pen, max_err=1.0, reverse_direction=False)
            rec.replay(ReverseContourPen(target) if wrong else target)
        glyph = pen.glyph()
        glyph.recalcBounds(glyf)
        if name not in order:
            order.append(name)
        glyf.glyphs[name] = glyph
        hmtx.metrics[name] = (int(round(GRID * scale + 2 * side)), glyph.xMin)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[code] = name
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    # Tables with one entry per glyph that fontTools cannot extend; they are optional hints.
    for tag in ("hdmx", "LTSH", "VDMX", "DSIG"):
        if tag in font:
            del font[tag]


def rename(font, family, style, weight):
    names = font["name"]
    full = family if style == "Regular" else "%s %s" % (family, style)
    postscript = "%s-%s" % (family, style)
    for rec in list(names.names):
        if rec.nameID in (16, 17, 21, 22):
            names.names.remove(rec)
    for nid, value in ((1, family), (2, style), (3, "Korvane: " + full), (4, full), (6, postscript)):
        names.setName(value, nid, 3, 1, 0x409)
        names.setName(value, nid, 1, 0, 0)
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    # fsSelection: bit 0 italic, 5 bold, 6 regular
    os2.fsSelection &= ~((1 << 0) | (1 << 5) | (1 << 6))
    os2.fsSelection |= (1 << 5) if style == "Bold" else (1 << 6) if style == "Regular" else 0
    font["head"].macStyle = 1 if style == "Bold" else 0


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("output")
    parser.add_argument("--family", required=True)
    parser.add_argument("--style", required=True)
    parser.add_argument("--weight", type=int, required=True)
    parser.add_argument("--icons", action="store_true")
    args = parser.parse_args(argv)

    font = TTFont(args.source, recalcTimestamp=False)
    rename(font, args.family, args.style, args.weight)
    if args.icons:
        add_icons(font)
    font.save(args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
