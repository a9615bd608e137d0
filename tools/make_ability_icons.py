#!/usr/bin/env python3
"""Draws the icons of the knight's abilities for their action buttons
(content/images/abilities/<ability class>.png, 96 x 96, standard library only).

Each icon is a pale emblem with a dark outline on a coloured disc, so the thirteen abilities tell
apart by colour first and by shape second, at the button's size and at a glance: a fist (Rapid
Punch), two chasing arrows (Rhythm of Fury), a boot over a cracked ground (Denial Stomp), a
snowflake (Cold Reproach), three arrows closing on a point (Peer Pressure), three swords fanned
(Group Strike), a cracked heart (Apathy), a blazing sun (Annihilate All Evil), an arrow leaving
the ground (Power Leap), a star (Calming Star), a sunrise (Future Hopes), a top hat (Good
Manners), a heater shield (Shield Block) and a wooden practice sword (the test row).

Also the pieces of the action button itself: button_frame.png (128 x 128, a dark translucent disc
with a pale gold rim, behind the icon) and cooldown_disc.png (96 x 96, a white disc the size of an
icon's, tinted and radially filled as the cooldown shade). Run from the repository root; the
output is deterministic.
"""
import math
import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SIZE = 96
SUB = 3  # samples per pixel along each axis


def write_png(path, size, rows):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


# Shapes: functions of a point (x right, y up, both -1..1) answering whether it is inside.
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1, a0=None, a1=None):
    def f(x, y):
        d = math.hypot(x - cx, y - cy)
        if not r0 <= d <= r1:
            return False
        if a0 is None:
            return True
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (a0 <= a <= a1) if a0 <= a1 else (a >= a0 or a <= a1)
    return f


def box(x0, y0, x1, y1, r=0.0):
    def f(x, y):
        dx = max(x0 + r - x, 0, x - (x1 - r))
        dy = max(y0 + r - y, 0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return f


def capsule(ax, ay, bx, by, r):
    def f(x, y):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
        return (x - ax - t * vx) ** 2 + (y - ay - t * vy) ** 2 <= r * r
    return f


def polygon(points):
    def f(x, y):
        inside = False
        n = len(points)
        for i in range(n):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        return inside
    return f


def star(cx, cy, n, outer, inner, turn=90.0):
    pts = []
    for i in range(2 * n):
        a = math.radians(turn + 180.0 * i / n)
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, *cuts):
    return lambda x, y: a(x, y) and not any(c(x, y) for c in cuts)


def arrow(ax, ay, bx, by, width, head):
    """A shaft from a to b with a head at b."""
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    px, py = -uy, ux
    hx, hy = bx - ux * head, by - uy * head
    tri = polygon([(bx, by), (hx + px * head * 0.8, hy + py * head * 0.8), (hx - px * head * 0.8, hy - py * head * 0.8)])
    return union(capsule(ax, ay, hx, hy, width), tri)


def rotated(shape, degrees, cx=0.0, cy=0.0):
    """The shape turned counter-clockwise by `degrees` about (cx, cy)."""
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return lambda x, y: shape(cx + c * (x - cx) + s * (y - cy), cy - s * (x - cx) + c * (y - cy))


# Emblems: (disc colour, emblem, inner detail drawn in the outline colour).
def fist():
    knuckles = [circle(x, 0.27, 0.15) for x in (-0.3, -0.06, 0.18, 0.4)]
    body = union(box(-0.45, -0.45, 0.55, 0.3, 0.16), *knuckles, capsule(-0.5, -0.05, 0.0, -0.12, 0.14))
    wrist = box(-0.3, -0.78, 0.42, -0.4, 0.06)
    speed = union(capsule(-0.9, 0.3, -0.66, 0.3, 0.05), capsule(-0.92, 0.02, -0.7, 0.02, 0.05),
                  capsule(-0.88, -0.26, -0.68, -0.26, 0.05))
    detail = union(capsule(-0.18, 0.05, -0.18, 0.3, 0.025), capsule(0.06, 0.05, 0.06, 0.3, 0.025),
                   capsule(0.3, 0.05, 0.3, 0.3, 0.025), capsule(-0.45, -0.1, 0.05, -0.17, 0.025),
                   capsule(-0.3, -0.42, 0.42, -0.42, 0.025))
    return union(body, wrist, speed), detail


def chasing_arrows():
    a = union(ring(0, 0, 0.42, 0.6, 20, 150), polygon([(-0.72, 0.2), (-0.3, 0.2), (-0.51, -0.12)]))
    b = union(ring(0, 0, 0.42, 0.6, 200, 330), polygon([(0.72, -0.2), (0.3, -0.2), (0.51, 0.12)]))
    return union(a, b, circle(0, 0, 0.16)), None


def boot():
    shoe = union(box(-0.32, -0.35, 0.12, 0.62, 0.08), box(-0.32, -0.35, 0.55, -0.02, 0.15))
    cracks = union(capsule(-0.75, -0.6, 0.75, -0.6, 0.05), capsule(0.0, -0.6, -0.22, -0.85, 0.04),
                   capsule(0.2, -0.6, 0.42, -0.85, 0.04), capsule(-0.5, -0.6, -0.68, -0.8, 0.04))
    detail = union(capsule(-0.32, 0.42, 0.12, 0.42, 0.03), capsule(-0.3, -0.22, 0.52, -0.22, 0.03))
    return union(shoe, cracks), detail


def snowflake():
    parts = []
    for a in (90, 30, -30):
        c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
        parts.append(capsule(-0.72 * c, -0.72 * s, 0.72 * c, 0.72 * s, 0.075))
        for sign in (1, -1):
            mx, my = 0.45 * c * sign, 0.45 * s * sign
            for side in (1, -1):
                b = math.radians(a + side * 40) if sign > 0 else math.radians(a + 180 + side * 40)
                parts.append(capsule(mx, my, mx + 0.25 * math.cos(b), my + 0.25 * math.sin(b), 0.06))
    return union(*parts), None


def closing_arrows():
    parts = [circle(0, 0, 0.17)]
    for a in (90, 210, 330):
        c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
        parts.append(arrow(0.85 * c, 0.85 * s, 0.3 * c, 0.3 * s, 0.07, 0.24))
    return union(*parts), None


def three_swords():
    parts = []
    for a in (-38, 0, 38):  # fanned about the hilts, which meet at the bottom
        blade = union(capsule(0, -0.25, 0, 0.66, 0.075), polygon([(-0.075, 0.64), (0.075, 0.64), (0, 0.8)]))
        guard = capsule(-0.17, -0.25, 0.17, -0.25, 0.055)
        grip = capsule(0, -0.27, 0, -0.55, 0.06)
        parts.append(rotated(union(blade, guard, grip), a, 0, -0.6))
    return union(*parts), None


def cracked_heart():
    heart = union(circle(-0.28, 0.2, 0.34), circle(0.28, 0.2, 0.34),
                  polygon([(-0.6, 0.08), (0.6, 0.08), (0, -0.72)]))
    crack = union(capsule(0.02, 0.42, -0.1, 0.15, 0.045), capsule(-0.1, 0.15, 0.1, -0.08, 0.045),
                  capsule(0.1, -0.08, -0.04, -0.35, 0.045))
    return minus(heart, crack), None


def sun():
    return union(circle(0, 0, 0.34), star(0, 0, 12, 0.88, 0.42, 90)), circle(0, 0, 0.2)


def leap():
    up = arrow(0, -0.45, 0, 0.82, 0.14, 0.42)
    ground = capsule(-0.7, -0.7, 0.7, -0.7, 0.07)
    dust = union(capsule(-0.55, -0.45, -0.35, -0.3, 0.045), capsule(0.55, -0.45, 0.35, -0.3, 0.045))
    return union(up, ground, dust), None


def calming_star():
    return union(star(0, -0.02, 5, 0.8, 0.34), star(0.62, 0.6, 4, 0.2, 0.06, 0), star(-0.66, 0.55, 4, 0.15, 0.05, 0)), None


def sunrise():
    half = minus(circle(0, -0.22, 0.44), box(-1, -1, 1, -0.22))
    rays = [capsule(0.6 * math.cos(math.radians(a)), -0.22 + 0.6 * math.sin(math.radians(a)),
                    0.82 * math.cos(math.radians(a)), -0.22 + 0.82 * math.sin(math.radians(a)), 0.055)
            for a in (25, 60, 90, 120, 155)]
    horizon = union(capsule(-0.8, -0.32, 0.8, -0.32, 0.065), capsule(-0.45, -0.55, 0.45, -0.55, 0.05))
    return union(half, horizon, *rays), None


def top_hat():
    hat = union(box(-0.42, -0.35, 0.42, 0.55, 0.06), capsule(-0.75, -0.38, 0.75, -0.38, 0.11))
    band = box(-0.42, -0.2, 0.42, -0.04)
    return hat, band


def shield():
    outline = polygon([(-0.6, 0.7), (0.6, 0.7), (0.6, 0.05), (0.45, -0.35), (0.0, -0.82),
                       (-0.45, -0.35), (-0.6, 0.05)])
    cross = union(box(-0.06, -0.72, 0.06, 0.64), box(-0.54, 0.12, 0.54, 0.24))
    return outline, cross


def practice_sword():
    blade = union(capsule(0, -0.3, 0, 0.7, 0.11))
    guard = capsule(-0.3, -0.3, 0.3, -0.3, 0.08)
    grip = capsule(0, -0.3, 0, -0.7, 0.08)
    return rotated(union(blade, guard, grip), -35), rotated(capsule(0, -0.2, 0, 0.62, 0.02), -35)


ICONS = {
    "RapidPunch": ((226, 118, 36), fist),
    "RhythmOfFury": ((196, 44, 52), chasing_arrows),
    "DenialStomp": ((140, 92, 52), boot),
    "ColdReproach": ((62, 146, 214), snowflake),
    "PeerPressure": ((128, 66, 188), closing_arrows),
    "GroupStrike": ((204, 84, 26), three_swords),
    "Apathy": ((96, 116, 104), cracked_heart),
    "AnnihilateAllEvil": ((222, 170, 30), sun),
    "PowerLeap": ((54, 150, 74), leap),
    "CalmingStar": ((44, 72, 164), calming_star),
    "FutureHopes": ((30, 140, 140), sunrise),
    "GoodManners": ((188, 80, 124), top_hat),
    "ShieldBlock": ((64, 96, 138), shield),
    "PlayerTestAbility": ((112, 112, 112), practice_sword),
}

EMBLEM = (250, 244, 228)
OUTLINE_W = 0.07


def draw(disc_rgb, emblem_fn):
    emblem, detail = emblem_fn()
    dark = tuple(c // 4 for c in disc_rgb)
    offsets = [(OUTLINE_W * math.cos(a * math.pi / 4), OUTLINE_W * math.sin(a * math.pi / 4)) for a in range(8)]
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    x = ((px + (sx + 0.5) / SUB) / SIZE) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SUB) / SIZE) * 2
                    d = math.hypot(x, y)
                    if d > 0.98:
                        continue
                    if emblem(x, y):
                        rgb = dark if detail and detail(x, y) else EMBLEM
                    elif any(emblem(x + ox, y + oy) for ox, oy in offsets):
                        rgb = dark
                    elif d > 0.9:
                        rgb = tuple(int(c * 0.55) for c in disc_rgb)  # the disc's rim
                    else:
                        shade = 1.08 - 0.3 * (d * 0.6 + (0.5 - y * 0.5) * 0.4)  # lit from above
                        rgb = tuple(min(255, int(c * shade)) for c in disc_rgb)
                    for i in range(3):
                        acc[i] += rgb[i]
                    acc[3] += 1
            n = SUB * SUB
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]), int(255 * acc[3] / n)))
        rows.append(row)
    return rows


def disc(size, inner_rgba, rim_rgba, rim_from):
    """A disc of radius 0.98 (of half the size): `inner_rgba` inside `rim_from`, `rim_rgba` beyond."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            hits = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    x = ((px + (sx + 0.5) / SUB) / size) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SUB) / size) * 2
                    d = math.hypot(x, y)
                    if d > 0.98:
                        continue
                    c = rim_rgba if d > rim_from else inner_rgba
                    for i in range(3):
                        acc[i] += c[i]
                    acc[3] += c[3]
                    hits += 1
            n = SUB * SUB
            row.append((0, 0, 0, 0) if hits == 0 else
                       (int(acc[0] / hits), int(acc[1] / hits), int(acc[2] / hits), int(acc[3] / n)))
        rows.append(row)
    return rows


def main():
    out = ROOT / "content/images/abilities"
    out.mkdir(parents=True, exist_ok=True)
    write_png(out / "button_frame.png", 128, disc(128, (16, 18, 26, 200), (214, 182, 112, 255), 0.9))
    write_png(out / "cooldown_disc.png", 96, disc(96, (255, 255, 255, 255), (255, 255, 255, 255), 2.0))
    for name, (rgb, fn) in ICONS.items():
        write_png(out / f"{name}.png", SIZE, draw(rgb, fn))
        print(f"content/images/abilities/{name}.png")


if __name__ == "__main__":
    main()
