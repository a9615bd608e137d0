#!/usr/bin/env python3
"""Generates the icons of the library abilities that had none (content/images/library_abilities/<class>.png,
64 x 64), shown by the action buttons, the monster information panel and the card pages.

Each icon is a disc with a dark rim: its colour tells the ability's element (fire, dark fire, poison,
sunlight, frost, mud, blood, steel, sound, spirit, doom, nature), its pale glyph what the ability does
(a flame, a skull, a drop, an arrow, a fang pair, a claw rake, a bell, a shield, rings of sound, a
meteor, ...). No two abilities share both glyph and colour. Icons are written for the catalogue rows
whose "thumbnail" names "library_abilities/<class>"; the table also holds glyphs for the rows that
have no description yet (no player sees those). Run from the repository root; the output is
deterministic."""
import json
import math
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_monster_ability_icons import any_of, arrow, badge, disc, lines, ring, seg, tri  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent

ELEMENT_RGB = {
    "fire": (214, 92, 30), "darkfire": (92, 40, 120), "poison": (88, 160, 50), "sun": (222, 176, 40),
    "frost": (96, 170, 214), "mud": (120, 88, 50), "blood": (170, 36, 44), "steel": (110, 118, 130),
    "sound": (40, 150, 140), "spirit": (70, 90, 200), "doom": (60, 56, 70), "nature": (60, 120, 70),
    "gold": (180, 140, 60), "rose": (190, 80, 130),
}


# Glyphs: functions of (x, y) in -1..1 (y down) telling whether the point is on the glyph.
def flame(x, y):
    # a teardrop pointing up with a notch of an inner flame
    body = math.hypot(x, (y - 0.18) * 1.1) < 0.4 or tri(x, y, (0.0, -0.62), (-0.36, 0.05), (0.36, 0.05))
    inner = math.hypot(x, (y - 0.25) * 1.2) < 0.16 or tri(x, y, (0.0, -0.1), (-0.14, 0.2), (0.14, 0.2))
    return body and not inner


def skull(x, y):
    head = math.hypot(x, y + 0.08) < 0.42 or (abs(x) < 0.24 and -0.1 < y < 0.46)
    eyes = math.hypot(x - 0.16, y + 0.04) < 0.1 or math.hypot(x + 0.16, y + 0.04) < 0.1
    nose = tri(x, y, (0.0, 0.1), (-0.05, 0.2), (0.05, 0.2))
    teeth = 0.32 < y < 0.46 and abs(x) < 0.24 and (abs(x) % 0.12) < 0.025
    return head and not (eyes or nose or teeth)


def drop(x, y):
    return math.hypot(x, y - 0.14) < 0.3 or tri(x, y, (0, -0.52), (-0.26, 0.03), (0.26, 0.03))


def droplets(x, y):
    return any(math.hypot(x - cx, y - cy - 0.1) < r or tri(x, y, (cx, cy - 0.1 - r * 1.8), (cx - r, cy - 0.05),
                                                            (cx + r, cy - 0.05))
               for cx, cy, r in ((-0.3, -0.1, 0.14), (0.2, -0.3, 0.11), (0.1, 0.25, 0.17)))


def glob(x, y):  # a lobbed glob with its arc
    return math.hypot(x - 0.25, y + 0.2) < 0.24 or ring(0.25, 0.55, 0.75, 0.05, -math.pi, -2.0)(x, y)


def burst(x, y):  # a star burst
    a = math.atan2(y, x)
    r = math.hypot(x, y)
    return r < 0.2 + 0.32 * (0.5 + 0.5 * math.cos(8 * a)) ** 3 or r < 0.22


def sun(x, y):
    r = math.hypot(x, y)
    a = math.atan2(y, x)
    return r < 0.26 or (0.34 < r < 0.6 and (a * 12 / (2 * math.pi)) % 1 < 0.35)


def snowflake(x, y):
    out = False
    for k in range(3):
        a = k * math.pi / 3
        c, s = math.cos(a), math.sin(a)
        out = out or seg(x, y, -0.55 * c, -0.55 * s, 0.55 * c, 0.55 * s) < 0.05
        for e in (-1, 1):
            px, py = 0.35 * c * e, 0.35 * s * e
            for b in (0.6, -0.6):
                out = out or seg(x, y, px, py, px + 0.18 * math.cos(a + b) * e, py + 0.18 * math.sin(a + b) * e) < 0.04
    return out


def shards(x, y):
    return any(tri(x, y, (cx, -h), (cx - w, 0.5), (cx + w, 0.5))
               for cx, h, w in ((-0.35, 0.1, 0.14), (0.0, 0.55, 0.18), (0.35, 0.2, 0.14)))


def chunks(x, y):
    return (tri(x, y, (-0.55, 0.45), (-0.25, -0.2), (0.0, 0.45)) or tri(x, y, (-0.05, 0.45), (0.25, -0.45), (0.55, 0.45)))


def crack(x, y):
    return lines((-0.5, -0.1, -0.15, 0.05), (-0.15, 0.05, 0.05, -0.25), (0.05, -0.25, 0.25, 0.15),
                 (0.25, 0.15, 0.55, 0.0), (0.05, -0.25, 0.0, -0.55), w=0.06)(x, y) or (abs(y - 0.45) < 0.06 and abs(x) < 0.6)


def bog(x, y):  # bubbles over a pool
    pool = abs(y - 0.35) < 0.12 and abs(x) < 0.6
    return pool or any(abs(math.hypot(x - cx, y - cy) - r) < 0.05 for cx, cy, r in ((-0.2, 0.0, 0.14), (0.22, -0.15, 0.18),
                                                                                     (0.0, -0.45, 0.1)))


def breath(x, y):  # a mouth breathing a cone
    cone = x > -0.35 and abs(y) < (x + 0.35) * 0.55 and x < 0.6
    gaps = x > -0.2 and abs(abs(y) - (x + 0.35) * 0.28) < 0.035
    return (cone and not gaps) or math.hypot(x + 0.5, y) < 0.14


def waves(x, y):
    return any(abs(y - cy - 0.1 * math.sin(x * 8 + cy * 5)) < 0.055 and abs(x) < 0.55 for cy in (-0.3, 0.0, 0.3))


def arrows_rain(x, y):
    return any(arrow(cx, -0.55, cx, 0.25 + 0.1 * i, w=0.04, head=0.16)(x, y) for i, cx in enumerate((-0.4, 0.0, 0.4)))


def meteor(x, y):
    return math.hypot(x - 0.22, y - 0.22) < 0.24 or (seg(x, y, -0.5, -0.5, 0.15, 0.15) < 0.1 * (1 + (x + 0.5)))


def claws(x, y):
    return lines((-0.45, -0.35, -0.05, 0.45), (-0.12, -0.45, 0.28, 0.35), (0.2, -0.5, 0.55, 0.25), w=0.07)(x, y)


def fangs(x, y):
    return (tri(x, y, (-0.45, -0.35), (-0.05, -0.35), (-0.25, 0.25)) or tri(x, y, (0.05, -0.35), (0.45, -0.35), (0.25, 0.25))
            or (abs(y + 0.42) < 0.07 and abs(x) < 0.55))


def jaws(x, y):  # a bite: two rows of teeth closing
    up = -0.4 < y < -0.05 and abs(x) < 0.5 and (y + 0.05) < -0.3 + 0.3 * abs(((x + 0.5) / 0.25) % 2 - 1)
    dn = 0.05 < y < 0.4 and abs(x) < 0.5 and (y - 0.05) > 0.3 - 0.3 * abs(((x + 0.375) / 0.25) % 2 - 1)
    return up or dn


def fist(x, y):
    knuckles = any(math.hypot(x - cx, y + 0.22) < 0.13 for cx in (-0.3, -0.1, 0.1, 0.3))
    return knuckles or (-0.42 < x < 0.42 and -0.22 < y < 0.3) or (0.1 < x < 0.5 and 0.1 < y < 0.5)


def hand(x, y):
    palm = -0.3 < x < 0.3 and -0.05 < y < 0.5
    fingers = any(abs(x - cx) < 0.07 and -0.5 < y < 0.0 for cx in (-0.22, -0.07, 0.08, 0.23))
    thumb = seg(x, y, -0.3, 0.2, -0.55, -0.1) < 0.08
    return palm or fingers or thumb


def sword(x, y):
    return (seg(x, y, -0.45, 0.45, 0.5, -0.5) < 0.07 or seg(x, y, -0.45, 0.1, -0.1, 0.45) < 0.07
            or seg(x, y, -0.55, 0.55, -0.4, 0.4) < 0.1)


def blades(x, y):
    return sword(x, y) or sword(-x, y)


def spear(x, y):
    return seg(x, y, -0.5, 0.5, 0.2, -0.2) < 0.05 or tri(x, y, (0.5, -0.5), (0.1, -0.28), (0.28, -0.1))


def shield(x, y):
    inside = abs(x) < 0.45 and -0.5 < y < 0.1 or (y >= 0.1 and abs(x) < 0.45 * (1 - (y - 0.1) / 0.5))
    return inside and not (abs(x) < 0.05 or abs(y + 0.15) < 0.05)


def broken_shield(x, y):
    return shield(x, y) and abs(x - 0.15 * math.sin(y * 9)) > 0.07


def bell(x, y):
    body = -0.45 < y < 0.3 and abs(x) < 0.18 + 0.25 * (y + 0.45) / 0.75
    return body or (abs(y - 0.35) < 0.06 and abs(x) < 0.5) or math.hypot(x, y - 0.5) < 0.1 or math.hypot(x, y + 0.5) < 0.08


def roar(x, y):  # an open maw with sound arcs
    mouth = math.hypot(x + 0.3, y) < 0.28 and not (x > -0.3 and abs(y) < (x + 0.3) * 0.7)
    arcs = any(abs(math.hypot(x + 0.3, y) - r) < 0.05 and abs(math.atan2(y, x + 0.3)) < 0.7 for r in (0.45, 0.65))
    return mouth or arcs


def rings(x, y):
    return any(abs(math.hypot(x, y) - r) < 0.05 for r in (0.15, 0.35, 0.55))


def eye(x, y):
    lens = abs(y) < 0.32 * (1 - (x / 0.6) ** 2) if abs(x) < 0.6 else False
    pupil = math.hypot(x, y) < 0.14
    return (lens and not math.hypot(x, y) < 0.24) or pupil


def spiral(x, y):
    r = math.hypot(x, y)
    a = math.atan2(y, x)
    if r > 0.6 or r < 0.05:
        return False
    t = (r / 0.6 * 3 - a / (2 * math.pi)) % 1
    return t < 0.3


def swirl_eyes(x, y):  # dizzy: a spiral with stars
    return spiral(x * 1.2, y * 1.2) or any(math.hypot(x - cx, y - cy) < 0.08 for cx, cy in ((-0.55, -0.45), (0.5, -0.5)))


def star(x, y):
    a = math.atan2(y, x) + math.pi / 2
    r = math.hypot(x, y)
    return r < 0.22 + 0.33 * abs(math.cos(2.5 * a)) ** 2


def heart(x, y):
    return (math.hypot(x - 0.2, y + 0.12) < 0.24 or math.hypot(x + 0.2, y + 0.12) < 0.24
            or tri(x, y, (-0.43, -0.02), (0.43, -0.02), (0.0, 0.5)))


def broken_heart(x, y):
    return heart(x, y) and abs(x - 0.12 * math.sin(y * 10)) > 0.05


def cross(x, y):
    return (abs(x) < 0.12 and abs(y) < 0.5) or (abs(y + 0.1) < 0.12 and abs(x) < 0.38)


def chain(x, y):
    return any(abs(math.hypot((x - cx) * 1.0, (y - cy) * 1.6) - 0.2) < 0.05 for cx, cy in ((-0.3, 0.2), (0.0, 0.0), (0.3, -0.2)))


def hourglass(x, y):
    return (tri(x, y, (-0.35, -0.45), (0.35, -0.45), (0, 0)) or tri(x, y, (-0.35, 0.45), (0.35, 0.45), (0, 0))
            or abs(abs(y) - 0.5) < 0.05 and abs(x) < 0.42)


def bolt(x, y):
    return (tri(x, y, (0.2, -0.6), (-0.3, 0.08), (0.05, 0.08)) or tri(x, y, (-0.05, -0.08), (0.3, -0.08), (-0.2, 0.6)))


def feather(x, y):  # lifting: a feather over an up arrow
    vane = abs(x + y) < 0.5 and abs(x - y) < 0.16 * (1 - abs(x + y) / 0.5) * 2.2
    return vane or arrow(0.45, 0.55, 0.45, -0.2, w=0.04, head=0.14)(x, y)


def tombstone(x, y):
    stone = (abs(x) < 0.3 and -0.15 < y < 0.45) or math.hypot(x, y + 0.15) < 0.3
    return (stone and not cross(x * 2.2, (y + 0.1) * 2.2)) or (abs(y - 0.5) < 0.05 and abs(x) < 0.55)


def rising_hand(x, y):  # a hand from the ground
    return hand(x * 1.25, y * 1.25 + 0.1) or (abs(y - 0.5) < 0.06 and abs(x) < 0.6)


def body_throw(x, y):  # a limp figure flying along an arc
    head = math.hypot(x - 0.3, y + 0.35) < 0.13
    torso = seg(x, y, 0.3, -0.25, -0.15, 0.05) < 0.09
    limbs = seg(x, y, -0.15, 0.05, -0.45, 0.0) < 0.05 or seg(x, y, -0.15, 0.05, -0.35, 0.3) < 0.05
    return head or torso or limbs or ring(0.0, 0.7, 0.7, 0.035, -2.6, -0.5)(x, y)


def mask(x, y):  # a theatre mask (silence: mouth shut by a bar)
    face = math.hypot(x, (y - 0.05) * 0.85) < 0.45
    eyes = math.hypot(x - 0.17, y + 0.08) < 0.09 or math.hypot(x + 0.17, y + 0.08) < 0.09
    mouth = abs(y - 0.25) < 0.05 and abs(x) < 0.22
    return face and not (eyes or mouth)


def scales(x, y):  # a verdict: the scales
    beam = abs(y + 0.3) < 0.04 and abs(x) < 0.5
    post = abs(x) < 0.04 and -0.45 < y < 0.45 or abs(y - 0.45) < 0.05 and abs(x) < 0.25
    pans = any(y > -0.05 and math.hypot(x - cx, y + 0.05) < 0.2 for cx in (-0.4, 0.4))
    cords = any(seg(x, y, cx, -0.3, cx + d, -0.05) < 0.025 for cx in (-0.4, 0.4) for d in (-0.18, 0.18))
    return beam or post or pans or cords


def coin(x, y):
    r = math.hypot(x, y)
    return (0.36 < r < 0.46) or (r < 0.3 and not (abs(x) < 0.05 or abs(y) < 0.05))


def anvil(x, y):  # weight of a burden
    return ((-0.5 < x < 0.5 and -0.3 < y < -0.05) or (-0.15 < x < 0.15 and -0.05 < y < 0.25)
            or (-0.35 < x < 0.35 and 0.25 < y < 0.4) or tri(x, y, (0.5, -0.3), (0.5, -0.05), (0.7, -0.3)))


def orb(x, y):
    r = math.hypot(x, y)
    return r < 0.32 and not math.hypot(x + 0.1, y + 0.1) < 0.08 or abs(r - 0.5) < 0.04


def wand_spark(x, y):
    return seg(x, y, -0.5, 0.5, 0.1, -0.1) < 0.06 or star((x - 0.25) * 2, (y + 0.25) * 2)


def cloud(x, y):
    return any(math.hypot(x - cx, y - cy) < r for cx, cy, r in ((-0.25, 0.05, 0.22), (0.05, -0.1, 0.28), (0.32, 0.08, 0.2))) \
        or (abs(x) < 0.5 and 0.05 < y < 0.25)


def bark(x, y):  # a dog's open mouth with exclamation
    return roar(x, y) or (abs(x - 0.5) < 0.06 and -0.55 < y < 0.15) or math.hypot(x - 0.5, y - 0.35) < 0.07


def stomp(x, y):  # a foot with quake lines
    foot = math.hypot((x + 0.05) * 1.3, y + 0.1) < 0.35 and y < 0.2
    return foot or any(abs(y - 0.35) < 0.05 and abs(x - cx) < 0.12 for cx in (-0.45, 0.0, 0.45)) or \
        any(seg(x, y, cx, 0.45, cx + 0.1 * s, 0.6) < 0.04 for cx, s in ((-0.5, -1), (0.5, 1)))


def ram(x, y):  # a head butting: curled horn
    return ring(0.0, 0.0, 0.32, 0.1, -math.pi, 1.6)(x, y) or math.hypot(x - 0.3, y + 0.1) < 0.14


def slap(x, y):
    return hand(x * 1.2 + 0.1, y * 1.2) or any(seg(x, y, 0.45, cy, 0.65, cy) < 0.04 for cy in (-0.3, 0.0, 0.3))


def fork_knife(x, y):  # eating
    fork = (abs(x + 0.25) < 0.05 and -0.1 < y < 0.55) or (-0.42 < x < -0.08 and -0.2 < y < -0.1) or \
        any(abs(x - cx) < 0.03 and -0.5 < y < -0.1 for cx in (-0.4, -0.25, -0.1))
    knife = (abs(x - 0.25) < 0.05 and 0.0 < y < 0.55) or (0.2 < x < 0.36 and -0.55 < y < 0.0 and x - 0.2 < (y + 0.55) * 0.4)
    return fork or knife


def chevrons_up(x, y):
    return lines((-0.4, 0.0, 0.0, -0.4), (0.0, -0.4, 0.4, 0.0), (-0.4, 0.4, 0.0, 0.0), (0.0, 0.0, 0.4, 0.4), w=0.08)(x, y)


def leaf_heal(x, y):
    leafy = abs(x) < 0.3 * math.cos(y * 1.3) and abs(y) < 0.55 and not abs(x) < 0.03
    return leafy or cross((x - 0.4) * 2.5, (y + 0.4) * 2.5)


def shield_plus(x, y):
    return shield(x, y) or cross((x - 0.45) * 2.5, (y - 0.4) * 2.5)


def syringe(x, y):  # draining: a drop pulled toward a mouth
    return drop(x * 1.4 + 0.2, y * 1.4) or arrow(0.5, 0.4, 0.25, -0.4, w=0.04, head=0.14)(x, y)


def sun_dried(x, y):
    return sun(x * 1.3 + 0.2, y * 1.3 + 0.25) or (abs(y - 0.45) < 0.05 and abs(x) < 0.55 and (x * 10) % 2 < 1.2)


def megaphone(x, y):
    return tri(x, y, (-0.45, -0.1), (0.35, -0.45), (0.35, 0.45)) or (-0.55 < x < -0.35 and abs(y) < 0.15) or \
        any(abs(math.hypot(x - 0.35, y) - r) < 0.04 and x > 0.45 for r in (0.2, 0.35))


def dizzy(x, y):
    return any(star((x - cx) * 2.6, (y - cy) * 2.6) for cx, cy in ((-0.35, -0.05), (0.0, -0.3), (0.35, -0.05))) or \
        ring(0.0, 0.2, 0.45, 0.04, -math.pi, 0.0)(x, y)


def cough(x, y):
    return cloud(x * 1.1 - 0.15, y * 1.1) or math.hypot(x + 0.5, y - 0.3) < 0.12


def fright(x, y):  # a face with wide eyes and open mouth
    face = math.hypot(x, y) < 0.5
    eyes = math.hypot(x - 0.17, y + 0.15) < 0.11 or math.hypot(x + 0.17, y + 0.15) < 0.11
    mouth = math.hypot(x, (y - 0.22) * 0.8) < 0.13
    return face and not (eyes or mouth)


def pleading(x, y):  # two hands together
    return hand(x * 1.5 + 0.3, y * 1.4) or hand(-x * 1.5 + 0.3, y * 1.4)


def four_cuts(x, y):
    return lines((-0.5, -0.25, 0.5, -0.25), (-0.5, 0.25, 0.5, 0.25), (-0.25, -0.5, -0.25, 0.5), (0.25, -0.5, 0.25, 0.5),
                 w=0.06)(x, y)


def pierce(x, y):
    return arrow(-0.55, 0.0, 0.6, 0.0, w=0.05, head=0.2)(x, y) or abs(math.hypot(x, y) - 0.3) < 0.05


def oil(x, y):
    return drop(x, y) and not (math.hypot(x + 0.1, y - 0.15) < 0.08)


def torch_hand(x, y):
    return hand(x * 1.3, y * 1.3 - 0.25) or flame(x * 2.0, (y + 0.3) * 2.0)


def boulder_roll(x, y):
    return (math.hypot(x - 0.15, y) < 0.35 and not spiral((x - 0.15) * 1.6, y * 1.6)) or \
        any(abs(y - cy) < 0.04 and -0.65 < x < -0.3 for cy in (-0.2, 0.0, 0.2))


def bleeding(x, y):
    return droplets(x, y) or (abs(x + 0.1 * y) < 0.04 and -0.55 < y < -0.3)


def ghostly(x, y):
    if math.hypot(x, y + 0.1) < 0.38 and y < 0.05:
        return not (math.hypot(x - 0.14, y + 0.15) < 0.07 or math.hypot(x + 0.14, y + 0.15) < 0.07)
    if -0.38 < x < 0.38 and 0.05 <= y < 0.42:
        return y < 0.34 + 0.08 * math.cos(x * 14)
    return False


def anomaly(x, y):
    return spiral(x, y) or bolt(x * 2.5 - 0.9, y * 2.5 + 0.9)


def stone_figure(x, y):  # a figure turning to stone: a statue on a plinth
    head = math.hypot(x, y + 0.35) < 0.14
    body = abs(x) < 0.2 and -0.2 < y < 0.3
    plinth = abs(x) < 0.4 and 0.32 < y < 0.5
    return (head or body or plinth) and not (abs(y - 0.05) < 0.03 and body)


def karma(x, y):  # arrows in a circle: what goes round comes round
    return ring(0, 0, 0.4, 0.06, -math.pi + 0.4, -0.4)(x, y) or ring(0, 0, 0.4, 0.06, 0.4, math.pi - 0.4)(x, y) or \
        tri(x, y, (0.48, -0.35), (0.2, -0.35), (0.38, -0.05)) or tri(x, y, (-0.48, 0.35), (-0.2, 0.35), (-0.38, 0.05))


def whisper(x, y):  # speech bubble with dots
    bubble = math.hypot(x, (y + 0.05) * 1.4) < 0.48 or tri(x, y, (-0.3, 0.2), (-0.05, 0.25), (-0.45, 0.55))
    dots = any(math.hypot(x - cx, y + 0.05) < 0.07 for cx in (-0.22, 0.0, 0.22))
    return bubble and not dots


def infected_jaws(x, y):
    return jaws(x, y) or any(math.hypot(x - cx, y - cy) < 0.07 for cx, cy in ((-0.5, -0.5), (0.55, 0.45), (0.5, -0.5)))


def training_jaws(x, y):
    return jaws(x * 1.3, y * 1.3) and not abs(x) < 0.03


def frenzy(x, y):
    return claws(x, y) or claws(-x * 0.9, y * 0.9 + 0.05)


def kernel(x, y):
    if math.hypot(x, y) < 0.24:
        return True
    return any(seg(x, y, 0, 0, 0.45 * math.cos(k * math.pi / 4), 0.45 * math.sin(k * math.pi / 4)) < 0.045 for k in range(8))


def claw_rake_test(x, y):
    return claws(x, y) and not (abs(y) < 0.04)


def curse_rune(x, y):
    return ring(0, 0, 0.45, 0.05)(x, y) or lines((0.0, -0.35, 0.0, 0.35), (-0.25, -0.15, 0.25, 0.15), (0.25, -0.15, -0.25, 0.15),
                                               w=0.05)(x, y)


def despair_cloud(x, y):
    return cloud(x, y + 0.15) or any(abs(x - cx) < 0.04 and 0.3 < y < 0.55 for cx in (-0.3, 0.0, 0.3))


def sphere_aura(x, y):
    return orb(x * 0.9, y * 0.9 + 0.05) or (abs(y - 0.5) < 0.04 and abs(x) < 0.6)


def mud_zone(x, y):
    return (math.hypot(x, (y - 0.2) * 2.2) < 0.55 and not math.hypot(x - 0.15, (y - 0.2) * 2.2) < 0.14) or \
        stomp(x * 1.6, (y + 0.3) * 1.6)


def dark_power(x, y):
    return fist(x * 1.2, y * 1.2 + 0.1) or chevrons_up(x * 2.4 - 1.1, y * 2.4 + 1.1)


def deathly_rise(x, y):
    return skull(x * 1.3, y * 1.3 + 0.2) or arrow(0.0, 0.65, 0.0, 0.4, w=0.04, head=0.1)(x, y)


def sacrifice(x, y):
    return drop(x * 1.3, y * 1.3 + 0.2) or (abs(y - 0.45) < 0.06 and abs(x) < 0.5) or (abs(x) < 0.06 and 0.2 < y < 0.45)


def debt(x, y):
    return coin(x * 1.2 + 0.15, y * 1.2 + 0.15) or chain(x * 2 - 0.8, y * 2 - 0.8)


def despair_face(x, y):
    face = math.hypot(x, y) < 0.5
    eyes = abs(y + 0.12) < 0.04 and (abs(x - 0.18) < 0.1 or abs(x + 0.18) < 0.1)
    mouth = abs(math.hypot(x, y - 0.45) - 0.22) < 0.04 and y < 0.35
    return face and not (eyes or mouth)


def solvent(x, y):  # a flask
    neck = abs(x) < 0.1 and -0.5 < y < -0.15
    body = math.hypot(x, y - 0.15) < 0.35
    return (neck or body) and not (math.hypot(x - 0.1, y - 0.1) < 0.07)


def disarm(x, y):
    return sword(x, y) and not (abs(x + y) < 0.07) or seg(x, y, 0.1, 0.1, 0.3, 0.3) < 0.03


def reveal_eye(x, y):
    return eye(x, y + 0.1) or (abs(y - 0.45) < 0.05 and abs(x) < 0.4)


def flash_clock(x, y):
    r = math.hypot(x, y)
    return abs(r - 0.45) < 0.05 or seg(x, y, 0, 0, 0, -0.3) < 0.05 or seg(x, y, 0, 0, 0.22, 0.1) < 0.05 or burst(x * 4, y * 4)


def ward(x, y):
    return shield(x, y) and not karma(x * 2.2, y * 2.2 + 0.3)


def immune(x, y):
    return shield(x, y) and not cross(x * 2.0, (y + 0.1) * 2.0)


def levitate(x, y):
    return feather(x, y)


def mangle(x, y):
    return lines((-0.45, -0.45, 0.45, 0.45), w=0.07)(x, y) or jaws(x * 1.4, y * 1.4)


def menace(x, y):
    return eye(x, y) and not (abs(y + 0.3 + 0.3 * x) < 0.06)


def mortal(x, y):
    return skull(x * 1.4 + 0.25, y * 1.4 + 0.25) or seg(x, y, -0.55, 0.55, 0.15, -0.15) < 0.05


def painful(x, y):
    return fist(x * 1.25, y * 1.25) or burst((x - 0.45) * 3, (y + 0.45) * 3)


def rip_armor(x, y):
    return broken_shield(x, y)


def rebuke(x, y):
    return roar(x, y) or cross((x - 0.45) * 3, (y + 0.45) * 3)


def terrify(x, y):
    return fright(x * 1.2 + 0.15, y * 1.2) or any(abs(math.hypot(x + 0.1, y) - r) < 0.04 and x > 0.35 for r in (0.55,))


def distract(x, y):
    return fist(x * 1.3, y * 1.3) or swirl_eyes((x - 0.4) * 2.2, (y + 0.4) * 2.2)


def call_finish(x, y):
    return megaphone(x, y) or cross((x + 0.45) * 3.5, (y + 0.45) * 3.5)


def bowman(x, y):
    return ring(0.1, 0.0, 0.5, 0.05, -1.2, 1.2)(x, y) or seg(x, y, 0.28, -0.47, 0.28, 0.47) < 0.025 or \
        arrow(-0.5, 0.0, 0.55, 0.0, w=0.035, head=0.14)(x, y)


def astral(x, y):
    return star(x * 1.5, (y + 0.25) * 1.5) or tri(x, y, (0.0, 0.55), (-0.1, 0.1), (0.1, 0.1))


def seeds(x, y):
    return any(math.hypot((x - cx) * 1.4, (y - cy)) < 0.12 for cx, cy in ((-0.35, -0.3), (0.1, -0.4), (0.4, -0.05),
                                                                          (-0.2, 0.15), (0.15, 0.35), (-0.45, 0.4)))


def soul_weight(x, y):
    return ghostly(x * 1.3, y * 1.3 + 0.3) or anvil(x * 1.8, (y - 0.35) * 1.8)


def doom_bell(x, y):
    return bell(x, y)


def necro(x, y):
    return tombstone(x, y) or chevrons_up(x * 3 - 1.3, y * 3 + 1.3)


def sonic(x, y):
    return rings(x, y) or math.hypot(x, y) < 0.07


def turmoil(x, y):
    return dizzy(x, y)


def fear(x, y):
    return fright(x, y)


def beg(x, y):
    return pleading(x, y)


# ability class -> (element colour, glyph)
ICONS = {
    "DespairAura": ("doom", sphere_aura),
    "DespairZone": ("mud", mud_zone),
    "MagicBog": ("poison", bog),
    "Incinerate": ("fire", burst),
    "LavaBreath": ("fire", breath),
    "DoomBreath": ("darkfire", breath),
    "StinkyBreath": ("poison", waves),
    "PoisonSpittle": ("poison", glob),
    "SolarSpittle": ("sun", glob),
    "CatalystSpit": ("rose", glob),
    "ParalysisGlew": ("gold", chain),
    "BorealSpittle": ("frost", glob),
    "HarmlessSlobber": ("nature", droplets),
    "ArrowShower": ("steel", arrows_rain),
    "PlanetCrash": ("fire", meteor),
    "MonsterTestStrike": ("steel", claw_rake_test),
    "ThornKernelToss_Kernel": ("mud", kernel),
    "Addiction": ("rose", spiral),
    "AstralSpike": ("spirit", astral),
    "BowmanDexterity": ("nature", bowman),
    "CallToFinishOff": ("blood", call_finish),
    "CorpseThrow": ("doom", body_throw),
    "CrematingTouch": ("fire", torch_hand),
    "DarkEmpowerment": ("darkfire", dark_power),
    "DelayedFlash": ("sun", flash_clock),
    "DementedRise": ("darkfire", deathly_rise),
    "Disarm": ("steel", disarm),
    "Dissemination": ("poison", seeds),
    "DistractingBlow": ("gold", distract),
    "DoomBell": ("doom", doom_bell),
    "DoomRoar": ("darkfire", roar),
    "FourDimensionalStrike": ("spirit", four_cuts),
    "FrostBite": ("frost", fangs),
    "HauntingMemories": ("spirit", ghostly),
    "Immunity": ("gold", immune),
    "KarmicRecoil": ("rose", karma),
    "KarmicWard": ("spirit", ward),
    "Levitate": ("frost", levitate),
    "Mangle": ("blood", mangle),
    "Menace": ("blood", menace),
    "MercilessVerdict": ("doom", scales),
    "MortalCut": ("blood", mortal),
    "NecroticRevival": ("nature", necro),
    "OilSoak": ("doom", oil),
    "OilyTouch": ("mud", hand),
    "PainfulAssault": ("blood", painful),
    "PiercingShot": ("steel", pierce),
    "PrecariousAnomaly": ("spirit", anomaly),
    "RaiseDead": ("doom", rising_hand),
    "RipArmor": ("steel", rip_armor),
    "RoarOfRebuke": ("gold", rebuke),
    "RollAndSlam": ("mud", boulder_roll),
    "Sacrifice": ("blood", sacrifice),
    "SilenceSeverity": ("spirit", mask),
    "SoulBurden": ("doom", soul_weight),
    "TerrifyingRoar": ("darkfire", terrify),
    "TurnToStone": ("steel", stone_figure),
    "UnderworldSolute": ("darkfire", solvent),
    "UnexpectedBarking": ("mud", bark),
    "UnimaginableDespair": ("spirit", despair_face),
    "UnspokenDebt": ("gold", debt),
    "UnstableCurse": ("rose", curse_rune),
    "WhispersOfDoubt": ("doom", whisper),
    "WoundedVillagerBleed": ("blood", bleeding),
    "Avalanche": ("frost", chunks),
    "ImpalingShards": ("frost", shards),
    "Shatter": ("frost", snowflake),
    "Bite": ("steel", jaws),
    "InfectedBite": ("poison", infected_jaws),
    "ClawPunch": ("mud", claws),
    "TrainingBite": ("nature", training_jaws),
    "Frenzy": ("blood", frenzy),
    "AngryStomp": ("mud", stomp),
    "HeadButt": ("steel", ram),
    "InsecureSlap": ("rose", slap),
    "AutoImmune": ("nature", shield_plus),
    "Fress": ("gold", fork_knife),
    "Histeria": ("rose", bolt),
    "CorruptFeeding": ("poison", leaf_heal),
    "HorrorWardship": ("darkfire", shield),
    "Leech": ("blood", syringe),
    "DryingTorpor": ("sun", sun_dried),
    "ReassuringYell": ("sound", megaphone),
    "SonicBlast": ("sound", sonic),
    "Turmoil": ("sound", turmoil),
    "InfectiousCough": ("poison", cough),
    "Fear": ("sound", fear),
    "BegForHelp": ("sound", beg),
}


def catalogue_rows():
    """The ability classes whose catalogue rows name an icon of this tool."""
    text = (ROOT / "content/data/AbilityManager.json").read_text()
    fields = json.loads(re.sub(r"(?m)(^|\s)//.*$", "", text))["fields"]
    return [k for k, v in zip(fields["typeToInfo_keys"], fields["typeToInfo_values"])
            if v.get("thumbnail") == f"library_abilities/{k}"]


def main():
    rows = catalogue_rows()
    missing = [k for k in rows if k not in ICONS]
    assert not missing, f"no icon drawn for {missing}"
    pairs = {}
    for name, (element, glyph) in ICONS.items():
        key = (element, glyph.__name__)
        assert key not in pairs, f"{name} and {pairs[key]} would look the same"
        pairs[key] = name
    out = ROOT / "content/images/library_abilities"
    out.mkdir(parents=True, exist_ok=True)
    for name in rows:
        element, glyph = ICONS[name]
        (out / f"{name}.png").write_bytes(badge(ELEMENT_RGB[element], glyph))


if __name__ == "__main__":
    main()
