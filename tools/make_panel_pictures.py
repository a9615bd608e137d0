#!/usr/bin/env python3
"""Writes the end-of-scene panels' pictures into content/images/panels/: a loot chest, its
selection glow, its peephole ring, a saved villager's eye and a soft round gem for the peephole.
Drawn here from simple shapes with 4x4 supersampling, written as RGBA PNGs. Run from the
repository root:
    python3 tools/make_panel_pictures.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from supersampled_png import render, write_png  # noqa: E402

OUT = os.path.join("content", "images", "panels")


def chest(u, v):
    wood, dark, gold = (0.45, 0.26, 0.12), (0.25, 0.13, 0.06), (0.95, 0.75, 0.3)
    if not (0.06 < u < 0.94 and 0.12 < v < 0.92):
        return (0, 0, 0, 0)
    # A rounded lid above a box.
    if v < 0.42:
        cy, ry = 0.42, 0.30
        if ((u - 0.5) / 0.44) ** 2 + ((v - cy) / ry) ** 2 > 1:
            return (0, 0, 0, 0)
    edge = min(u - 0.06, 0.94 - u, v - 0.12 if v > 0.4 else 1, 0.92 - v)
    c = wood
    if edge < 0.035 or abs(v - 0.44) < 0.025:
        c = dark
    if abs(u - 0.22) < 0.035 or abs(u - 0.78) < 0.035:
        c = gold
    if abs(u - 0.5) < 0.07 and 0.40 < v < 0.58:
        c = gold if not (abs(u - 0.5) < 0.02 and 0.47 < v < 0.54) else dark
    grain = 0.04 * math.sin(v * 60 + math.sin(u * 9) * 2)
    return (c[0] + grain, c[1] + grain, c[2] + grain, 1)


def glow(u, v):
    d = math.hypot(u - 0.5, v - 0.5) / 0.5
    a = max(0.0, 1 - d) ** 1.6
    return (1.0, 0.85, 0.4, a)


def peephole(u, v):
    d = math.hypot(u - 0.5, v - 0.5) / 0.5
    if d > 1:
        return (0, 0, 0, 0)
    if d > 0.78:
        return (0.95, 0.75, 0.3, 1)
    return (0.08, 0.05, 0.04, 0.9)


def gem(u, v):
    # A white faceted round stone, tinted by the image colour in the game.
    d = math.hypot(u - 0.5, v - 0.5) / 0.5
    if d > 1:
        return (0, 0, 0, 0)
    facet = 0.75 + 0.25 * math.cos(math.atan2(v - 0.5, u - 0.5) * 6) * d
    hi = max(0.0, 1 - math.hypot(u - 0.38, v - 0.36) / 0.18)
    s = min(1.0, facet + hi * 0.6)
    return (s, s, s, 1)


def eye(u, v):
    # An almond: two arcs; a dark iris with a light spot.
    x, y = (u - 0.5) / 0.48, (v - 0.5) / 0.42
    if abs(y) > (1 - x * x) if abs(x) < 1 else True:
        return (0, 0, 0, 0)
    r = math.hypot(u - 0.5, (v - 0.5) * 1.3)
    if r < 0.07:
        return (0.05, 0.04, 0.03, 1)
    if math.hypot(u - 0.46, v - 0.43) < 0.04:
        return (1, 1, 1, 1)
    if r < 0.2:
        return (0.25, 0.55, 0.85, 1)
    edge = (1 - x * x) - abs(y)
    if edge < 0.08:
        return (0.3, 0.22, 0.12, 1)
    return (0.97, 0.95, 0.9, 1)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (w, h), shade in (("loot_chest", (200, 160), chest), ("loot_glow", (128, 128), glow),
                                ("peephole", (64, 64), peephole), ("peephole_gem", (64, 64), gem),
                                ("villager_eye", (96, 64), eye)):
        write_png(os.path.join(OUT, name + ".png"), w, h, render(w, h, shade))
        print("wrote", name)


if __name__ == "__main__":
    main()
