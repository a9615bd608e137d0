#!/usr/bin/env python3
"""Writes the shop page's pictures into content/images/shop/: the gem bag (a leather pouch tied at
the neck, with a few gems showing at its mouth). Drawn here from simple shapes with 4x4
supersampling, written as RGBA PNGs. Run from the repository root:
    python3 tools/make_shop_pictures.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from supersampled_png import render, write_png  # noqa: E402

OUT = os.path.join("content", "images", "shop")


GEMS = [  # (centre u, centre v, radius, colour): ruby, emerald, topaz, diamond at the mouth
    (0.40, 0.25, 0.07, (0.85, 0.12, 0.18)),
    (0.55, 0.22, 0.065, (0.15, 0.75, 0.35)),
    (0.48, 0.16, 0.06, (0.95, 0.75, 0.15)),
    (0.63, 0.28, 0.055, (0.75, 0.9, 1.0)),
]


def bag(u, v):
    # Gems first (they sit above the tie, in front of the pouch's opening).
    for cu, cv, r, col in GEMS:
        d = math.hypot(u - cu, v - cv)
        if d < r:
            lit = 0.65 + 0.35 * max(0.0, 1 - math.hypot(u - cu + r * 0.35, v - cv + r * 0.35) / r)
            return (col[0] * lit, col[1] * lit, col[2] * lit, 1.0)
    # The tie: a band across the neck.
    if 0.30 <= v <= 0.36 and abs(u - 0.5) < 0.17:
        return (0.78, 0.62, 0.25, 1.0)
    # The neck's frill above the tie.
    if 0.2 <= v < 0.30 and abs(u - 0.5) < 0.12 + (0.30 - v) * 1.2:
        return (0.50, 0.31, 0.16, 1.0)
    # The pouch: an ellipse below the tie, shaded from the upper left.
    du, dv = (u - 0.5) / 0.36, (v - 0.63) / 0.31
    d = du * du + dv * dv
    if d < 1:
        light = 0.55 + 0.45 * max(0.0, 1 - math.hypot(du + 0.45, dv + 0.5) / 1.6)
        seam = 0.85 if abs(u - 0.5 - 0.05 * math.sin(v * 12)) < 0.006 else 1.0
        edge = 0.75 if d > 0.86 else 1.0
        k = light * seam * edge
        return (0.58 * k, 0.36 * k, 0.19 * k, 1.0)
    return (0, 0, 0, 0)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "gem_bag.png"), 192, 192, render(192, 192, bag))
    print("written", OUT)


if __name__ == "__main__":
    main()
