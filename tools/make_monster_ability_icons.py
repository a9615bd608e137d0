#!/usr/bin/env python3
"""Generates the icons of the monster kinds' abilities (content/images/monster_abilities/<class>.png,
64 x 64), which the monsters' nameplates show while the ability charges.

Each icon is a disc in the kind's colour with a dark rim and a pale glyph telling what the ability
does: a slash, a cross of cuts, a spear tip, a spear with a halting bar, rising chevrons, a ghost,
a wavy beam, a drop being drawn off, a curled tongue, sound arcs, pincers, a cloud of spores, a
shell, claw marks, an arrow, a fan of three arrows, thorned kernels. Run from the repository root;
the output is deterministic."""
import math
import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SIZE = 64

KIND_RGB = {  # the kinds' body colours, a little brighter so the glyph stands out on the plate
    "skeleton": (196, 170, 120), "orc": (86, 150, 60), "archer": (40, 110, 70), "enchanter": (130, 70, 190),
    "stump": (140, 90, 50), "beetle": (30, 140, 140), "toad": (130, 140, 40),
}
GLYPH = (255, 246, 222)
RIM = (30, 24, 20)


def seg(px, py, ax, ay, bx, by):
    """Distance from the point to the segment."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - ax - dx * t, py - ay - dy * t)


def tri(px, py, a, b, c):
    """Whether the point is inside the triangle."""
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    d1, d2, d3 = side((px, py), a, b), side((px, py), b, c), side((px, py), c, a)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def lines(*segs, w=0.09):
    return lambda x, y: any(seg(x, y, *s) < w for s in segs)


def arrow(ax, ay, bx, by, w=0.07, head=0.22):
    ang = math.atan2(by - ay, bx - ax)
    l = (bx - head * math.cos(ang - 0.5), by - head * math.sin(ang - 0.5))
    r = (bx - head * math.cos(ang + 0.5), by - head * math.sin(ang + 0.5))
    fl = (ax + 0.15 * math.cos(ang + 2.5), ay + 0.15 * math.sin(ang + 2.5))
    fr = (ax + 0.15 * math.cos(ang - 2.5), ay + 0.15 * math.sin(ang - 2.5))
    return lambda x, y: (seg(x, y, ax, ay, bx, by) < w or tri(x, y, (bx, by), l, r) or
                         seg(x, y, ax, ay, *fl) < w * 0.8 or seg(x, y, ax, ay, *fr) < w * 0.8)


def any_of(*fs):
    return lambda x, y: any(f(x, y) for f in fs)


def ring(cx, cy, r, w, a0=-math.pi, a1=math.pi):
    def f(x, y):
        a = math.atan2(y - cy, x - cx)
        return abs(math.hypot(x - cx, y - cy) - r) < w and a0 <= a <= a1
    return f


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) < r


def ghost(x, y):
    if math.hypot(x, y + 0.1) < 0.38 and y < 0.05:
        return not (math.hypot(x - 0.14, y + 0.15) < 0.07 or math.hypot(x + 0.14, y + 0.15) < 0.07)
    if -0.38 < x < 0.38 and 0.05 <= y < 0.42:
        return y < 0.34 + 0.08 * math.cos(x * 14)
    return False


def wave(x, y):
    return abs(y - 0.18 * math.sin(x * 9)) < 0.07 and abs(x) < 0.6


def drop(x, y):
    return (math.hypot(x, y - 0.12) < 0.26 or tri(x, y, (0, -0.45), (-0.22, 0.02), (0.22, 0.02)))


def shell(x, y):
    inside = y < 0.25 and math.hypot(x, (y - 0.25) * 1.2) < 0.55
    grooves = abs(x) < 0.03 or abs(x - 0.25) < 0.025 or abs(x + 0.25) < 0.025
    return inside and not (grooves and y < 0.2)


def tongue(x, y):
    return (ring(-0.05, 0.0, 0.32, 0.08, -math.pi, 0.9)(x, y) or math.hypot(x - 0.18, y - 0.28) < 0.11)


def kernels(x, y):
    for cx, cy in ((-0.25, 0.15), (0.25, 0.15), (0.0, -0.22)):
        if math.hypot(x - cx, y - cy) < 0.14:
            return True
        for k in range(6):
            a = k * math.pi / 3
            if seg(x, y, cx, cy, cx + 0.24 * math.cos(a), cy + 0.24 * math.sin(a)) < 0.03:
                return True
    return False


def spores(x, y):
    pts = ((-0.3, 0.1, 0.13), (0.05, -0.2, 0.16), (0.3, 0.12, 0.12), (0.0, 0.3, 0.1), (-0.15, -0.35, 0.07),
           (0.38, -0.25, 0.07))
    return any(math.hypot(x - cx, y - cy) < r for cx, cy, r in pts)


ICONS = {
    "Gash": ("skeleton", lines((-0.45, 0.45, 0.45, -0.45), w=0.1)),
    "RecklessCut": ("skeleton", lines((-0.45, 0.45, 0.45, -0.45), (-0.45, -0.45, 0.45, 0.45), w=0.08)),
    "LuckyJab": ("orc", any_of(lines((-0.5, 0.5, 0.15, -0.15), w=0.06),
                               lambda x, y: tri(x, y, (0.45, -0.45), (0.05, -0.25), (0.25, -0.05)))),
    "DetainingPoke": ("orc", any_of(lines((-0.5, 0.5, 0.15, -0.15), w=0.06),
                                    lambda x, y: tri(x, y, (0.45, -0.45), (0.05, -0.25), (0.25, -0.05)),
                                    lines((-0.05, -0.55, 0.55, 0.05), w=0.07))),
    "Autosuggestion": ("orc", lines((-0.35, 0.0, 0.0, -0.35), (0.0, -0.35, 0.35, 0.0),
                                    (-0.35, 0.4, 0.0, 0.05), (0.0, 0.05, 0.35, 0.4), w=0.08)),
    "AimedShot": ("archer", arrow(-0.45, 0.45, 0.45, -0.45)),
    "RecklessBarrage": ("archer", any_of(arrow(0.0, 0.5, 0.0, -0.5, w=0.05, head=0.18),
                                         arrow(-0.1, 0.5, -0.45, -0.4, w=0.05, head=0.18),
                                         arrow(0.1, 0.5, 0.45, -0.4, w=0.05, head=0.18))),
    "Haunt": ("enchanter", ghost),
    "SpectralBond": ("enchanter", any_of(wave, disc(-0.6, 0.0, 0.09), disc(0.6, 0.0, 0.09))),
    "SoulSteal": ("enchanter", any_of(drop, lines((0.0, 0.45, 0.0, 0.6), w=0.05))),
    "ThornKernelToss": ("stump", kernels),
    "BranchScratch": ("stump", lines((-0.4, -0.4, 0.1, 0.45), (-0.12, -0.45, 0.35, 0.4), (0.16, -0.5, 0.55, 0.3),
                                     w=0.06)),
    "PeskyNip": ("beetle", any_of(ring(-0.2, 0.0, 0.35, 0.07, -1.2, 1.2), ring(0.2, 0.0, 0.35, 0.07, 1.95, math.pi),
                                  ring(0.2, 0.0, 0.35, 0.07, -math.pi, -1.95))),
    "DozingPollen": ("beetle", spores),
    "HardenedCarapace": ("beetle", shell),
    "LashOut": ("toad", tongue),
    "DeterringGrowl": ("toad", any_of(ring(-0.3, 0.0, 0.25, 0.06, -1.0, 1.0), ring(-0.3, 0.0, 0.5, 0.06, -0.9, 0.9),
                                      ring(-0.3, 0.0, 0.75, 0.06, -0.7, 0.7), disc(-0.42, 0.0, 0.1))),
}


def png(pixels, size):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def badge(rgb, glyph):
    """A round badge of colour rgb under a light glyph(x, y) (x, y in -1..1), with a dark rim; PNG bytes."""
    rows = []
    sub = 3  # 3 x 3 samples per pixel for smooth edges
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(sub):
                for sx in range(sub):
                    x = (px + (sx + 0.5) / sub) / SIZE * 2 - 1
                    y = (py + (sy + 0.5) / sub) / SIZE * 2 - 1
                    r = math.hypot(x, y)
                    if r > 0.97:
                        continue
                    if r > 0.86:
                        c = RIM
                    elif glyph(x / 0.8, y / 0.8):
                        c = GLYPH
                    else:
                        shade = 1.0 - 0.35 * (y + 1) / 2  # lit from above
                        c = tuple(int(v * shade) for v in rgb)
                    for i in range(3):
                        acc[i] += c[i]
                    acc[3] += 255
            n = sub * sub
            a = acc[3] / n
            row.append(tuple(int(acc[i] / max(1, acc[3] / 255)) for i in range(3)) + (int(a),))
        rows.append(row)
    return png(rows, SIZE)


def render(kind, glyph):
    return badge(KIND_RGB[kind], glyph)


def main():
    out = ROOT / "content/images/monster_abilities"
    out.mkdir(parents=True, exist_ok=True)
    for name, (kind, glyph) in ICONS.items():
        (out / f"{name}.png").write_bytes(render(kind, glyph))


if __name__ == "__main__":
    main()
