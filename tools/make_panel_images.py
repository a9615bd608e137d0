#!/usr/bin/env python3
"""Writes the HUD panels' images into content/images/: the monster information panel's rounded
rectangles (a rim and a top-to-bottom gradient, drawn at the size they are shown at in the
1280 x 720 reference layout, so their corners are not stretched) and the gold coin of the screen
coins and the gold counter. Run from the repository root:
    python3 tools/make_panel_images.py
"""
import math
import struct
import zlib


def rounded(w, h, radius, rim, top, bottom, rim_color):
    rows = []
    hw, hh = w * 0.5, h * 0.5
    for y in range(h):
        row = bytearray([0])  # filter: none
        t = y / (h - 1)
        for x in range(w):
            px, py = x + 0.5 - hw, y + 0.5 - hh
            qx, qy = abs(px) - (hw - radius), abs(py) - (hh - radius)
            outside = math.hypot(max(qx, 0), max(qy, 0))
            dist = outside + min(max(qx, qy), 0) - radius  # < 0 inside
            cover = min(max(0.5 - dist, 0), 1)
            if cover <= 0:
                row += bytes(4)
                continue
            fill = [a + (b - a) * t for a, b in zip(top, bottom)]
            rim_mix = min(max(dist + rim + 0.5, 0), 1)
            c = [a + (b - a) * rim_mix for a, b in zip(fill, rim_color)]
            c[3] *= cover
            row += bytes(int(round(min(max(v, 0), 1) * 255)) for v in c)
        rows.append(bytes(row))
    return png(w, h, b"".join(rows))


def coin(n):
    """A gold disc with a darker rim, a face lighter toward the top and a raised inner ring."""
    rows = []
    big = n / 2 - 1
    for y in range(n):
        row = bytearray([0])
        for x in range(n):
            px, py = x + 0.5 - n / 2, y + 0.5 - n / 2
            r = math.hypot(px, py)
            cover = min(max(big - r + 0.5, 0), 1)
            if cover <= 0:
                row += bytes(4)
                continue
            t = (py + big) / (2 * big)  # 0 top .. 1 bottom
            if r > big - 3:
                c = (0.62, 0.38, 0.08)
            elif abs(r - big * 0.68) < 1.3:
                c = (0.80, 0.55, 0.12)
            else:
                c = (1.0 - 0.25 * t, 0.84 - 0.30 * t, 0.30 - 0.18 * t)
            row += bytes([int(c[0] * 255), int(c[1] * 255), int(c[2] * 255), int(cover * 255)])
        rows.append(bytes(row))
    return png(n, n, b"".join(rows))


def png(w, h, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


PANEL = ((0.30, 0.19, 0.12, 0.95), (0.20, 0.12, 0.08, 0.95), (0.93, 0.70, 0.36, 1))
ROW = ((0.45, 0.29, 0.17, 1), (0.37, 0.23, 0.13, 1), (0.66, 0.46, 0.26, 1))

IMAGES = {
    "hud_panel": (400, 560, 18, 3, PANEL),  # the panel's back
    "hud_title": (368, 48, 10, 1.5, ROW),   # the title strip (tinted orange)
    "hud_row": (360, 34, 8, 1.5, ROW),      # one stat line
    "hud_card": (360, 200, 10, 1.5, ROW),   # the ability area and the explanation popups (tinted)
}

if __name__ == "__main__":
    for name, (w, h, radius, rim, colours) in IMAGES.items():
        with open(f"content/images/{name}.png", "wb") as f:
            f.write(rounded(w, h, radius, rim, *colours))
    with open("content/images/hud_coin.png", "wb") as f:
        f.write(coin(48))
