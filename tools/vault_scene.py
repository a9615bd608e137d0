"""The "Immured Vault" for tools/make_play_scenes.py: a walled vault of eight stone halls one behind
the other, joined by gates whose doors stand open; a flagstone way leads from the Outer Ward through
galleries, a cistern, an armoury, the crypts and the treasury to the sealed door of the Inner Vault,
about 330 m."""
import json
import math
import random

NAME = "Immured Vault"
START = (0.0, -158.0)
# The halls, south to north: name, south and north wall (z), half width, x of the gate in the north
# wall (the last hall ends at the vault door instead).
HALLS = [("Outer Ward", -170, -124, 22, 0), ("Pillar Gallery", -124, -80, 16, 8),
         ("Cistern Hall", -80, -34, 24, -6), ("Armoury", -34, 10, 18, 4), ("Crypt Hall", 10, 56, 22, -8),
         ("Bone Gallery", 56, 100, 16, 2), ("Treasury Court", 100, 140, 22, 0), ("Inner Vault", 140, 172, 14, None)]
GATE_HALF = 3.6       # half the opening of a gate
CROSS_WALL_H = 2.6    # the walls between halls: low enough for the camera to see over them
SIDE_WALL_H = 4.5     # the outer walls along the halls' sides
START_ZONE_Z = -148
END_ZONE_Z = 158

# Spawn areas: name, the road's z, and the side the road lies on (+1 east of the area), chosen where
# the hall leaves room beside the way.
AREAS = [("Outer Ward", -136, -1), ("Pillar Gallery", -100, +1), ("Cistern Hall", -62, -1),
         ("Armoury", -14, +1), ("Crypt Hall", 24, -1), ("Crypt Niches", 44, +1), ("Bone Gallery", 80, -1),
         ("Treasury Court", 118, +1), ("Inner Vault", 150, -1)]


def lists_of(i, m):
    row = m.spawn_row
    d0 = [row("Skeleton", 1, 60, 2), row("Beetle", 1, 60, 1), row("Toad", 1, 60, 1)]
    l1 = 2 if i >= 7 else 1
    d1 = [row("Skeleton", l1, 45, 1.5), row("Beetle", l1, 45), row("Toad", l1, 45), row("Spear Orc", l1, 45)]
    l2 = 2 if i >= 6 else 1
    d2 = [row("Skeleton", l2, 45, 1.5), row("Beetle", l2, 45), row("Toad", l2, 45), row("Spear Orc", l2, 45),
          row("Archer Orc", l2, 45)]
    d3 = d2 + [row("Enchanter", l2, 45)]
    l4 = 2 if i >= 3 else 1
    d4 = [row("Skeleton", l4, 33, 1.5), row("Beetle", l4, 33), row("Toad", l4, 45), row("Spear Orc", l4, 45),
          row("Archer Orc", l4, 45), row("Enchanter", l4, 45), row("Tree Stump", l4, 33, 0.5)]
    return [d0, d1, d2, d3, d4]


SPAWN_NOTES = """The monsters and villagers of "Immured Vault" (the scene file places this template with one entry).
Villagers: the villager group and a spawner whose three links stand just north of the start point.
Monsters: nine spawn areas along the flagstone way, one in each hall and two in the long Crypt Hall,
chained from the beginner "Outer Ward" to the "Inner Vault" before the sealed door (each area's
neighbour is the next one up the way). Each area has a zone link 9 m beside the way's middle (5 x 7
m), a dig-out link beside it for held-back monsters, a trigger that reaches across the way (on
"Knight Trigger Zones"), an exit edge on its way side and an open region (tag 1).
The vault's own mix: its garrison of the dead and the orcs that hold it. Skeletons (twice the weight
at 0, one and a half times above) lead every list, with beetles and toads from the cisterns; spear orcs join at 1, archer orcs
at 2, the enchanter at 3, and at 4 the odd tree stump (half the weight) grown in from the rubble.
Lists per difficulty (the same budget as the other scenes: cost 60 buys one monster an area, 45 two,
33 three; a level-1 knight without upgrade stages bounds every list):
- 0, a first-time player: skeleton (twice as often), beetle or toad, level 1, one an area: 9 along
  the way, each engaging only as the knight walks past.
- 1: spear orcs join; two an area, level 2 in the last two areas (Treasury Court, Inner Vault).
- 2: archer orcs join; level 2 from the seventh area (Bone Gallery) on.
- 3: the enchanter joins; otherwise as 2.
- 4: skeletons, beetles and stumps cost 33, so an area may decide three; level 2 from the fourth
  area (Armoury) on.
Outcomes (tools/bot_outcomes.sh build all 1 5: the headless bot, a fresh player with no upgrade
stages, seeds 1 to 5; W won, D died; run time, villagers saved, gold, on a death the 30 % kept):
  d   | seed 1            | seed 2            | seed 3            | seed 4            | seed 5            | wins
  0   | W 106.9s v3 g216  | W 106.6s v3 g264  | W 126.1s v3 g264  | W 128.5s v3 g336  | W 144.4s v3 g360  | 5/5
  1   | W 233.8s v2 g1014 | W 225.6s v3 g1068 | W 228.6s v2 g876  | W 197.5s v3 g840  | W 233.2s v3 g852  | 5/5
  2   | W 246.9s v3 g1014 | W 234.7s v2 g1122 | W 241.0s v2 g1056 | W 232.0s v3 g966  | W 239.9s v3 g984  | 5/5
  3   | W 231.2s v3 g1140 | W 257.5s v2 g1212 | W 258.0s v3 g1140 | D 250.0s v0 g270  | W 297.6s v2 g1248 | 4/5
  4   | D 244.2s v0 g358  | W 273.9s v2 g1320 | D 205.5s v0 g293  | D 240.2s v0 g262  | W 237.2s v0 g1146 | 2/5
Wins: difficulty 0 5/5, 1 5/5, 2 5/5, 3 4/5, 4 2/5 (the fields over the same seeds: 5, 5, 5, 4, 3;
the grove: 5, 4, 5, 3, 2). Why these lists:
- 0 is won on every seed well inside the fast limit (4.5 minutes): 107-144 s with all three
  villagers, the large reward; nine kills, half of them skeletons (the second toughness step),
  pay 216-360 gold, more than the grove's beetles and stumps.
- 1 and 2 use the fields' budget (two an area) and are won as often as there; the step from 2 to 3
  (the enchanter) and the level-2 monsters of the last areas carry the difficulty. A first
  draft with level 2 from the sixth area at 2 and 3 (and skeletons at the others' weight above 0)
  was won on 4 and 2 of 5, too hard for 3; from the seventh area on, 5 and 4.
- 4: with skeletons at cost 45 the bot won 4 of 5 (too easy for the top difficulty); at 33 an area
  may hold three skeletons, won on 2 of 5 (4 of 8 over seeds 1 to 8).
- Every winning run at 1 to 4 stays inside the fast limit of its difficulty (5.5 to 7 minutes):
  198-298 s."""


def waypoints():
    pts = [START, (0, -140)]
    prev_gate = 0
    for k, (name, z0, z1, hw, gx) in enumerate(HALLS):
        if k == 0:
            pts += [(0, z1 - 8), (0, z1)]
            prev_gate = gx
            continue
        if gx is None:
            pts += [(prev_gate, z0 + 7), (0, END_ZONE_Z - 6), (0, END_ZONE_Z), (0, END_ZONE_Z + 6)]
            break
        mid = (prev_gate + gx) / 2
        pts += [(prev_gate, z0 + 7), (mid, (z0 + z1) / 2), (gx, z1 - 7), (gx, z1)]
        prev_gate = gx
    return pts


def build(m):
    rnd = random.Random(9203)
    road = m.Road(waypoints())
    solids = m.Solids()
    goal = (0.0, END_ZONE_Z + 6)
    areas = m.place_areas(road, AREAS, lambda i: lists_of(i, m))
    zone_centres = [(a["position"][0], a["position"][2]) for a in areas]
    for (name, z, side), (zx, zz) in zip(AREAS, zone_centres):
        hall = next(h for h in HALLS if h[1] < zz < h[2])
        if abs(zx) + 3.5 > hall[3] - 0.6:
            raise SystemExit("vault: the area %s at x %.1f does not fit its hall (half width %d)" % (name, zx, hall[3]))

    def clear_of_zones(x, z, r):
        return all(math.hypot(x - zx, z - zz) > r for zx, zz in zone_centres)

    def hall_of(z):
        return next(h for h in HALLS if h[1] <= z < h[2])

    walls, gates, torches = [], [], []

    def wall(name, x0, x1, z0, z1, h, material="vault_wall"):
        cx, cz, sx, sz = (x0 + x1) / 2, (z0 + z1) / 2, abs(x1 - x0), abs(z1 - z0)
        solids.box(name.lower(), (cx, h / 2, cz), (sx, h, sz))
        walls.append(m.obj(name, pos=(cx, h / 2, cz), scale=(sx, h, sz), layer=m.NAV,
                           comps=[m.box_collider(), m.mesh("Box", material)],
                           children=[m.obj("Coping", pos=(0, 0.5 + 0.15 / h, 0),
                                           scale=(1 + 0.3 / sx, 0.3 / h, 1 + 0.3 / sz),
                                           comps=[m.mesh("Box", "vault_coping")])]))

    for k, (name, z0, z1, hw, gx) in enumerate(HALLS):
        # The outer walls along the sides; the south wall of the first hall; the north wall of the last.
        wall("Vault Wall", -hw - 1.2, -hw, z0, z1, SIDE_WALL_H)
        wall("Vault Wall", hw, hw + 1.2, z0, z1, SIDE_WALL_H)
        if k == 0:
            wall("Vault Wall", -hw - 1.2, hw + 1.2, z0 - 1.2, z0, CROSS_WALL_H)
        if gx is None:
            wall("Vault Wall", -hw - 1.2, hw + 1.2, z1, z1 + 1.4, SIDE_WALL_H)
            continue
        # The cross wall to the next hall, reaching the wider of the two, with its gate.
        span = max(hw, HALLS[k + 1][3]) + 1.2
        wall("Cross Wall", -span, gx - GATE_HALF - 1.0, z1 - 0.6, z1 + 0.6, CROSS_WALL_H)
        wall("Cross Wall", gx + GATE_HALF + 1.0, span, z1 - 0.6, z1 + 0.6, CROSS_WALL_H)
        for side in (-1, 1):
            tx = gx + side * (GATE_HALF + 0.5)
            solids.box("a gate tower", (tx, 2.9, z1), (1.9, 5.8, 2.2))
            gates.append(m.obj("Gate Tower", pos=(tx, 2.9, z1), scale=(1.9, 5.8, 2.2), layer=m.NAV,
                               comps=[m.box_collider(), m.mesh("Box", "vault_wall")], children=[
                                   m.obj("Tower Cap", pos=(0, 0.53, 0), scale=(1.2, 0.06, 1.15),
                                         comps=[m.mesh("Box", "vault_coping")])]))
            # The gate's leaf stands open against the wall, north of the opening.
            lx = gx + side * (GATE_HALF - 0.2)
            solids.box("an open gate leaf", (lx, 1.4, z1 + 2.0), (0.25, 2.8, 3.0))
            gates.append(m.obj("Gate Leaf", pos=(lx, 1.4, z1 + 2.0), scale=(0.25, 2.8, 3.0), layer=m.NAV,
                               comps=[m.box_collider(), m.mesh("Box", "gate_wood")], children=[
                                   m.obj("Iron Band", pos=(0, y, 0), scale=(1.3, 0.06, 1.02),
                                         comps=[m.mesh("Box", "gate_iron")]) for y in (-0.3, 0.3)]))
            # A torch on the tower's south face; only the gate into the Inner Vault's two carry a light
            # (each point light of a scene is shaded on every lit pixel, up to eight, whatever its
            # range: so there are few), the other flames shine unlit.
            lit = k == len(HALLS) - 2
            torches.append(m.obj("Gate Torch", pos=(tx, 3.4, z1 - 1.35), comps=[
                {"type": "Light", "lightType": "Point", "color": [1, 0.62, 0.3, 1], "intensity": 1.8, "range": 12}]
                if lit else [],
                children=[m.obj("Bracket", pos=(0, -0.35, 0), scale=(0.12, 0.6, 0.12),
                                comps=[m.mesh("Cylinder", "gate_iron")]),
                          m.obj("Flame", pos=(0, 0.1, 0), scale=(0.32, 0.45, 0.32),
                                comps=[m.mesh("Sphere", "torch_flame")])]))

    # The sealed door at the far end of the Inner Vault, and its two guardians.
    last = HALLS[-1]
    door = [m.obj("Vault Door", pos=(0, 2.6, last[2] - 0.3), scale=(7, 5.2, 0.6), comps=[
        m.mesh("Box", "gate_iron")], children=[
        m.obj("Door Seam", pos=(0, 0, -0.6), scale=(0.04, 1, 0.4), comps=[m.mesh("Box", "vault_coping")]),
        m.obj("Door Seal", pos=(0, 0.05, -0.7), scale=(0.16, 0.16, 0.4), comps=[m.mesh("Sphere", "gold_coin")])])]
    for side in (-1, 1):
        x = side * 6.5
        solids.box("a guardian statue", (x, 1.6, last[2] - 2), (1.6, 3.2, 1.6))
        door.append(m.obj("Guardian Statue", pos=(x, 0, last[2] - 2), layer=m.NAV, comps=[
            m.box_collider((1.6, 3.2, 1.6), center=(0, 1.6, 0))], children=[
            m.obj("Plinth", pos=(0, 0.4, 0), scale=(1.6, 0.8, 1.6), comps=[m.mesh("Box", "vault_coping")]),
            m.obj("Body", pos=(0, 1.8, 0), scale=(0.9, 1.6, 0.7), comps=[m.mesh("Cylinder", "vault_statue")]),
            m.obj("Head", pos=(0, 3.7, 0), scale=(0.6, 0.6, 0.6), comps=[m.mesh("Sphere", "vault_statue")])]))

    # -- furnishing of each hall, kept off the way and the spawn areas ----------------------------
    placed = []
    furnishing = []

    def free(x, z, r):
        return all(math.hypot(x - px, z - pz) > r + pr for px, pz, pr in placed)

    def fits(x, z, r, way=4.0):
        h = hall_of(z)
        return (abs(x) + r < h[3] - 0.8 and h[1] + r + 1.5 < z < h[2] - r - 3.5 and road.distance(x, z) > way + r
                and clear_of_zones(x, z, 6.5 + r) and free(x, z, r))

    def pillar(x, z):
        placed.append((x, z, 0.9))
        solids.cylinder("a pillar", (x, 0, z), 0.75, 5.5)
        furnishing.append(m.obj("Pillar", pos=(x, 0, z), layer=m.NAV, comps=[
            {"type": "CapsuleCollider", "radius": 0.75, "height": 5.5, "center": [0, 2.75, 0]}], children=[
            m.obj("Shaft", pos=(0, 2.75, 0), scale=(1.3, 2.75, 1.3), comps=[m.mesh("Cylinder", "vault_pillar")]),
            m.obj("Base", pos=(0, 0.25, 0), scale=(1.8, 0.5, 1.8), comps=[m.mesh("Box", "vault_coping")]),
            m.obj("Capital", pos=(0, 5.45, 0), scale=(1.8, 0.4, 1.8), comps=[m.mesh("Box", "vault_coping")])]))

    def block(name, x, z, size, yaw, material, lid=None):
        r = 0.5 * math.hypot(size[0], size[2])
        placed.append((x, z, r))
        solids.box(name.lower(), (x, size[1] / 2, z), size, yaw)
        children = []
        if lid:
            children = [m.obj("Lid", pos=(0, 0.5 + 0.08 / size[1], 0), scale=(1.08, 0.16 / size[1], 1.06),
                              comps=[m.mesh("Box", lid)])]
        furnishing.append(m.obj(name, pos=(x, size[1] / 2, z), rot=(0, yaw, 0), scale=size, layer=m.NAV,
                                comps=[m.box_collider(), m.mesh("Box", material)], children=children))

    for name, z0, z1, hw, gx in HALLS:
        if name in ("Pillar Gallery", "Bone Gallery"):
            for z in range(z0 + 6, z1 - 4, 7):
                for x in (-hw + 3.5, hw - 3.5):
                    if fits(x, z, 0.9, 3.5):
                        pillar(x, z)
        elif name == "Cistern Hall":
            for cx, cz in ((-15, -58), (14, -48)):
                if not fits(cx, cz, 5):
                    continue
                placed.append((cx, cz, 5))
                for dx, dz, sx, sz in ((0, -3.3, 7.4, 0.6), (0, 3.3, 7.4, 0.6), (-3.4, 0, 0.6, 6), (3.4, 0, 0.6, 6)):
                    solids.box("a cistern rim", (cx + dx, 0.35, cz + dz), (sx, 0.7, sz))
                    furnishing.append(m.obj("Cistern Rim", pos=(cx + dx, 0.35, cz + dz), scale=(sx, 0.7, sz),
                                            layer=m.NAV, comps=[m.box_collider(), m.mesh("Box", "vault_coping")]))
                furnishing.append(m.obj("Cistern Water", pos=(cx, 0.3, cz), scale=(6.2, 0.02, 6.0),
                                        comps=[m.mesh("Box", "vault_water")]))
        elif name == "Armoury":
            for k in range(9):
                x, z = rnd.uniform(-hw + 2, hw - 2), rnd.uniform(z0 + 3, z1 - 5)
                if fits(x, z, 1.2):
                    block("Weapon Rack" if k % 2 else "Crate", x, z, (2.2, 1.6, 0.6) if k % 2 else (1.2, 1.1, 1.2),
                          rnd.choice((0, 90)) if k % 2 else rnd.uniform(0, 90), "gate_wood" if k % 2 else "vault_crate",
                          "gate_iron" if k % 2 else None)
        elif name == "Crypt Hall":
            for z in range(z0 + 5, z1 - 5, 5):
                for x in (-hw + 4, -hw + 8, hw - 8, hw - 4):
                    if fits(x, z, 1.4):
                        block("Sarcophagus", x, z, (1.3, 1.0, 2.5), 0, "vault_coping", "vault_statue")
        elif name == "Treasury Court":
            for k in range(14):
                x, z = rnd.uniform(-hw + 2, hw - 2), rnd.uniform(z0 + 3, z1 - 5)
                if not fits(x, z, 1.0):
                    continue
                if k % 3 == 0:
                    placed.append((x, z, 0.8))
                    furnishing.append(m.obj("Gold Heap", pos=(x, 0.1, z), scale=(1.6, 0.5, 1.4),
                                            comps=[m.mesh("Sphere", "gold_coin")]))
                else:
                    block("Treasure Chest", x, z, (1.1, 0.8, 0.7), rnd.uniform(0, 180), "gate_wood", "gold_coin")
        # Rubble in every hall.
        for k in range(4):
            x, z = rnd.uniform(-hw + 1.5, hw - 1.5), rnd.uniform(z0 + 2, z1 - 4)
            s = rnd.uniform(0.8, 1.6)
            if fits(x, z, 0.6 * s):
                placed.append((x, z, 0.6 * s))
                solids.ellipsoid("rubble", (x, 0.15, z), (0.6 * s, 0.35 * s, 0.6 * s))
                furnishing.append(m.obj("Rubble", pos=(x, 0.15, z), layer=m.NAV, comps=[
                    {"type": "SphereCollider", "radius": round(0.45 * s, 3)}], children=[
                    m.obj("Rock", template="Rock", scale=(1.3 * s, 0.9 * s, 1.3 * s))]))

    # Banners on the outer walls, facing in.
    banners = []
    for name, z0, z1, hw, gx in HALLS:
        for z in range(z0 + 8, z1 - 4, 14):
            for side in (-1, 1):
                banners.append(m.obj("Banner", pos=(side * (hw - 0.08), 2.6, z), scale=(0.06, 2.4, 1.3),
                                     comps=[m.mesh("Box", "vault_banner")]))

    # The crypt niches along the Crypt Hall's walls: ground only the dead walk (navigation tag 0).
    crypt = HALLS[4]
    niches = []
    for side in (-1, 1):
        x = side * (crypt[3] - 1.4)
        niches.append(m.obj("Crypt Niches", pos=(x, 0, (crypt[1] + crypt[2]) / 2 + 2), comps=[
            {"type": "NavTagVolume", "size": [2.8, 4, 30], "tag": 0}], children=[
            m.obj("Niche Floor", pos=(0, 0.02, 0), scale=(2.6, 0.02, 30), comps=[m.mesh("Box", "earth")])]))

    # The halls' floors are the ground itself (its low colour is the flagstones'): a floor laid over
    # it would shade every pixel of the halls twice.

    flow, nav, rig = m.flow_objects(NAME, "ImmuredVault_ClassicSR", "immured vault", START, goal,
                                    [0.22, 0.24, 0.32], None)
    lights = [
        m.obj("Sun", rot=(42, -40, 0), comps=[
            {"type": "Light", "lightType": "Directional", "color": [1, 0.8, 0.62, 1], "intensity": 0.85}]),
        m.obj("Sky Fill", rot=(-55, 140, 0), comps=[
            {"type": "Light", "lightType": "Directional", "color": [0.5, 0.56, 0.8, 1], "intensity": 0.4}]),
    ]
    ground = [m.obj("Terrain", layer="Terrain", comps=[
        {"type": "MeshCollider", "terrain": "immured_vault"},
        {"type": "MeshRenderer", "terrain": "immured_vault", "materials": ["terrain"]}])]
    header = [
        '"Immured Vault": a flagstone way (the spline immured_vault_road) through eight walled stone halls',
        "one behind the other, %d m from the Outer Ward (z = %d) to the sealed door of the Inner Vault" % (
            round(road.length), START[1]),
        "(z = %d). Gates with open doors join the halls; the walls between them stay low (%.1f m) so the" % (
            HALLS[-1][2], CROSS_WALL_H),
        "camera behind the knight sees over them, the outer walls are higher. Pillars, cisterns, racks,",
        "sarcophagi and treasure stand in the halls, off the way; torches burn on every gate (the two at",
        "the Inner Vault's gate are the scene's only point lights). The crypt niches are ground only",
        "monsters tread (navigation tag 0; the rest is tag 1, the knight's ground). The start zone's",
        "wall lights when the knight passes it, the end zone lies before the vault door, three",
        "countdown volumes along the way show the time left for the pace.",
        "Written by tools/make_play_scenes.py (vault_scene.py): edit the script, not this file.",
    ]
    sections = [
        (None, flow),
        (["Kill gold by kind and level (rows: levels 1 to 5), few / average / many other engaged monsters:",
          "24 / 36 / 48 gold a toughness step (beetle and stump 1, toad and skeleton 2, the orcs 3, the",
          "enchanter 4), +25 % a level, as in every play scene; the vault's skeletons and orcs pay more a",
          "kill than the grove's beetles (see the outcome table in \"Immured Vault Spawns\")."],
         [m.kill_rewards(24)]),
        (None, nav + lights + ground),
        (["Bounds nobody sees beyond the outer walls, in case anything slips past a corner."],
         m.bounds(-30, 30, -174, 176)),
        (None, [m.obj("Sky", template="Vault Sky")] + rig),
        (["The way, in flagstones along its spline."], road.tiles(4.4, "vault_flagstone")),
        (None, m.zone_objects(road, START_ZONE_Z, END_ZONE_Z, [0.55, 0.8, 1, 0.55], [1, 0.8, 0.4, 0.6], 9)),
        (None, m.countdowns(road, [-80, 0, 80], (1, 0.65, 0, 1))),
        (["The walls: the halls' outer walls and the low cross walls between them."], walls),
        (["The gates: towers either side of each opening, the leaves standing open, torches."], gates + torches),
        (["The vault door and its guardians."], door),
        (["The halls' furnishing, off the way and the spawn areas."], furnishing),
        (["Crypt niches: monster-only ground (tag 0)."], niches),
        (None, banners),
        (None, [m.obj(NAME + " Spawns", template=NAME + " Spawns")]),
    ]
    scene_text = m.dump_objects(header, sections)

    terrain = {
        "format": "hearthward.terrain", "version": 1, "size": [160, 370], "origin": [-80, 0, -185],
        "resolution": 141, "baseHeight": 0,
        "hills": [{"center": c, "radius": r, "height": h} for c, r, h in (
            ([-62, -120], 20, 7), ([60, -60], 22, 8), ([-60, 20], 18, 6), ([62, 90], 24, 9),
            ([-62, 140], 20, 7), ([0, 205], 30, 10), ([0, -205], 26, 6))],
        "lowColor": [0.36, 0.35, 0.32], "highColor": [0.46, 0.42, 0.34], "colorHeight": 8,
    }
    terrain_comment = ['The ground of "Immured Vault": 160 x 370 m (x = -80..80, z = -185..185), flat and stony',
                       "under the halls (the low colour is their flagstones'), rising into bare hills outside the",
                       "walls. Written by tools/make_play_scenes.py."]
    sky_comment, sky_doc = m.sky_template(
        "Vault Sky", [(0.62, 0.5, 0.42), (0.52, 0.46, 0.46), (0.42, 0.42, 0.5), (0.34, 0.36, 0.5)],
        [(0.42, 0.42, 0.56), (0.36, 0.38, 0.56), (0.3, 0.33, 0.54), (0.26, 0.3, 0.52)],
        ["The sky over the Immured Vault: the dome and colour probes of a dusk, amber-grey low in the west,",
         "slate-blue above (probes on the baked mesh content/geometry/sample_probes). Written by",
         "tools/make_play_scenes.py."])
    materials = {
        "vault_wall": ("The vault's walls: old grey-brown stone.", "Hearthward/Lit", [0.5, 0.47, 0.42, 1]),
        "vault_coping": ("Dressed stone: wall copings, plinths, sarcophagi.", "Hearthward/Lit", [0.62, 0.6, 0.55, 1]),
        "vault_flagstone": ("The way through the vault: worn, lighter flagstones.", "Hearthward/Lit",
                            [0.56, 0.52, 0.45, 1]),
        "vault_pillar": ("The galleries' pillars.", "Hearthward/Lit", [0.58, 0.55, 0.5, 1]),
        "vault_statue": ("Statues and carved lids: pale, weathered stone.", "Hearthward/Lit", [0.7, 0.7, 0.66, 1]),
        "vault_banner": ("Faded red banners on the walls.", "Hearthward/Lit", [0.5, 0.1, 0.1, 1]),
        "vault_crate": ("Crates in the armoury.", "Hearthward/Lit", [0.5, 0.38, 0.24, 1]),
        "vault_water": ("The cisterns' still, dark water.", "Hearthward/Transparent", [0.12, 0.2, 0.26, 0.85]),
        "gate_wood": ("Heavy oak: gate leaves, racks and chests.", "Hearthward/Lit", [0.36, 0.24, 0.14, 1]),
        "gate_iron": ("Black iron: bands, brackets and the vault door.", "Hearthward/Lit", [0.2, 0.2, 0.22, 1]),
        "torch_flame": ("A torch's flame (unlit: it shines).", "Hearthward/Unlit", [1, 0.7, 0.3, 1]),
    }
    files = [("scenes/%s.json" % NAME, scene_text),
             ("templates/%s Spawns.json" % NAME, _text(SPAWN_NOTES.split("\n"), m.spawns_template(NAME + " Spawns", START, areas))),
             ("templates/Vault Sky.json", _text(sky_comment, sky_doc)),
             ("render/terrain/immured_vault.json", _text(terrain_comment, terrain)),
             ("geometry/immured_vault_road.spline.json", json.dumps(m.spline_doc(road.curves), indent=2) + "\n")]
    for name, (comment, shader, color) in materials.items():
        files.append(("render/materials/%s.json" % name, "// %s Written by tools/make_play_scenes.py.\n%s\n" % (
            comment, json.dumps({"format": "hearthward.material", "version": 1, "shader": shader,
                                 "properties": {"_Color": color}}))))
    check = [(a["position"][0], 0, a["position"][2]) for a in areas]
    return {"name": NAME, "road": road, "solids": solids, "files": files, "check_points": check}


def _text(comment, doc):
    return "\n".join("// " + l if l else "//" for l in comment) + "\n" + json.dumps(doc, indent=1) + "\n"
