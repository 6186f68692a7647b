#!/usr/bin/env python3
"""Writes the skin artwork sources: icon.svg (the mark on a tile, for the window icon) and
logo.svg (the mark alone, shown on the player's black logo screen). The committed 380 x 380
PNGs under resources/skin/ are rendered from them with `iconsheet --render`.

The mark is a K whose arms open around a play symbol."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def mark(scale, dx, dy):
    def p(x, y):
        return "%g,%g" % (dx + x * scale, dy + y * scale)
    w = 38 * scale
    bar = '<path d="M%s V%s" stroke="#FFFFFF" stroke-width="%g" stroke-linecap="round" fill="none"/>' % (
        p(131, 110), p(0, 270).split(",")[1], w)
    arms = ('<path d="M%s L%s L%s" stroke="#E7D131" stroke-width="%g" stroke-linecap="round" '
            'stroke-linejoin="round" fill="none"/>' % (p(270, 110), p(176, 190), p(270, 270), w))
    play = ('<path d="M%s L%s L%s Z" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="%g" '
            'stroke-linejoin="round"/>' % (p(250, 170), p(284, 190), p(250, 210), 10 * scale))
    return [bar, arms, play]


def write(name, body):
    with open(os.path.join(HERE, name), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" width="380" height="380" '
                'viewBox="0 0 380 380">\n' + "".join("  %s\n" % b for b in body) + "</svg>\n")


tile = ['<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#34343A"/><stop offset="1" stop-color="#101012"/>'
        '</linearGradient></defs>',
        '<rect x="18" y="18" width="344" height="344" rx="84" ry="84" fill="url(#bg)"/>']
write("icon.svg", tile + mark(1.0, 0, 0))
write("logo.svg", mark(1.25, -47.5, -47.5))
