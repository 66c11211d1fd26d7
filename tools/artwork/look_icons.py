#!/usr/bin/env python3
"""Draws the look's widget pictures (popup frame and bands, report watermarks,
soft-key icons, title bar, report box) as PNG files, the sources that
tools/pictool turns into the look's icon table (firmware/MMI/look/data).

    look_icons.py OUT_DIR

Every colour is exact in RGB565 (its low bits are zero), so the pictures
survive the conversion unchanged. Magenta (0xF81F) is the transparent colour
of 16-bit pictures; the soft-key side icons are black (drawn white by their
raster operation).
"""
import os
import sys

from draw import png  # the PNG writer of the other pictures

MAGENTA = (0xF8, 0x00, 0xF8)


def rgb(v):
    return ((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF)


def picture(w, h, back, rects):
    """A w x h picture of colour `back` with filled rectangles (x0, y0, x1, y1 inclusive, colour)."""
    p = [back] * (w * h)
    for x0, y0, x1, y1, c in rects:
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                p[y * w + x] = c
    return p


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    pics = {
        # The popup frame: a 2-pixel dark border around a light grey body.
        "popup": (122, 105, rgb(0x303030), [(2, 2, 119, 102, rgb(0xE0E0E0))]),
        "popup_title": (122, 21, rgb(0x0050A0), []),
        "popup_soft": (122, 21, rgb(0x808080), []),
        "report": (102, 64, rgb(0x000000), [(1, 1, 100, 62, rgb(0xC0E0F8))]),
        "title_bar": (128, 21, rgb(0x4080C0), []),
        "exit": (12, 13, MAGENTA, [(2, 2, 9, 10, rgb(0x000000))]),
        "mute": (14, 15, MAGENTA, [(3, 2, 10, 12, rgb(0xF88000))]),
        "mute_black": (14, 15, MAGENTA, [(3, 2, 10, 12, rgb(0x202020))]),
        "helpinfo": (14, 15, MAGENTA, [(4, 2, 9, 12, rgb(0x00F800))]),
    }
    # The report watermarks: a square of the kind's colour in the middle.
    for name, c in (("info", 0x0080F8), ("warning", 0xF8C000), ("error", 0xF80000), ("locked", 0x808000),
                    ("unlocked", 0x008000), ("change", 0x8000F8), ("question", 0x00C0C0)):
        pics["wm_" + name] = (118, 72, MAGENTA, [(39, 16, 78, 55, rgb(c))])
    for name, (w, h, back, rects) in pics.items():
        png(os.path.join(out, name + ".png"), w, h, picture(w, h, back, rects))


if __name__ == "__main__":
    main()
