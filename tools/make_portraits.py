#!/usr/bin/env python3
"""Generates the portraits of the characters (content/images/portraits/<kind>.png, 96 x 96), which a
monster's nameplate and the monster information panel show: the head and shoulders of each kind
in the colours of its model, on a disc of sky light with a dark rim, so a plate tells the kinds
apart before its health bar is read.

Each portrait is a list of shapes painted in order (later over earlier), sampled 4 x 4 per pixel
for smooth edges. Shapes work in a square from -1 to 1, y downwards. Run from the repository root;
the output is deterministic."""
import math
import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SIZE = 96
RIM = (34, 26, 20)


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 < 1


def box(x0, y0, x1, y1):
    return lambda x, y: x0 < x < x1 and y0 < y < y1


def tri(a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    def f(x, y):
        d1, d2, d3 = side((x, y), a, b), side((x, y), b, c), side((x, y), c, a)
        return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))
    return f


def seg(ax, ay, bx, by, w):
    def f(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
        return math.hypot(x - ax - dx * t, y - ay - dy * t) < w
    return f


def both(f, g):
    return lambda x, y: f(x, y) and g(x, y)


def but(f, g):
    return lambda x, y: f(x, y) and not g(x, y)


def shade(rgb, k):
    return tuple(max(0, min(255, int(v * k))) for v in rgb)


# The kinds, in their models' colours (content/render/materials).
BONE, SOCKET = (222, 208, 170), (18, 14, 16)
ORC, ORC_OLIVE, TUSK, LEATHER = (96, 150, 66), (104, 120, 50), (240, 232, 205), (104, 66, 34)
HOOD = (40, 96, 58)
ROBE, ROBE_DARK, SKIN, GLOW = (120, 60, 170), (80, 36, 120), (236, 200, 170), (255, 226, 120)
BARK, BARK_DARK, MOSS = (126, 84, 48), (80, 52, 30), (86, 140, 52)
SHELL, SHELL_HI, BEETLE_HEAD = (30, 130, 132), (110, 210, 205), (26, 26, 30)
TOAD, TOAD_BELLY, TOAD_EYE = (120, 132, 40), (226, 222, 170), (246, 214, 60)
STEEL, TABARD, PLUME = (170, 178, 196), (64, 107, 230), (216, 30, 26)
TUNIC, HAT, VSKIN = (216, 148, 51), (90, 130, 50), (240, 204, 168)

PORTRAITS = {
    "skeleton": (BONE, [
        (ellipse(0, 0.95, 0.75, 0.35), shade(BONE, 0.85)),            # shoulders
        (box(-0.08, 0.35, 0.08, 0.7), shade(BONE, 0.8)),               # neck
        (ellipse(0, -0.1, 0.5, 0.52), BONE),                          # skull
        (box(-0.3, 0.2, 0.3, 0.5), BONE),                             # jaw
        (ellipse(-0.2, -0.05, 0.14, 0.16), SOCKET),
        (ellipse(0.2, -0.05, 0.14, 0.16), SOCKET),
        (tri((0, 0.1), (-0.07, 0.22), (0.07, 0.22)), SOCKET),          # nose
        *[(box(-0.24 + 0.12 * i, 0.34, -0.17 + 0.12 * i, 0.46), SOCKET) for i in range(4)],
    ]),
    "spear_orc": (ORC, [
        (ellipse(0, 1.0, 0.9, 0.4), LEATHER),
        (ellipse(0, 0.05, 0.6, 0.55), ORC),                            # broad head
        (ellipse(0, 0.3, 0.5, 0.32), shade(ORC, 0.9)),                 # jaw
        (box(-0.42, -0.22, 0.42, -0.12), shade(ORC, 0.7)),            # heavy brow
        (ellipse(-0.2, -0.05, 0.08, 0.07), (250, 200, 40)),
        (ellipse(0.2, -0.05, 0.08, 0.07), (250, 200, 40)),
        (tri((-0.28, 0.42), (-0.18, 0.42), (-0.24, 0.18)), TUSK),     # tusks
        (tri((0.28, 0.42), (0.18, 0.42), (0.24, 0.18)), TUSK),
        (seg(0.7, 0.9, 0.6, -0.85, 0.045), (120, 84, 40)),             # spear shaft
        (tri((0.6, -0.95), (0.53, -0.72), (0.67, -0.72)), (220, 220, 230)),
    ]),
    "archer_orc": (HOOD, [
        (ellipse(0, 1.0, 0.9, 0.42), shade(HOOD, 0.8)),
        (tri((0, -0.8), (-0.62, 0.45), (0.62, 0.45)), HOOD),          # pointed hood
        (ellipse(0, 0.1, 0.45, 0.42), shade(HOOD, 0.85)),
        (ellipse(0, 0.16, 0.33, 0.3), ORC_OLIVE),                      # face in the hood's shade
        (box(-0.3, -0.02, 0.3, 0.05), shade(ORC_OLIVE, 0.55)),
        (ellipse(-0.13, 0.1, 0.06, 0.05), (250, 210, 60)),
        (ellipse(0.13, 0.1, 0.06, 0.05), (250, 210, 60)),
        (tri((-0.17, 0.38), (-0.09, 0.38), (-0.13, 0.24)), TUSK),
        (tri((0.17, 0.38), (0.09, 0.38), (0.13, 0.24)), TUSK),
        (but(ellipse(-0.72, 0.1, 0.3, 0.75), ellipse(-0.62, 0.1, 0.26, 0.68)), (150, 100, 50)),  # bow
    ]),
    "enchanter": (ROBE, [
        (ellipse(0, 1.0, 0.85, 0.45), ROBE),
        (ellipse(0, 0.25, 0.36, 0.36), SKIN),                          # face
        (ellipse(0, 0.55, 0.3, 0.2), (230, 230, 235)),                 # beard
        (ellipse(-0.13, 0.2, 0.05, 0.06), SOCKET),
        (ellipse(0.13, 0.2, 0.05, 0.06), SOCKET),
        (ellipse(0, -0.08, 0.62, 0.12), ROBE_DARK),                    # hat brim
        (tri((0.12, -0.95), (-0.4, -0.06), (0.4, -0.06)), ROBE),       # pointed hat
        (ellipse(0.6, -0.45, 0.12, 0.12), GLOW),                       # staff orb
        (seg(0.6, -0.33, 0.6, 0.95, 0.035), (110, 80, 50)),
    ]),
    "tree_stump": (BARK, [
        (box(-0.55, -0.45, 0.55, 0.95), BARK),                         # the trunk is the face
        (ellipse(0, -0.45, 0.55, 0.15), (190, 150, 100)),              # cut top, rings
        (but(ellipse(0, -0.45, 0.35, 0.09), ellipse(0, -0.45, 0.28, 0.06)), BARK_DARK),
        (ellipse(-0.45, -0.55, 0.22, 0.12), MOSS),
        (ellipse(0.4, -0.52, 0.18, 0.1), MOSS),
        (seg(-0.3, 0.0, -0.3, 0.8, 0.03), BARK_DARK),                  # bark grooves
        (seg(0.35, -0.2, 0.35, 0.9, 0.03), BARK_DARK),
        (ellipse(-0.2, 0.12, 0.1, 0.08), (250, 230, 120)),              # glowing eyes
        (ellipse(0.2, 0.12, 0.1, 0.08), (250, 230, 120)),
        (box(-0.22, 0.4, 0.22, 0.47), SOCKET),                         # mouth
        (seg(0.55, 0.3, 0.85, -0.1, 0.05), BARK_DARK),                 # a branch arm
    ]),
    "beetle": (SHELL, [
        (ellipse(0, 0.3, 0.8, 0.62), SHELL),                           # shell from the front
        (seg(0, -0.3, 0, 0.9, 0.025), shade(SHELL, 0.5)),              # the shell's seam
        (ellipse(-0.3, 0.05, 0.18, 0.12), SHELL_HI),
        (ellipse(0, -0.25, 0.38, 0.28), BEETLE_HEAD),                  # head
        (seg(-0.15, -0.45, -0.45, -0.85, 0.035), BEETLE_HEAD),         # antennae
        (seg(0.15, -0.45, 0.45, -0.85, 0.035), BEETLE_HEAD),
        (ellipse(-0.16, -0.28, 0.08, 0.07), (230, 60, 40)),
        (ellipse(0.16, -0.28, 0.08, 0.07), (230, 60, 40)),
        (seg(-0.12, -0.05, -0.3, 0.08, 0.04), BEETLE_HEAD),            # pincers
        (seg(0.12, -0.05, 0.3, 0.08, 0.04), BEETLE_HEAD),
    ]),
    "toad": (TOAD, [
        (ellipse(0, 0.45, 0.9, 0.55), TOAD),                           # wide flat head
        (ellipse(0, 0.75, 0.6, 0.28), TOAD_BELLY),
        (ellipse(-0.4, -0.05, 0.25, 0.25), TOAD),                      # eye bumps on top
        (ellipse(0.4, -0.05, 0.25, 0.25), TOAD),
        (ellipse(-0.4, -0.07, 0.17, 0.17), TOAD_EYE),
        (ellipse(0.4, -0.07, 0.17, 0.17), TOAD_EYE),
        (box(-0.44, -0.14, -0.36, 0.0), SOCKET),                       # slit pupils
        (box(0.36, -0.14, 0.44, 0.0), SOCKET),
        (but(ellipse(0, 0.38, 0.6, 0.2), ellipse(0, 0.33, 0.6, 0.18)), SOCKET),  # the long mouth
        (ellipse(-0.35, 0.55, 0.08, 0.05), shade(TOAD, 0.7)),
        (ellipse(0.25, 0.62, 0.06, 0.04), shade(TOAD, 0.7)),
    ]),
    "knight": (TABARD, [
        (ellipse(0, 1.0, 0.85, 0.42), TABARD),
        (ellipse(-0.62, 0.72, 0.28, 0.2), STEEL),                      # pauldrons
        (ellipse(0.62, 0.72, 0.28, 0.2), STEEL),
        (ellipse(0, 0.05, 0.45, 0.55), STEEL),                         # helm
        (box(-0.32, 0.0, 0.32, 0.08), SOCKET),                         # visor slit
        (seg(0, 0.12, 0, 0.45, 0.03), shade(STEEL, 0.6)),
        (box(-0.07, -0.85, 0.07, -0.4), PLUME),                        # crest
    ]),
    "training_dummy": ((200, 160, 90), [
        (box(-0.08, 0.3, 0.08, 1.0), (110, 80, 50)),                   # the post
        (box(-0.9, 0.62, 0.9, 0.74), (110, 80, 50)),                   # the cross bar
        (ellipse(0, 0.05, 0.45, 0.5), (214, 184, 110)),                # a straw sack for a head
        (seg(-0.2, -0.05, -0.08, 0.07, 0.03), (90, 60, 40)),           # stitched eyes
        (seg(-0.08, -0.05, -0.2, 0.07, 0.03), (90, 60, 40)),
        (seg(0.08, -0.05, 0.2, 0.07, 0.03), (90, 60, 40)),
        (seg(0.2, -0.05, 0.08, 0.07, 0.03), (90, 60, 40)),
        (seg(-0.18, 0.28, 0.18, 0.28, 0.025), (90, 60, 40)),           # stitched mouth
        (tri((-0.1, -0.5), (0.1, -0.5), (0, -0.75)), (214, 184, 110)),  # the sack's tie
    ]),
    "villager": (TUNIC, [
        (ellipse(0, 1.0, 0.8, 0.42), TUNIC),
        (ellipse(0, 0.2, 0.42, 0.45), VSKIN),                          # face
        (ellipse(-0.15, 0.18, 0.05, 0.06), SOCKET),
        (ellipse(0.15, 0.18, 0.05, 0.06), SOCKET),
        (but(ellipse(0, 0.38, 0.15, 0.08), ellipse(0, 0.34, 0.15, 0.07)), (150, 60, 50)),  # worried mouth
        (ellipse(0, -0.2, 0.85, 0.13), HAT),                           # wide straw hat
        (ellipse(0, -0.36, 0.4, 0.24), HAT),
        (box(-0.4, -0.28, 0.4, -0.2), shade(HAT, 0.7)),                # hat band
    ]),
}


def png(rows):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def colour_at(tint, shapes, x, y):
    r = math.hypot(x, y)
    if r > 0.97:
        return None
    if r > 0.88:
        return RIM
    # Inside the disc: the portrait's own scale leaves a margin inside the rim.
    sx, sy = x / 0.86, y / 0.86
    c = None
    for f, col in shapes:
        if f(sx, sy):
            c = col
    if c is None:  # sky light behind, pale at the top, tinted by the kind's colour below
        t = (y + 1) / 2
        sky = (200, 222, 240)
        c = tuple(int(sky[i] * (1 - 0.45 * t) + tint[i] * 0.45 * t) for i in range(3))
    else:
        c = shade(c, 1.08 - 0.22 * (y + 1) / 2)  # lit from above
    return c


def render(tint, shapes):
    sub = 4
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0, 0, 0]
            n = 0
            for sy in range(sub):
                for sx in range(sub):
                    x = (px + (sx + 0.5) / sub) / SIZE * 2 - 1
                    y = (py + (sy + 0.5) / sub) / SIZE * 2 - 1
                    c = colour_at(tint, shapes, x, y)
                    if c is None:
                        continue
                    n += 1
                    for i in range(3):
                        acc[i] += c[i]
            a = int(255 * n / (sub * sub))
            row.append(tuple(acc[i] // max(1, n) for i in range(3)) + (a,))
        rows.append(row)
    return png(rows)


def main():
    out = ROOT / "content/images/portraits"
    out.mkdir(parents=True, exist_ok=True)
    for name, (tint, shapes) in PORTRAITS.items():
        (out / f"{name}.png").write_bytes(render(tint, shapes))


if __name__ == "__main__":
    main()
