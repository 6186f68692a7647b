#!/usr/bin/env python3
"""Writes the interface icons (resources/img/*.svg) from the shapes below.

Every icon is drawn on a 24 x 24 grid with 2-unit strokes centred on whole coordinates, so edges
fall on pixel boundaries at 24 px and stay balanced at the smaller sizes the interface uses.
Four looks:
- light: white shapes for the dark player bars, with a faint dark halo so they also read over a
  bright video picture;
- head: the pane headers' buttons ("<name>_h"), in the headers' own title colour, dark on the
  accent, where white would fade into it;
- dark: grey shapes for the light sidebar lists and drop-down lists;
- colour: the two error badges.
"_on" states are the same symbol knocked out of a filled disc (play_on, pause_on) or filled in
(pin_on, side_on, side_on_v).

The volume icon keeps its two sound waves in groups "v1" and "v2" whose style attribute holds
the only "opacity: 1;" and "opacity: 0;" of the file: the volume control rewrites those two texts.

Run from anywhere: python3 resources/art/icons.py
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "img")

WHITE = "#FFFFFF"
DARK = "#5A5A5A"
HEAD = "#595959"  # the pane header's title colour (Startup's kOnAccent)
# The light shapes the pane headers also show, drawn again in the header's look.
HEAD_ICONS = ("a1l", "a1r", "search", "close", "help", "download", "setting", "refresh", "play",
              "pause", "play_on", "pause_on")
HALO = 'stroke="#000000" stroke-opacity="0.35"'


def stroke(d, width=2.0, transform=None):
    if transform:
        return ("stroke", d, width, transform)
    return ("stroke", d, width)


def fill(d, evenodd=False):
    return ("fill", d, evenodd)


def circle_path(cx, cy, r):
    return "M%g,%g A%g,%g 0 1 1 %g,%g A%g,%g 0 1 1 %g,%g Z" % (
        cx, cy - r, r, r, cx, cy + r, r, r, cx, cy - r)


def rect_path(x0, y0, x1, y1, r=0.0):
    if r <= 0:
        return "M%g,%g H%g V%g H%g Z" % (x0, y0, x1, y1, x0)
    return ("M%g,%g H%g Q%g,%g %g,%g V%g Q%g,%g %g,%g H%g Q%g,%g %g,%g V%g Q%g,%g %g,%g Z" % (
        x0 + r, y0, x1 - r, x1, y0, x1, y0 + r, y1 - r, x1, y1, x1 - r, y1, x0 + r,
        x0, y1, x0, y1 - r, y0 + r, x0, y0, x0 + r, y0))


def render(shape, colour, halo):
    """SVG elements for a list of shapes in one colour, optionally over a halo."""
    out = []
    shape = [(s[0], s[1], s[2], ' transform="%s"' % s[3] if len(s) > 3 else "") for s in shape]
    if halo:
        for kind, d, extra, tr in shape:
            width = extra + 2 if kind == "stroke" else 2
            rule = ' fill-rule="evenodd"' if kind == "fill" and extra else ""
            fill_attr = 'fill="#000000" fill-opacity="0.35"' if kind == "fill" else 'fill="none"'
            out.append('<path d="%s" %s %s%s stroke-width="%g" stroke-linecap="round" '
                       'stroke-linejoin="round"%s/>' % (d, fill_attr, HALO, rule, width, tr))
    for kind, d, extra, tr in shape:
        if kind == "stroke":
            out.append('<path d="%s" fill="none" stroke="%s" stroke-width="%g" '
                       'stroke-linecap="round" stroke-linejoin="round"%s/>' % (d, colour, extra, tr))
        else:
            rule = ' fill-rule="evenodd"' if extra else ""
            out.append('<path d="%s" fill="%s"%s/>' % (d, colour, rule))
    return out


def document(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">\n'
            + "".join("  %s\n" % line for line in body) + "</svg>\n")


def arc_arrow(cx, cy, r, start_deg, sweep_deg, head=3.8):
    """A circular arrow: the arc path and the filled head at its end (clockwise on screen)."""
    a0 = math.radians(start_deg)
    a1 = math.radians(start_deg + sweep_deg)
    x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    large = 1 if abs(sweep_deg) > 180 else 0
    sweep = 1 if sweep_deg > 0 else 0
    arc = "M%.2f,%.2f A%g,%g 0 %d %d %.2f,%.2f" % (x0, y0, r, r, large, sweep, x1, y1)
    # Tangent along the direction of travel at the end, and the outward normal.
    sign = 1 if sweep_deg > 0 else -1
    tx, ty = -math.sin(a1) * sign, math.cos(a1) * sign
    nx, ny = math.cos(a1), math.sin(a1)
    tip = (x1 + tx * head * 1.1, y1 + ty * head * 1.1)
    left = (x1 + nx * head, y1 + ny * head)
    right = (x1 - nx * head, y1 - ny * head)
    tri = "M%.2f,%.2f L%.2f,%.2f L%.2f,%.2f Z" % (left + tip + right)
    return arc, tri


def gear(cx, cy, teeth=8, outer=10.0, root=7.6, hole=3.0):
    pts = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step - math.pi / 2
        for da, r in ((-0.34, root), (-0.2, outer), (0.2, outer), (0.34, root)):
            pts.append((cx + r * math.cos(a + da * step * 1.25),
                        cy + r * math.sin(a + da * step * 1.25)))
    d = "M" + " L".join("%.2f,%.2f" % p for p in pts) + " Z"
    return d + " " + circle_path(cx, cy, hole)


def icons():
    light, dark, colour = {}, {}, {}

    play = "M8,5.5 Q8,4.6 8.8,5.1 L18.6,11.2 Q19.4,12 18.6,12.8 L8.8,18.9 Q8,19.4 8,18.5 Z"
    light["play"] = [fill(play)]
    light["pause"] = [fill(rect_path(6, 5, 10, 19, 1)), fill(rect_path(14, 5, 18, 19, 1))]
    light["play_on"] = [fill(circle_path(12, 12, 10.5) + " M10,7.6 L16.8,12 L10,16.4 Z", True)]
    light["pause_on"] = [fill(circle_path(12, 12, 10.5) + " " + rect_path(8.5, 7.5, 10.9, 16.5)
                              + " " + rect_path(13.1, 7.5, 15.5, 16.5), True)]

    pin = "M9,3 H15 M10,3 V9 L7,13 H17 L14,9 V3 M12,13 V21"
    # Off: the pin lies tilted, not stuck in; on: upright and solid.
    light["pin"] = [stroke(pin, 2.0, "rotate(45 12 12)")]
    light["pin_on"] = [fill("M10,3 V9 L7,13 H17 L14,9 V3 Z"), stroke(pin)]

    light["min"] = [stroke("M5,12 H19")]
    light["max"] = [stroke(rect_path(5, 5, 19, 19, 1))]
    light["norm"] = [stroke("M8,8 V5 H19 V16 H16"), stroke(rect_path(5, 8, 16, 19, 1))]
    light["full"] = [stroke("M4,9 V4 H9 M15,4 H20 V9 M20,15 V20 H15 M9,20 H4 V15")]
    light["close"] = [stroke("M6,6 L18,18 M18,6 L6,18")]

    frame = rect_path(3, 5, 21, 19, 1.5)
    light["side"] = [stroke(frame), stroke("M15,5 V19")]
    light["side_on"] = [fill(rect_path(15, 5, 21, 19)), stroke(frame), stroke("M15,5 V19")]
    light["side_on_v"] = [fill(rect_path(3, 13, 21, 19)), stroke(frame), stroke("M3,13 H21")]

    light["search"] = [stroke(circle_path(10.5, 10.5, 6)), stroke("M15,15 L20,20", 2.5)]
    light["download"] = [stroke("M12,4 V15 M7,10 L12,15 L17,10"), stroke("M5,20 H19")]
    light["setting"] = [fill(gear(12, 12), True)]
    light["help"] = [stroke(circle_path(12, 12, 9.5)),
                     stroke("M9.3,9.6 A2.8,2.8 0 1 1 13.3,12.1 Q12,12.8 12,14.2"),
                     fill(circle_path(12, 17.4, 1.25))]
    arc, head = arc_arrow(12, 12, 7.5, -60, 280)
    light["refresh"] = [stroke(arc), fill(head)]
    light["a1l"] = [stroke("M19,12 H5 M11,6 L5,12 L11,18")]
    light["a1r"] = [stroke("M5,12 H19 M13,6 L19,12 L13,18")]
    light["arrow"] = [stroke("M6,9 L12,15 L18,9", 2.5)]

    dark["arrow_b"] = [stroke("M6,9 L12,15 L18,9", 2.5)]
    dark["grip"] = [stroke("M20,9 L9,20", 1.5), stroke("M20,14 L14,20", 1.5),
                    stroke("M20,19 L19,20", 1.5)]
    dark["vid"] = [fill(rect_path(2, 6, 15, 18, 2)), fill("M16.5,10.5 L22,7 V17 L16.5,13.5 Z")]
    dark["aud"] = [fill(circle_path(7.5, 17.5, 3.5)), fill(rect_path(9.2, 3, 11, 17.5)),
                   fill("M11,3 Q16,4 18.5,8.5 Q15.5,6.8 11,7 Z")]
    page = "M6,2 H14 L19,7 V21 Q19,22 18,22 H6 Q5,22 5,21 V3 Q5,2 6,2 Z"
    dark["txt"] = [fill(page + " " + rect_path(8, 10, 16, 11.8) + " " + rect_path(8, 13.8, 16, 15.6)
                        + " " + rect_path(8, 17.6, 13, 19.4), True)]
    dark["dls"] = [fill(page + " M11,9 H13 V14.2 L15.2,12 L16.6,13.4 L12,18 L7.4,13.4 L8.8,12 "
                        "L11,14.2 Z", True)]
    board = rect_path(4, 4, 20, 22, 2)
    dark["exm"] = [fill(board + " M7.4,13.2 L8.8,11.8 L10.9,13.9 L15.2,9.6 L16.6,11 L10.9,16.7 Z",
                        True), fill(rect_path(8, 2, 16, 6, 1))]

    bang = rect_path(10.8, 6, 13.2, 14, 1.2) + " " + circle_path(12, 17.2, 1.4)
    colour["error"] = ("#D6284F", "#FFFFFF", circle_path(12, 12, 11), bang)
    colour["errory"] = ("#E7D131", "#222222", circle_path(12, 12, 11), bang)
    return light, dark, colour


def volume():
    body = "M4,9.5 H7.5 L12,5.5 V18.5 L7.5,14.5 H4 Z"
    v1 = "M15,8.5 Q17.6,12 15,15.5"
    v2 = "M17.5,5.5 Q22.6,12 17.5,18.5"
    out = render([fill(body)], WHITE, True)
    for name, d, level in (("v1", v1, 1), ("v2", v2, 0)):
        out.append('<g id="%s" style="opacity: %d;">' % (name, level))
        out += ["  " + e for e in render([stroke(d)], WHITE, True)]
        out.append("</g>")
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    light, dark, colour = icons()
    files = {}
    for name, shape in light.items():
        files[name] = render(shape, WHITE, True)
    for name in HEAD_ICONS:
        files[name + "_h"] = render(light[name], HEAD, False)
    for name, shape in dark.items():
        files[name] = render(shape, DARK, False)
    for name, (bg, fg, disc, mark) in colour.items():
        files[name] = ['<path d="%s" fill="%s"/>' % (disc, bg), '<path d="%s" fill="%s"/>' % (mark, fg)]
    files["volume"] = volume()
    for name, body in sorted(files.items()):
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(document(body))


if __name__ == "__main__":
    main()
