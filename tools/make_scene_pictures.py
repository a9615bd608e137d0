#!/usr/bin/env python3
"""Writes each play scene's card picture and load-screen picture into content/images/scenes/:
flat painted views of "Suspense Fields" (a dirt road through fields to a village gate),
"Mushroom Grove" (giant mushrooms among dark trunks at dusk) and "Immured Vault" (a torch-lit
stone hall with a barred arch). Everything is drawn here from simple shapes on a canvas twice the
output size, then averaged down (smooth edges). Run from the repository root:
    python3 tools/make_scene_pictures.py
"""
import math
import os
import random
import struct
import zlib

OUT = os.path.join("content", "images", "scenes")
CARD = (320, 200)
LOADSCREEN = (800, 450)
SS = 2  # supersampling factor


class Canvas:
    """RGB canvas; shapes take coordinates in scene units: y from 0 (top) to 1 (bottom), x from
    0 to the aspect ratio (so circles stay round at any size)."""

    def __init__(self, w, h):
        self.w, self.h = w * SS, h * SS
        self.aspect = w / h
        self.rows = [bytearray(self.w * 3) for _ in range(self.h)]

    def px(self, x, y):
        return x * self.h, y * self.h

    def vgradient(self, y0, y1, top, bottom):
        a, b = int(y0 * self.h), int(y1 * self.h)
        for y in range(max(a, 0), min(b, self.h)):
            t = (y - a) / max(b - a - 1, 1)
            c = bytes(int(round(p + (q - p) * t)) for p, q in zip(top, bottom))
            self.rows[y][:] = c * self.w

    def span(self, y, x0, x1, color):
        if y < 0 or y >= self.h:
            return
        x0, x1 = max(int(round(x0)), 0), min(int(round(x1)), self.w)
        if x1 > x0:
            self.rows[y][x0 * 3:x1 * 3] = bytes(color) * (x1 - x0)

    def polygon(self, pts, color):
        """Even-odd scanline fill of a closed polygon given in scene units."""
        p = [self.px(x, y) for x, y in pts]
        ys = [q[1] for q in p]
        for y in range(max(int(min(ys)), 0), min(int(max(ys)) + 1, self.h)):
            yc = y + 0.5
            xs = []
            for i in range(len(p)):
                (ax, ay), (bx, by) = p[i], p[(i + 1) % len(p)]
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self.span(y, xs[i], xs[i + 1], color)

    def rect(self, x0, y0, x1, y1, color):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], color)

    def ellipse(self, cx, cy, rx, ry, color, y_cut=None):
        """Filled ellipse; with y_cut only the part above that height (a dome)."""
        cx, cy = self.px(cx, cy)
        rx, ry = rx * self.h, ry * self.h
        bottom = cy + ry if y_cut is None else min(cy + ry, y_cut * self.h)
        for y in range(max(int(cy - ry), 0), min(int(bottom) + 1, self.h)):
            d = (y + 0.5 - cy) / ry
            if abs(d) >= 1:
                continue
            half = rx * math.sqrt(1 - d * d)
            self.span(y, cx - half, cx + half, color)

    def circle(self, cx, cy, r, color):
        self.ellipse(cx, cy, r, r, color)

    def glow(self, cx, cy, r, color, strength):
        """Brightens toward `color` within radius r, fading out quadratically."""
        pcx, pcy = self.px(cx, cy)
        pr = r * self.h
        for y in range(max(int(pcy - pr), 0), min(int(pcy + pr) + 1, self.h)):
            row = self.rows[y]
            dy = y + 0.5 - pcy
            for x in range(max(int(pcx - pr), 0), min(int(pcx + pr) + 1, self.w)):
                d2 = ((x + 0.5 - pcx) ** 2 + dy * dy) / (pr * pr)
                if d2 >= 1:
                    continue
                k = strength * (1 - d2) ** 2
                i = x * 3
                for c in range(3):
                    row[i + c] = int(row[i + c] + (color[c] - row[i + c]) * k)

    def png(self):
        """Averages SS x SS blocks and encodes the result as an RGB PNG."""
        w, h = self.w // SS, self.h // SS
        raw = bytearray()
        n = SS * SS
        for y in range(h):
            raw.append(0)
            src = self.rows[y * SS:(y + 1) * SS]
            for x in range(w):
                for c in range(3):
                    s = 0
                    for r in src:
                        for k in range(SS):
                            s += r[(x * SS + k) * 3 + c]
                    raw.append(s // n)
        return png_bytes(w, h, bytes(raw))


def png_bytes(w, h, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


# Suspense Fields -------------------------------------------------------------------------------

def suspense_fields(cv):
    a = cv.aspect
    cx = a / 2
    horizon = 0.42
    cv.vgradient(0, horizon, (92, 150, 214), (196, 222, 240))
    # clouds
    for x, y, s in ((0.18 * a, 0.12, 1.0), (0.62 * a, 0.08, 0.8), (0.86 * a, 0.18, 0.6)):
        for dx, dy, r in ((0, 0, 0.05), (0.05, 0.01, 0.04), (-0.05, 0.015, 0.035), (0.02, -0.025, 0.035)):
            cv.circle(x + dx * s * 1.4, y + dy * s, r * s, (246, 248, 252))
    # far hills, then the fields in bands
    cv.polygon([(0, horizon)] + [(t * a, horizon - 0.05 - 0.03 * math.sin(t * 7.0)) for t in
                                  [i / 20 for i in range(21)]] + [(a, horizon)], (104, 146, 96))
    cv.vgradient(horizon, 1.0, (132, 178, 92), (88, 148, 60))
    for i, y in enumerate((0.5, 0.6, 0.74, 0.9)):
        cv.polygon([(0, y), (a, y - 0.01), (a, y + 0.012 + 0.01 * i), (0, y + 0.015 + 0.01 * i)], (150, 186, 96))
    # the road: a winding band narrowing to the gate on the horizon
    left, right = [], []
    steps = 40
    for i in range(steps + 1):
        t = i / steps  # 0 at the gate, 1 at the bottom
        y = horizon + (1.02 - horizon) * t
        x = cx + 0.16 * math.sin(t * 4.2 + 0.6) * t
        half = 0.012 + 0.17 * t * t + 0.03 * t
        left.append((x - half, y))
        right.append((x + half, y))
    cv.polygon(left + right[::-1], (186, 152, 104))
    for i in range(0, steps, 3):
        t = (i + 0.5) / steps
        y = horizon + (1.02 - horizon) * t
        x = cx + 0.16 * math.sin(t * 4.2 + 0.6) * t
        w = 0.004 + 0.03 * t
        cv.ellipse(x + 0.03 * t * math.sin(i), y, w, w * 0.35, (164, 130, 86))
    # fences along the road's left side
    for i in range(8, steps, 3):
        t = i / steps
        y = horizon + (1.02 - horizon) * t
        x = cx + 0.16 * math.sin(t * 4.2 + 0.6) * t - (0.012 + 0.17 * t * t + 0.03 * t) - 0.02 * t - 0.01
        hpost = 0.012 + 0.07 * t
        cv.rect(x - 0.002 - 0.004 * t, y - hpost, x + 0.002 + 0.004 * t, y, (120, 84, 50))
        if i + 3 < steps:
            t2 = (i + 3) / steps
            y2 = horizon + (1.02 - horizon) * t2
            x2 = cx + 0.16 * math.sin(t2 * 4.2 + 0.6) * t2 - (0.012 + 0.17 * t2 * t2 + 0.03 * t2) - 0.02 * t2 - 0.01
            h2 = 0.012 + 0.07 * t2
            for k in (0.35, 0.7):
                th = 0.002 + 0.005 * t
                cv.polygon([(x, y - hpost * k - th), (x2, y2 - h2 * k - th), (x2, y2 - h2 * k + th), (x, y - hpost * k + th)],
                           (146, 106, 66))
    # the village gate and cottages on the horizon
    gx, gy = cx, horizon + 0.005
    for side in (-1, 1):
        cv.rect(gx + side * 0.05 - 0.008, gy - 0.085, gx + side * 0.05 + 0.008, gy, (112, 78, 46))
        for k in range(1, 6):
            px = gx + side * (0.05 + 0.012 * k)
            cv.polygon([(px - 0.005, gy), (px - 0.005, gy - 0.05), (px, gy - 0.058), (px + 0.005, gy - 0.05),
                        (px + 0.005, gy)], (132, 94, 56))
    cv.rect(gx - 0.058, gy - 0.09, gx + 0.058, gy - 0.075, (96, 64, 38))
    for hx, s in ((cx - 0.17, 1.0), (cx + 0.16, 0.9), (cx + 0.25, 0.7)):
        cv.rect(hx - 0.035 * s, gy - 0.045 * s, hx + 0.035 * s, gy, (226, 210, 178))
        cv.polygon([(hx - 0.045 * s, gy - 0.045 * s), (hx, gy - 0.085 * s), (hx + 0.045 * s, gy - 0.045 * s)],
                   (178, 62, 46))
        cv.rect(hx - 0.008 * s, gy - 0.025 * s, hx + 0.008 * s, gy, (110, 70, 40))
    # trees and rocks, far to near
    rng = random.Random(7)
    items = []
    for _ in range(26):
        t = rng.random() ** 0.8
        y = horizon + 0.02 + (0.98 - horizon) * t
        side = rng.choice((-1, 1))
        road = cx + 0.16 * math.sin(t * 4.2 + 0.6) * t
        x = road + side * (0.06 + 0.2 * t + rng.random() * 0.55)
        items.append((y, x, t, rng.random() < 0.75, rng.random()))
    for y, x, t, tree, r in sorted(items):
        s = 0.25 + 1.1 * t
        if tree:
            cv.rect(x - 0.007 * s, y - 0.07 * s, x + 0.007 * s, y, (96, 66, 40))
            green = (48 + int(30 * r), 104 + int(30 * r), 46)
            cv.circle(x, y - 0.1 * s, 0.05 * s, shade(green, 0.8))
            cv.circle(x - 0.025 * s, y - 0.085 * s, 0.035 * s, green)
            cv.circle(x + 0.02 * s, y - 0.12 * s, 0.03 * s, shade(green, 1.15))
        else:
            cv.ellipse(x, y - 0.012 * s, 0.03 * s, 0.02 * s, (138, 136, 128), y_cut=y)
            cv.ellipse(x - 0.008 * s, y - 0.018 * s, 0.016 * s, 0.01 * s, (166, 164, 156))


# Mushroom Grove --------------------------------------------------------------------------------

def mushroom_grove(cv):
    a = cv.aspect
    horizon = 0.55
    cv.vgradient(0, horizon, (58, 40, 96), (200, 120, 128))
    cv.circle(0.78 * a, 0.2, 0.06, (250, 222, 170))
    cv.glow(0.78 * a, 0.2, 0.18, (250, 200, 160), 0.35)
    # far tree line
    rng = random.Random(3)
    for i in range(40):
        x = i / 39 * a
        hgt = 0.12 + rng.random() * 0.12
        cv.polygon([(x - 0.04, horizon), (x, horizon - hgt), (x + 0.04, horizon)], (44, 52, 70))
    cv.vgradient(horizon, 1.0, (52, 74, 66), (30, 48, 40))
    # the path
    cv.polygon([(a / 2 - 0.02, horizon), (a / 2 + 0.02, horizon), (a / 2 + 0.3, 1.0), (a / 2 - 0.22, 1.0)],
               (92, 84, 66))
    # dark trunks
    for x, w in ((0.05, 0.05), (0.22, 0.03), (0.88, 0.06), (1.02, 0.035), (1.5, 0.05), (1.68, 0.07)):
        x *= a / 1.777
        cv.rect(x - w / 2, 0, x + w / 2, horizon + 0.2 + w, (36, 30, 34))
    # giant mushrooms, far to near
    shrooms = [(0.3, 0.62, 0.35, (196, 58, 52)), (1.3, 0.6, 0.3, (214, 120, 46)), (0.62, 0.66, 0.5, (168, 70, 140)),
               (1.5, 0.74, 0.75, (200, 52, 60)), (0.16, 0.86, 1.0, (214, 74, 56)), (1.12, 0.9, 0.55, (196, 150, 60))]
    for x, y, s, cap in shrooms:
        x *= a / 1.777
        cv.glow(x, y - 0.22 * s, 0.3 * s, (255, 210, 160), 0.18)
        cv.polygon([(x - 0.03 * s, y), (x - 0.022 * s, y - 0.2 * s), (x + 0.022 * s, y - 0.2 * s), (x + 0.03 * s, y)],
                   (232, 222, 200))
        cv.ellipse(x, y - 0.2 * s, 0.13 * s, 0.02 * s, (200, 186, 160))
        cv.ellipse(x, y - 0.2 * s, 0.13 * s, 0.12 * s, cap, y_cut=y - 0.2 * s)
        cv.ellipse(x - 0.03 * s, y - 0.27 * s, 0.05 * s, 0.025 * s, shade(cap, 1.2))
        for dx, dy, r in ((-0.07, -0.24, 0.016), (0.0, -0.29, 0.018), (0.065, -0.25, 0.014), (0.035, -0.215, 0.01),
                          (-0.035, -0.215, 0.011)):
            cv.circle(x + dx * s, y + dy * s, r * s, (250, 244, 230))
    # small glowing mushrooms and fireflies
    for i in range(30):
        x, y = rng.random() * a, horizon + 0.05 + rng.random() * 0.42
        cv.glow(x, y, 0.02, (170, 255, 200), 0.6)
        cv.ellipse(x, y, 0.008, 0.006, (200, 255, 220), y_cut=y)
    for i in range(25):
        x, y = rng.random() * a, 0.1 + rng.random() * 0.6
        cv.glow(x, y, 0.012, (255, 250, 170), 0.8)


# Immured Vault ---------------------------------------------------------------------------------

def immured_vault(cv):
    a = cv.aspect
    cx = a / 2
    floor = 0.7
    cv.vgradient(0, floor, (56, 52, 60), (84, 78, 84))
    # stone blocks of the back wall
    rng = random.Random(11)
    rows = 11
    for r in range(rows):
        y0, y1 = r * floor / rows, (r + 1) * floor / rows
        off = (r % 2) * 0.06
        x = -off
        while x < a:
            w = 0.11 + rng.random() * 0.04
            k = 0.85 + rng.random() * 0.3
            cv.rect(x + 0.004, y0 + 0.004, x + w - 0.004, y1 - 0.004, shade((88, 82, 90), k))
            x += w
    # the floor in perspective
    cv.vgradient(floor, 1.0, (70, 62, 60), (104, 92, 84))
    for i in range(-8, 9):
        cv.polygon([(cx + i * 0.04 - 0.002, floor), (cx + i * 0.04 + 0.002, floor), (cx + i * 0.3 + 0.005, 1.0),
                    (cx + i * 0.3 - 0.005, 1.0)], (52, 46, 46))
    for y in (0.73, 0.78, 0.85, 0.94):
        cv.rect(0, y, a, y + 0.004, (52, 46, 46))
    # the barred arch, glowing from within
    ax0, ax1, atop, abot = cx - 0.2, cx + 0.2, 0.22, floor
    cv.rect(ax0 - 0.04, atop + 0.2 - 0.04, ax1 + 0.04, abot, (60, 54, 60))
    cv.ellipse(cx, atop + 0.2, 0.24, 0.24, (60, 54, 60), y_cut=atop + 0.2)
    cv.rect(ax0, atop + 0.2, ax1, abot, (26, 18, 22))
    cv.ellipse(cx, atop + 0.2, 0.2, 0.2, (26, 18, 22), y_cut=atop + 0.2)
    cv.glow(cx, abot - 0.1, 0.25, (120, 220, 200), 0.55)
    for i in range(7):
        x = ax0 + 0.03 + i * (ax1 - ax0 - 0.06) / 6
        top = atop + 0.2 - math.sqrt(max(0.2 ** 2 - (x - cx) ** 2, 0))
        cv.rect(x - 0.006, top, x + 0.006, abot, (40, 40, 46))
    for y in (0.4, 0.58):
        cv.rect(ax0, y, ax1, y + 0.012, (40, 40, 46))
    # keystone and chains
    cv.polygon([(cx - 0.03, atop - 0.04), (cx + 0.03, atop - 0.04), (cx + 0.02, atop + 0.02), (cx - 0.02, atop + 0.02)],
               (120, 112, 116))
    # torches both sides
    for side in (-1, 1):
        tx = cx + side * 0.42
        cv.glow(tx, 0.34, 0.3, (255, 170, 80), 0.45)
        cv.rect(tx - 0.012, 0.38, tx + 0.012, 0.48, (80, 56, 36))
        cv.rect(tx - 0.03, 0.37, tx + 0.03, 0.385, (64, 60, 64))
        cv.ellipse(tx, 0.33, 0.028, 0.05, (240, 120, 40))
        cv.ellipse(tx, 0.34, 0.016, 0.032, (255, 210, 90))
    # a chest and bones on the floor
    cv.rect(cx + 0.5, 0.76, cx + 0.66, 0.84, (112, 70, 36))
    cv.ellipse(cx + 0.58, 0.76, 0.08, 0.035, (128, 82, 42), y_cut=0.76)
    cv.rect(cx + 0.57, 0.76, cx + 0.59, 0.79, (210, 180, 70))
    for bx, by in ((cx - 0.6, 0.86), (cx - 0.48, 0.9)):
        cv.rect(bx - 0.05, by - 0.006, bx + 0.05, by + 0.006, (216, 208, 190))
        for ex in (-0.05, 0.05):
            cv.circle(bx + ex, by - 0.007, 0.01, (216, 208, 190))
            cv.circle(bx + ex, by + 0.007, 0.01, (216, 208, 190))
    # a dark vignette at the top corners
    cv.glow(0, 0, 0.5, (20, 16, 20), 0.6)
    cv.glow(a, 0, 0.5, (20, 16, 20), 0.6)


SCENES = (("suspense_fields", suspense_fields), ("mushroom_grove", mushroom_grove),
          ("immured_vault", immured_vault))


def main():
    os.makedirs(OUT, exist_ok=True)
    for slug, paint in SCENES:
        for kind, (w, h) in (("card", CARD), ("loadscreen", LOADSCREEN)):
            cv = Canvas(w, h)
            paint(cv)
            path = os.path.join(OUT, "%s_%s.png" % (slug, kind))
            with open(path, "wb") as f:
                f.write(cv.png())
            print(path)


if __name__ == "__main__":
    main()
