"""Pixel checks of screenshots through ImageMagick's convert: crops as raw RGB, differences,
brightness. Small images only (a region of the player), held in memory as bytes."""

import subprocess

DIFFERENT = 0.01  # a share of changed pixels above this is a new picture, not noise


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]


def crop(path, x, y, w, h):
    rgb = subprocess.run(["convert", str(path), "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                          "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    if len(rgb) != w * h * 3:
        raise ValueError(f"crop of {path} gave {len(rgb)} bytes")
    return Image(w, h, rgb)


def load(path):
    size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True,
                          check=True, text=True).stdout.split()
    return crop(path, 0, 0, int(size[0]), int(size[1]))


def differ(a, b):
    """Whether two crops of equal size show different pictures."""
    changed = sum(1 for i in range(0, len(a.rgb), 3)
                  if abs(a.rgb[i] - b.rgb[i]) + abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                  abs(a.rgb[i + 2] - b.rgb[i + 2]) > 30)
    return changed > DIFFERENT * a.width * a.height


def mean(image):
    """Mean brightness from 0 to 1."""
    return sum(image.rgb) / (255.0 * len(image.rgb))
