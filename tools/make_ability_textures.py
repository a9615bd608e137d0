#!/usr/bin/env python3
"""Draws the knight's ability effect textures into content/render/textures (standard library only).

fist_sheet.png: a 2 x 2 sheet of a gauntleted fist, 64 x 64 per tile. Row 0 (top) shows the fist
with its knuckles to the right, row 1 the same fist mirrored (knuckles to the left); the two
columns are the fist clenched and the fist with its knuckles flashing, shown one after the other
over a particle's life.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from supersampled_png import write_png  # noqa: E402

TILE = 64


def fist_pixel(x, y, flash):
    """Colour of one pixel of a fist tile, knuckles to the right; x, y in 0..1 (y down)."""
    # The fist: a rounded block (fingers) with a thumb below and a wrist cuff on the left.
    def rounded_box(px, py, x0, y0, x1, y1, r):
        cx = min(max(px, x0 + r), x1 - r)
        cy = min(max(py, y0 + r), y1 - r)
        return math.hypot(px - cx, py - cy) <= r

    inside_fingers = rounded_box(x, y, 0.32, 0.22, 0.86, 0.70, 0.12)
    inside_thumb = rounded_box(x, y, 0.36, 0.58, 0.70, 0.80, 0.09)
    inside_cuff = rounded_box(x, y, 0.10, 0.30, 0.38, 0.78, 0.05)
    if not (inside_fingers or inside_thumb or inside_cuff):
        # A soft glow around the fist when it flashes.
        d = math.hypot(x - 0.6, y - 0.48)
        if flash and d < 0.5:
            a = int(150 * (1 - d / 0.5) ** 2)
            return (255, 230, 150, a)
        return (0, 0, 0, 0)
    if inside_cuff and not inside_fingers:
        return (120, 80, 50, 255)  # leather cuff
    base = (205, 210, 220) if not flash else (255, 245, 210)
    # Finger grooves across the fingers, darker toward the knuckle side.
    shade = 1.0
    if inside_fingers and not inside_thumb:
        for gy in (0.34, 0.46, 0.58):
            if abs(y - gy) < 0.012:
                shade = 0.55
        if x > 0.78:
            shade *= 0.85 if not flash else 1.0
    if inside_thumb and not inside_fingers:
        shade = 0.8
    return (int(base[0] * shade), int(base[1] * shade), int(base[2] * shade), 255)


def fist_sheet():
    w, h = TILE * 2, TILE * 2
    px = [0] * (w * h * 4)
    for row in range(2):
        for col in range(2):
            for ty in range(TILE):
                for tx in range(TILE):
                    u = (tx + 0.5) / TILE
                    v = (ty + 0.5) / TILE
                    if row == 1:
                        u = 1 - u
                    r, g, b, a = fist_pixel(u, v, flash=(col == 1))
                    i = ((row * TILE + ty) * w + col * TILE + tx) * 4
                    px[i:i + 4] = [r, g, b, a]
    return w, h, px


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "render",
                                                              "textures")
    w, h, px = fist_sheet()
    write_png(os.path.join(root, "fist_sheet.png"), w, h, px)


if __name__ == "__main__":
    main()
