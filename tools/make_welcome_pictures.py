#!/usr/bin/env python3
"""Writes the welcome scene's two pictures into content/images/welcome/:
logo.png, the maker's emblem (a gold ring around a night-blue disc with a small house whose
hearth glows through the door and a flame above the chimney), drawn on the welcome backdrop's
colour so it sits on the screen without an edge; and artwork.png, the start-up artwork (a village
on a hill at dusk, its windows lit, the road winding up to it from the fields, with the sky left
open for the game's name). Drawn with the scene-picture tool's canvas. Run from the repository
root:
    python3 tools/make_welcome_pictures.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_scene_pictures import Canvas, shade  # noqa: E402

OUT = os.path.join("content", "images", "welcome")
BACKDROP = (10, 13, 18)  # the load screens' backdrop (0.04, 0.05, 0.07)


def house(cv, x, base, w, h, wall, roof, lit):
    cv.rect(x - w / 2, base - h, x + w / 2, base, wall)
    cv.polygon([(x - w * 0.62, base - h), (x, base - h - w * 0.55), (x + w * 0.62, base - h)], roof)
    if lit:
        ww = w * 0.16
        for dx in (-w * 0.22, w * 0.22):
            cv.rect(x + dx - ww / 2, base - h * 0.7, x + dx + ww / 2, base - h * 0.7 + ww * 1.2, (255, 196, 92))


def logo(cv):
    a = cv.aspect
    cx, cy = a / 2, 0.5
    cv.rect(0, 0, a, 1, BACKDROP)
    cv.glow(cx, cy, 0.5, (60, 46, 24), 0.6)
    cv.circle(cx, cy, 0.44, (214, 164, 72))
    cv.circle(cx, cy, 0.405, (120, 86, 34))
    cv.circle(cx, cy, 0.39, (22, 34, 64))
    cv.glow(cx, cy + 0.1, 0.3, (70, 60, 90), 0.5)
    # ground, the house and its roof
    # the ground: the disc's part below a low, gently curved line
    r = 0.39
    top = [(cx + t * r, 0.745 - 0.02 * (1 - t * t)) for t in [i / 10 - 1 for i in range(21)]]
    arc = [(cx + r * math.cos(u), cy + r * math.sin(u)) for u in [k / 30 * math.pi for k in range(31)]]
    cv.polygon([p for p in top if (p[0] - cx) ** 2 + (p[1] - cy) ** 2 < r * r] +
               [p for p in arc if p[1] > 0.74], (36, 52, 40))
    cv.rect(cx - 0.17, 0.5, cx + 0.17, 0.76, (150, 104, 62))
    cv.polygon([(cx - 0.23, 0.51), (cx, 0.3), (cx + 0.23, 0.51)], (168, 52, 40))
    cv.polygon([(cx - 0.23, 0.51), (cx, 0.3), (cx + 0.02, 0.32), (cx - 0.19, 0.51)], (196, 74, 54))
    # the chimney with its flame
    cv.rect(cx + 0.09, 0.31, cx + 0.15, 0.42, (112, 78, 50))
    cv.glow(cx + 0.12, 0.24, 0.12, (255, 170, 60), 0.7)
    for r, col, dy in ((0.05, (240, 110, 40), 0.0), (0.034, (255, 172, 64), 0.012), (0.018, (255, 234, 160), 0.022)):
        cv.circle(cx + 0.12, 0.27 + dy, r, col)
        cv.polygon([(cx + 0.12 - r, 0.27 + dy), (cx + 0.12, 0.27 + dy - r * 2.6), (cx + 0.12 + r, 0.27 + dy)], col)
    # the door and the hearth's glow through it
    cv.glow(cx, 0.7, 0.16, (255, 180, 80), 0.55)
    cv.rect(cx - 0.055, 0.6, cx + 0.055, 0.76, (255, 184, 88))
    cv.ellipse(cx, 0.6, 0.055, 0.05, (255, 184, 88), y_cut=0.6)
    cv.rect(cx - 0.035, 0.68, cx + 0.035, 0.76, (255, 226, 150))
    # two windows
    for dx in (-0.115, 0.115):
        cv.rect(cx + dx - 0.03, 0.56, cx + dx + 0.03, 0.62, (255, 200, 96))


def artwork(cv):
    a = cv.aspect
    horizon = 0.6
    cv.vgradient(0, 0.35, (38, 44, 92), (150, 84, 112))
    cv.vgradient(0.35, horizon, (150, 84, 112), (246, 156, 92))
    cv.glow(0.72 * a, horizon - 0.02, 0.3, (255, 210, 140), 0.7)
    cv.circle(0.72 * a, horizon - 0.03, 0.06, (255, 226, 170))
    for i in range(60):  # a few stars in the high sky
        x = (i * 0.6180339 % 1) * a
        y = (i * 0.381966 * 1.7 % 1) * 0.22
        cv.circle(x, y, 0.0018 + 0.0012 * (i % 3), (236, 232, 250))
    # far mountains, then near hills
    cv.polygon([(0, horizon)] + [(t * a, horizon - 0.1 - 0.06 * abs(math.sin(t * 9.0)) - 0.03 * math.sin(t * 23))
                                 for t in [i / 40 for i in range(41)]] + [(a, horizon)], (92, 70, 104))
    cv.polygon([(0, horizon + 0.02)] + [(t * a, horizon - 0.03 - 0.04 * math.sin(t * 5.0 + 1))
                                        for t in [i / 30 for i in range(31)]] + [(a, horizon + 0.02)], (70, 66, 86))
    cv.vgradient(horizon, 1.0, (66, 84, 62), (30, 44, 34))
    # the village hill on the right
    hx = 0.68 * a
    cv.ellipse(hx, horizon + 0.55, 0.62, 0.6, (52, 70, 50))
    cv.glow(hx, horizon - 0.02, 0.22, (255, 170, 90), 0.35)
    for dx, w, h, lit in ((-0.25, 0.07, 0.06, True), (-0.15, 0.09, 0.07, True), (-0.04, 0.08, 0.08, True),
                          (0.07, 0.1, 0.075, True), (0.18, 0.07, 0.06, True), (0.27, 0.06, 0.05, False)):
        base = horizon - 0.02 + 0.0022 * (dx * 100) ** 2 / 10
        house(cv, hx + dx, base, w, h, (92, 66, 52), (128, 48, 40), lit)
    # the hall with its hearth chimney in the middle
    house(cv, hx + 0.0, horizon - 0.055, 0.13, 0.09, (104, 76, 58), (146, 58, 44), True)
    cv.rect(hx + 0.03, horizon - 0.25, hx + 0.05, horizon - 0.17, (80, 60, 48))
    cv.glow(hx + 0.04, horizon - 0.27, 0.05, (255, 170, 80), 0.8)
    # the road from the bottom left up the hill
    left, right = [], []
    steps = 40
    for i in range(steps + 1):
        t = i / steps  # 0 at the village, 1 at the bottom
        y = horizon + 0.02 + (1.02 - horizon - 0.02) * t
        x = hx - 0.1 - 0.55 * a * 0.5 * t + 0.06 * math.sin(t * 6.0)
        half = 0.008 + 0.1 * t * t + 0.01 * t
        left.append((x - half, y))
        right.append((x + half, y))
    cv.polygon(left + right[::-1], (150, 118, 84))
    # fences and a few dark trees in the fields
    for i in range(12):
        t = 0.25 + i * 0.06
        y = horizon + 0.02 + (1.02 - horizon - 0.02) * t
        x = hx - 0.1 - 0.55 * a * 0.5 * t + 0.06 * math.sin(t * 6.0) + 0.1 * t * t + 0.05
        cv.rect(x, y - 0.03 * t, x + 0.004 + 0.004 * t, y, (60, 44, 34))
    for x, y, s in ((0.08 * a, 0.7, 1.0), (0.16 * a, 0.66, 0.7), (0.3 * a, 0.64, 0.55), (0.95 * a, 0.78, 1.1)):
        cv.rect(x - 0.006 * s, y, x + 0.006 * s, y + 0.06 * s, (40, 30, 26))
        cv.circle(x, y - 0.02 * s, 0.05 * s, (34, 52, 38))
        cv.circle(x - 0.03 * s, y + 0.005 * s, 0.035 * s, (30, 46, 34))
    # the knight and three villagers on the road, small against the light
    for k, (t, tall) in enumerate(((0.62, 0.075), (0.7, 0.06), (0.74, 0.058), (0.79, 0.062))):
        y = horizon + 0.02 + (1.02 - horizon - 0.02) * t
        x = hx - 0.1 - 0.55 * a * 0.5 * t + 0.06 * math.sin(t * 6.0)
        body = (28, 26, 30) if k else (46, 50, 62)
        cv.ellipse(x, y - tall * 0.45, tall * 0.18, tall * 0.45, body)
        cv.circle(x, y - tall * 0.98, tall * 0.13, body)
        if k == 0:  # the knight's sword raised toward the village
            cv.polygon([(x + tall * 0.16, y - tall * 0.7), (x + tall * 0.5, y - tall * 1.5),
                        (x + tall * 0.55, y - tall * 1.45), (x + tall * 0.22, y - tall * 0.65)], (200, 204, 214))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (w, h), paint in (("logo", (512, 512), logo), ("artwork", (1280, 720), artwork)):
        cv = Canvas(w, h)
        paint(cv)
        path = os.path.join(OUT, name + ".png")
        with open(path, "wb") as f:
            f.write(cv.png())
        print(path)


if __name__ == "__main__":
    main()
