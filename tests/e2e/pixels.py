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


def blobs(image, match, least=20):
    """Connected regions of pixels for which match(r, g, b) holds, as bounding boxes
    (x, y, w, h) with their pixel count at least `least`, top to bottom."""
    w, h = image.width, image.height
    seen = bytearray(w * h)
    found = []
    for start in range(w * h):
        if seen[start] or not match(*image.pixel(start % w, start // w)):
            continue
        seen[start] = 1
        stack, count = [start], 0
        x0, y0, x1, y1 = w, h, 0, 0
        while stack:
            i = stack.pop()
            x, y = i % w, i // w
            count += 1
            x0, y0, x1, y1 = min(x0, x), min(y0, y), max(x1, x), max(y1, y)
            for n in (i - 1 if x > 0 else -1, i + 1 if x < w - 1 else -1, i - w, i + w):
                if 0 <= n < w * h and not seen[n] and match(*image.pixel(n % w, n // w)):
                    seen[n] = 1
                    stack.append(n)
        if count >= least:
            found.append((x0, y0, x1 - x0 + 1, y1 - y0 + 1))
    return sorted(found, key=lambda b: (b[1], b[0]))


def ink(image, x, y, w, h):
    """How many dark pixels (text on a light ground) a region of the image holds."""
    count = 0
    for yy in range(max(0, y), min(image.height, y + h)):
        for xx in range(max(0, x), min(image.width, x + w)):
            r, g, b = image.pixel(xx, yy)
            count += r + g + b < 3 * 140
    return count


def count(image, match):
    """How many pixels of the image match(r, g, b)."""
    return sum(1 for i in range(0, len(image.rgb), 3)
               if match(image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]))
