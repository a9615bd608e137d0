#!/usr/bin/env python3
"""Writes the shop page's pictures into content/images/shop/: the gem bag (a leather pouch tied at
the neck, with a few gems showing at its mouth). Drawn here from simple shapes with 4x4
supersampling, written as RGBA PNGs. Run from the repository root:
    python3 tools/make_shop_pictures.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join("content", "images", "shop")
SS = 4


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(w, h, shade):
    """shade(u, v) -> (r, g, b, a) in 0..1 for u, v in 0..1 (v down); averaged over SS x SS."""
    out = []
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = shade((x + (sx + 0.5) / SS) / w, (y + (sy + 0.5) / SS) / h)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / (SS * SS)
            if a > 0:
                out += [int(255 * min(1, acc[i] / acc[3]) + 0.5) for i in range(3)] + [int(255 * a + 0.5)]
            else:
                out += [0, 0, 0, 0]
    return out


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
