"""The "Mushroom Grove" for tools/make_play_scenes.py: a damp wood of dark firs where giant
mushrooms grow beside a mossy path that winds north for about 290 m, from the wood's edge to the
Elder Ring, a clearing under the largest cap of the grove."""
import json
import math
import random

NAME = "Mushroom Grove"
START = (0.0, -142.0)
# The path's way points (x, z), south to north: it swings west round the Spore Hollow, east past
# the Dripping Bend, back west through the Capwood and ends in the Elder Ring.
WAYPOINTS = [(0, -142), (-3, -126), (-11, -106), (-14, -86), (-7, -66), (7, -48), (15, -28), (14, -8),
             (4, 10), (-9, 28), (-17, 48), (-16, 70), (-7, 90), (3, 107), (5, 122), (5, 134)]
START_ZONE_Z = -132
END_ZONE_Z = 121
X0, X1, Z0, Z1 = -46, 46, -152, 136  # the play area's bounds

# Spawn areas: name, the road's z, the side the road lies on (+1 east of the area: the area is west).
AREAS = [("Spore Hollow", -112, -1), ("Dripping Bend", -84, +1), ("Moss Bank", -58, -1), ("Capwood", -30, +1),
         ("Toadstool Ring", -2, -1), ("Rotting Log Glade", 28, +1), ("Fern Hollow", 58, -1),
         ("Elder Approach", 92, +1)]


def lists_of(i, m):
    """The spawn list per difficulty of area i (see the notes in the spawn template)."""
    row = m.spawn_row
    d0 = [row("Tree Stump", 1, 60, 2), row("Beetle", 1, 60, 1.5), row("Toad", 1, 60, 1)]
    l1 = 2 if i >= 6 else 1
    d1 = [row("Beetle", l1, 45), row("Tree Stump", l1, 45, 1.5), row("Toad", l1, 45), row("Archer Orc", l1, 45)]
    l2 = 2 if i >= 4 else 1
    d2 = [row("Beetle", l2, 45), row("Tree Stump", l2, 45, 1.5), row("Toad", l2, 45), row("Archer Orc", l2, 45),
          row("Spear Orc", l2, 45)]
    d3 = [row("Beetle", l2, 45), row("Tree Stump", l2, 45, 1.5), row("Toad", l2, 45), row("Archer Orc", l2, 45),
          row("Spear Orc", l2, 45), row("Enchanter", l2, 45), row("Skeleton", l2, 45, 0.5)]
    l4 = 2 if i >= 2 else 1
    d4 = [row("Beetle", l4, 33), row("Tree Stump", l4, 33, 1.5), row("Toad", l4, 45), row("Archer Orc", l4, 45),
          row("Spear Orc", l4, 45), row("Enchanter", l4, 45), row("Skeleton", l4, 45, 0.5)]
    return [d0, d1, d2, d3, d4]


SPAWN_NOTES = """The monsters and villagers of "Mushroom Grove" (the scene file places this template with one entry).
Villagers: the villager group and a spawner whose three links stand just north of the start point.
Monsters: eight spawn areas along the path, alternately west and east of it, chained from the
beginner "Spore Hollow" to the "Elder Approach" before the Elder Ring (each area's neighbour is the
next one up the path), so the manager fills the first ones at the start and, as the knight walks
into an area, the one after. Each area has a zone link 9 m beside the path's middle (5 x 7 m), a
dig-out link beside it for held-back monsters, a trigger that reaches across the path (on "Knight
Trigger Zones"), an exit edge on its path side and an open region (tag 1).
The grove's own mix: what lives in a damp wood. Tree stumps (one and a half times the weight of
the others, twice at 0), beetles (the same weakest step) and toads make up every list; archer orcs shoot from the trees from difficulty 1, spear orcs join at
2, and the enchanter and the odd skeleton (half the weight of the others) only at 3 and 4.
Lists per difficulty (the same budget as the fields: cost 60 buys one monster an area, 45 two, 33
three; a level-1 knight without upgrade stages bounds every list):
- 0, a first-time player: stump, beetle or toad (weights 2, 1.5, 1), level 1, one an area: 8 along
  the path, each engaging only as the knight walks past.
- 1: archer orcs join; two an area, level 2 in the last two areas (Fern Hollow, Elder Approach).
- 2: spear orcs join; level 2 from the fifth area (Toadstool Ring) on.
- 3: the enchanter and the skeleton join; otherwise as 2.
- 4: beetles and stumps cost 33, so an area may decide three; level 2 from the third area on.
Outcomes (tools/bot_outcomes.sh build all 1 5: the headless bot, a fresh player with no upgrade
stages, seeds 1 to 5; W won, D died; run time, villagers saved, gold, on a death the 30 % kept):
  d   | seed 1            | seed 2            | seed 3            | seed 4            | seed 5            | wins
  0   | W 127.8s v3 g144  | W 156.3s v3 g264  | W 106.4s v3 g144  | W 132.6s v3 g264  | W 125.1s v3 g168  | 5/5
  1   | D 237.7s v0 g194  | W 265.1s v3 g690  | W 235.5s v3 g738  | W 267.7s v1 g672  | W 261.3s v1 g696  | 4/5
  2   | W 240.4s v3 g900  | W 262.8s v2 g876  | W 265.0s v3 g828  | W 279.1s v3 g750  | W 270.1s v3 g840  | 5/5
  3   | W 244.7s v3 g816  | W 237.0s v3 g1098 | D 242.7s v0 g273  | D 226.9s v0 g280  | W 238.5s v3 g1026 | 3/5
  4   | D 174.2s v0 g214  | W 264.8s v3 g876  | D 140.4s v0 g142  | W 222.3s v3 g1050 | D 160.2s v0 g189  | 2/5
Wins: difficulty 0 5/5, 1 4/5, 2 5/5, 3 3/5, 4 2/5 (the fields over the same seeds: 5, 5, 5, 4, 3;
the vault: 5, 5, 5, 4, 2). Why these lists:
- 0 is won on every seed well inside the fast limit (4 minutes): 106-156 s, all three villagers
  saved, so a careful first run earns the large reward; eight weak kills pay 144-264 gold.
- 1 to 3 are won on most seeds, 4 on some, with the steps the fields use (a kind or two more a
  difficulty, two monsters an area from 1, second levels only in the later areas, a third cheap
  monster an area at 4) applied to the grove's own kinds. Archer orcs come at 1, a step earlier
  than in the fields, since the grove's weakest kinds (stumps and beetles) fill most of its lists;
  the spear orcs, the enchanter and the skeleton come later than there. A first draft with beetles
  and stumps at equal weight was won on 5, 4, 5, 3 and 2 of the same seeds, as these lists are.
- Every winning run at 1 to 4 stays inside the fast limit of its difficulty (5 to 7 minutes):
  222-279 s."""


def build(m):
    rnd = random.Random(4817)
    road = m.Road(WAYPOINTS)
    solids = m.Solids()
    goal = (road.x_at(END_ZONE_Z + 7), END_ZONE_Z + 7)
    areas = m.place_areas(road, AREAS, lambda i: lists_of(i, m))
    zone_centres = [(a["position"][0], a["position"][2]) for a in areas]
    road.fight_places = [(x, 0, z) for x, z in zone_centres]

    def clear_of_zones(x, z, r):
        return all(math.hypot(x - zx, z - zz) > r for zx, zz in zone_centres)

    placed = []  # (x, z, radius) of everything standing, so nothing grows into anything else

    def free(x, z, r):
        return all(math.hypot(x - px, z - pz) > r + pr for px, pz, pr in placed)

    # -- giant mushrooms: clusters by the path (never on it), tall ones further back -------------
    mushrooms = []
    caps = ["mushroom_cap_red", "mushroom_cap_brown", "mushroom_cap_violet"]

    def mushroom(x, z, s, cap):
        stem_r = 0.55 * s
        placed.append((x, z, max(stem_r, 1.2 * s)))
        solids.cylinder("a giant mushroom's stem", (x, 0, z), stem_r + 0.05, 4.4 * s)
        solids.ellipsoid("a giant mushroom's cap", (x, 4.3 * s, z), (2.5 * s, 0.9 * s, 2.5 * s))
        mushrooms.append(m.obj("Giant Mushroom", pos=(x, 0, z), layer=m.NAV, comps=[
            {"type": "CapsuleCollider", "radius": round(stem_r, 3), "height": round(4.4 * s, 3),
             "center": [0, round(2.2 * s, 3), 0]}],
            children=[m.obj("Mushroom", template="Giant Mushroom " + cap.split("_")[-1].capitalize(),
                            scale=(s, s, s), rot=(0, rnd.uniform(0, 360), 0))]))

    tries = 0
    while len(mushrooms) < 44 and tries < 4000:
        tries += 1
        p = rnd.choice(road.samples)
        side = rnd.choice((-1, 1))
        off = rnd.uniform(7.5, 30)
        x, z = p[0] + side * off, p[2] + rnd.uniform(-4, 4)
        # Bigger further from the path: the caps by the path stay under the camera's line.
        s = rnd.uniform(0.55, 0.8) if off < 12 else rnd.uniform(0.8, 1.7)
        if not (X0 + 3 < x < X1 - 3 and Z0 + 4 < z < END_ZONE_Z - 6):
            continue
        if road.distance(x, z) < 2.5 * s + 4.5 or not clear_of_zones(x, z, 7 + 2.5 * s) or not free(x, z, 1.5 * s):
            continue
        if road.in_view(x, z, 2.5 * s, 5.2 * s):
            continue
        mushroom(x, z, s, rnd.choice(caps))
    # The Elder Ring: a ring of mushrooms round the end clearing, open to the path on the south.
    ex, ez = road.x_at(END_ZONE_Z), END_ZONE_Z
    for k in range(8):
        a = math.radians(-112 + k * 32)
        x, z = ex + 13 * math.sin(a), ez + 4 + 11 * math.cos(a)
        if z > Z1 - 1 or not free(x, z, 1.0):
            continue
        mushroom(x, z, 0.9 + 0.1 * (k % 3), caps[k % 3])
    elder = m.obj("Elder Cap", pos=(ex + 2, 0, Z1 + 9), comps=[], children=[
        m.obj("Mushroom", template="Giant Mushroom Red", scale=(3.2, 3.4, 3.2))])

    # -- the wood: dark firs everywhere the path and the areas leave room ------------------------
    trees = []
    tries = 0
    while len(trees) < 95 and tries < 6000:
        tries += 1
        x, z = rnd.uniform(X0 + 1, X1 - 1), rnd.uniform(Z0 - 6, Z1 + 8)
        s = rnd.uniform(1.1, 1.7)
        if road.distance(x, z) < 11 or not clear_of_zones(x, z, 9) or not free(x, z, 1.4):
            continue
        if road.in_view(x, z, 1.5 * s, 5.6 * s):
            continue
        placed.append((x, z, 0.5))
        solids.cylinder("a fir's trunk", (x, 0, z), 0.32 * s, 3.2 * s)
        solids.ellipsoid("a fir's crown", (x, 3.4 * s, z), (1.5 * s, 2.2 * s, 1.5 * s))
        trees.append(m.obj("Grove Fir", pos=(x, 0, z), layer=m.NAV, scale=(s, s, s), comps=[
            {"type": "CapsuleCollider", "radius": 0.3, "height": 3, "center": [0, 1.5, 0]}],
            children=[m.obj("Fir", template="Grove Fir")]))

    # -- fallen logs: they close gaps between the clusters, so the way round goes by the path ----
    logs = []
    tries = 0
    while len(logs) < 14 and tries < 3000:
        tries += 1
        p = rnd.choice(road.samples)
        side = rnd.choice((-1, 1))
        off = rnd.uniform(9, 22)
        x, z = p[0] + side * off, p[2]
        length = rnd.uniform(5, 9)
        yaw = rnd.uniform(-35, 35)  # lying roughly along the path
        if not (X0 + 5 < x < X1 - 5 and Z0 + 8 < z < END_ZONE_Z - 8):
            continue
        ends = [(x + math.sin(math.radians(yaw)) * length / 2 * t, z + math.cos(math.radians(yaw)) * length / 2 * t)
                for t in (-1, 0, 1)]
        if any(road.distance(a, b) < 5.5 for a, b in ends) or not all(clear_of_zones(a, b, 7.5) for a, b in ends):
            continue
        if not all(free(a, b, 1.2) for a, b in ends):
            continue
        for a, b in ends:
            placed.append((a, b, 0.6))
        solids.box("a fallen log", (x, 0.45, z), (0.9, 0.9, length), yaw)
        logs.append(m.obj("Fallen Log", pos=(x, 0, z), rot=(0, yaw, 0), layer=m.NAV, comps=[
            m.box_collider((0.9, 0.9, length), center=(0, 0.45, 0))], children=[
            m.obj("Log", pos=(0, 0.42, 0), rot=(90, 0, 0), scale=(0.85, length / 2, 0.85),
                  comps=[m.mesh("Cylinder", "bark")]),
            m.obj("Moss", pos=(0, 0.8, 0), scale=(0.7, 0.12, length * 0.8), comps=[m.mesh("Box", "moss")])]))

    # -- glowcaps: small shining mushrooms, some with a light of their own ------------------------
    glows = []
    lit = 0
    for k, p in enumerate(road.samples[14:-20:24]):
        side = 1 if k % 2 else -1
        x, z = p[0] + side * rnd.uniform(5.5, 7.5), p[2] + rnd.uniform(-2, 2)
        if not free(x, z, 0.8):
            continue
        glows.append(m.obj("Glowcap Cluster", pos=(x, 0, z), rot=(0, rnd.uniform(0, 360), 0), comps=[],
                           children=[m.obj("Glowcaps", template="Glowcap Cluster")]))
    # Two lit clusters either side of the end zone in the Elder Ring. Only these carry a light: the
    # renderer shades every lit pixel with each point light of the scene (up to eight, nearest
    # first, whatever their range), so each light costs the whole screen.
    ex0 = road.x_at(END_ZONE_Z)
    for side in (-1, 1):
        glows.append(m.obj("Glowcap Cluster", pos=(ex0 + side * 6.5, 0, END_ZONE_Z + 2), comps=[
            {"type": "Light", "lightType": "Point", "color": [0.45, 1, 0.85, 1], "intensity": 1.6, "range": 12}],
            children=[m.obj("Glowcaps", template="Glowcap Cluster", scale=(1.6, 1.6, 1.6))]))
        lit += 1

    # -- monster-only undergrowth: bramble thickets the knight cannot tread (tag 0) --------------
    thickets = []
    tries = 0
    while len(thickets) < 6 and tries < 3000:
        tries += 1
        p = rnd.choice(road.samples)
        side = rnd.choice((-1, 1))
        x, z = p[0] + side * rnd.uniform(16, 26), p[2]
        if not (X0 + 6 < x < X1 - 6 and Z0 + 10 < z < END_ZONE_Z - 10):
            continue
        if road.distance(x, z) < 14 or not clear_of_zones(x, z, 14) or not free(x, z, 4.5):
            continue
        placed.append((x, z, 4))
        thickets.append(m.obj("Bramble Thicket", pos=(x, 0, z), comps=[
            {"type": "NavTagVolume", "size": [8, 4, 8], "tag": 0}], children=[
            m.obj("Brambles", pos=(dx, 0.1, dz), scale=(sx, 0.9, sz), comps=[m.mesh("Sphere", "bramble")])
            for dx, dz, sx, sz in ((-1.8, -1.2, 4.2, 3.6), (1.6, 1.4, 3.8, 4.4), (1.2, -2.2, 3, 2.8),
                                   (-1.5, 2.0, 3.2, 3.0))]))

    # -- puddles and stones -----------------------------------------------------------------------
    puddles = []
    for k, p in enumerate(road.samples[30:-30:37]):
        side = -1 if k % 2 else 1
        x, z = p[0] + side * rnd.uniform(3.5, 5), p[2]
        puddles.append(m.obj("Puddle", pos=(x, 0.035, z), scale=(rnd.uniform(1.6, 3), 0.01, rnd.uniform(1.2, 2.4)),
                             rot=(0, rnd.uniform(0, 180), 0), comps=[m.mesh("Cylinder", "grove_water")]))
    stones = []
    tries = 0
    while len(stones) < 18 and tries < 3000:
        tries += 1
        p = rnd.choice(road.samples)
        x, z = p[0] + rnd.choice((-1, 1)) * rnd.uniform(4.5, 14), p[2] + rnd.uniform(-3, 3)
        s = rnd.uniform(0.9, 2.2)
        if road.distance(x, z) < 3.5 + s / 2 or not clear_of_zones(x, z, 6) or not free(x, z, s * 0.6):
            continue
        placed.append((x, z, s * 0.5))
        solids.ellipsoid("a mossy stone", (x, 0.2, z), (0.5 * s * 1.2, 0.4 * s, 0.5 * s * 1.2))
        stones.append(m.obj("Mossy Stone", pos=(x, 0.2, z), layer=m.NAV, comps=[
            {"type": "SphereCollider", "radius": round(0.5 * s, 3)}], children=[
            m.obj("Rock", template="Rock", scale=(1.2 * s, 0.8 * s, 1.2 * s))]))

    # -- the scene ---------------------------------------------------------------------------------
    flow, nav, rig = m.flow_objects(NAME, "MushroomGrove_ClassicSR", "mushroom grove", START, goal,
                                    [0.50, 0.60, 0.56], None)
    lights = [
        m.obj("Sun", rot=(55, -20, 0), comps=[
            {"type": "Light", "lightType": "Directional", "color": [0.84, 0.94, 0.76, 1], "intensity": 0.7}]),
        m.obj("Sky Fill", rot=(-60, 150, 0), comps=[
            {"type": "Light", "lightType": "Directional", "color": [0.45, 0.7, 0.65, 1], "intensity": 0.4}]),
    ]
    ground = [m.obj("Terrain", layer="Terrain", comps=[
        {"type": "MeshCollider", "terrain": "mushroom_grove"},
        {"type": "MeshRenderer", "terrain": "mushroom_grove", "materials": ["terrain"]}])]
    sky = [m.obj("Sky", template="Grove Sky")]
    header = [
        '"Mushroom Grove": a mossy path (the spline mushroom_grove_road) winding north through a damp wood',
        "of dark firs and giant mushrooms, %d m from the wood's edge (z = %d) to the Elder Ring (z = %d)," % (
            round(road.length), START[1], END_ZONE_Z),
        "a clearing ringed by mushrooms under the grove's largest cap. Clusters of giant mushrooms stand",
        "beside the path (their stems are solid, their caps stay under the camera's line to the knight),",
        "fallen logs close the gaps between them, glowcaps light the way, bramble thickets are ground",
        "only monsters tread (navigation tag 0; the rest is tag 1, the knight's ground). The start",
        "zone's wall lights when the knight passes it, the end zone lies in the Elder Ring, three",
        "countdown volumes along the path show the time left for the pace.",
        "Written by tools/make_play_scenes.py (grove_scene.py): edit the script, not this file.",
    ]
    sections = [
        (None, flow),
        (["Kill gold by kind and level (rows: levels 1 to 5), few / average / many other engaged monsters:",
          "24 / 36 / 48 gold a toughness step (beetle and stump 1, toad and skeleton 2, the orcs 3, the",
          "enchanter 4), +25 % a level, as in every play scene; the grove's lists (mostly beetles and",
          "stumps) pay a difficulty-0 run a few hundred (see the outcome table in \"Mushroom Grove Spawns\")."],
         [m.kill_rewards(24)]),
        (None, nav + lights + ground),
        (["The bounds of the play area: walls nobody sees that the navigation graph leaves out, 46 m",
          "either side of the wood's middle (x = 0), 10 m behind the start point and just past the",
          "Elder Ring, so the end zone is as far as the path goes."],
         m.bounds(X0, X1, Z0, Z1)),
        (None, sky + rig),
        (["The path, in tiles along its spline."], road.tiles(4.2, "grove_path")),
        (None, m.zone_objects(road, START_ZONE_Z, END_ZONE_Z, [0.45, 1, 0.7, 0.55], [0.6, 1, 0.85, 0.6], 8)),
        (None, m.countdowns(road, [-70, 0, 70], (1, 0.65, 0, 1))),
        (["Giant mushrooms (solid stems), the Elder Ring round the end clearing and the Elder Cap beyond it."],
         mushrooms + [elder]),
        (["The wood."], trees),
        (["Fallen logs, walls between the clusters."], logs),
        (["Glowcaps by the path; the two in the Elder Ring carry the scene's %d point lights (each point light" % lit,
          "is shaded on every lit pixel, so there are few)."], glows),
        (["Bramble thickets: monster-only ground (tag 0)."], thickets),
        (None, puddles + stones),
        (None, [m.obj(NAME + " Spawns", template=NAME + " Spawns")]),
    ]
    scene_text = m.dump_objects(header, sections)

    terrain = {
        "format": "hearthward.terrain", "version": 1, "size": [170, 330], "origin": [-85, 0, -165],
        "resolution": 141, "baseHeight": 0,
        "hills": [{"center": c, "radius": r, "height": h} for c, r, h in (
            ([-64, -130], 20, 6), ([62, -100], 22, 7), ([-66, -40], 20, 6), ([64, 10], 24, 8),
            ([-64, 60], 22, 7), ([62, 100], 18, 6), ([0, 170], 30, 8), ([-10, -178], 24, 5),
            ([30, -120], 6, 1.2), ([-32, 10], 7, 1.4), ([30, 80], 6, 1.0))],
        "lowColor": [0.17, 0.27, 0.14], "highColor": [0.34, 0.3, 0.21], "colorHeight": 6,
    }
    terrain_comment = ['The ground of "Mushroom Grove": 170 x 330 m of damp wood around the path (x = -85..85,',
                       "z = -165..165): moss-dark where the path runs, a few low mounds in the wood, hills",
                       "toward the sides and behind the Elder Ring. Written by tools/make_play_scenes.py."]
    sky_comment, sky_doc = m.sky_template(
        "Grove Sky", [(0.55, 0.66, 0.58), (0.5, 0.64, 0.6), (0.46, 0.6, 0.62), (0.42, 0.55, 0.6)],
        [(0.66, 0.76, 0.68), (0.6, 0.74, 0.7), (0.55, 0.7, 0.72), (0.5, 0.64, 0.7)],
        ["The sky of the Mushroom Grove: the dome and colour probes of a misty wood, green-grey low, paler",
         "above (probes on the baked mesh content/geometry/sample_probes). Written by tools/make_play_scenes.py."])

    def mushroom_template(cap):
        spots = []
        if cap == "red":
            spots = [{"name": "Spot", "position": p, "scale": [0.55, 0.22, 0.55],
                      "components": [m.mesh("Sphere", "mushroom_spots")]}
                     for p in ([0.9, 5.05, 0.4], [-0.7, 5.0, -0.8], [0.1, 5.15, -0.1], [-1.2, 4.85, 0.9])]
        return (["A giant mushroom, %s-capped: a pale stem (4.4 m), gills and a broad cap, the stem's foot at" % cap,
                 "the origin; scale it in the scene. Written by tools/make_play_scenes.py."],
                {"format": "hearthward.template", "version": 1, "root": {
                    "name": "Giant Mushroom " + cap.capitalize(), "children": [
                        {"name": "Stem", "position": [0, 2.2, 0], "scale": [1.1, 2.2, 1.1],
                         "components": [m.mesh("Cylinder", "mushroom_stem")]},
                        {"name": "Gills", "position": [0, 3.9, 0], "scale": [4.4, 0.25, 4.4],
                         "components": [m.mesh("Cylinder", "mushroom_gills")]},
                        {"name": "Cap", "position": [0, 4.3, 0], "scale": [5, 1.8, 5],
                         "components": [m.mesh("Sphere", "mushroom_cap_" + cap)]}] + spots}})

    fir = (["A fir of the damp wood: a dark trunk and two stacked crowns, the trunk's foot at the origin.",
            "Written by tools/make_play_scenes.py."],
           {"format": "hearthward.template", "version": 1, "root": {"name": "Grove Fir", "children": [
               {"name": "Trunk", "position": [0, 1.0, 0], "scale": [0.32, 1.0, 0.32],
                "components": [m.mesh("Cylinder", "bark")]},
               {"name": "Crown", "position": [0, 2.6, 0], "scale": [2.8, 2.4, 2.8],
                "components": [m.mesh("Cone", "grove_foliage")]},
               {"name": "Crown Top", "position": [0, 4.2, 0], "scale": [2.0, 2.0, 2.0],
                "components": [m.mesh("Cone", "grove_foliage")]}]}})
    glowcap = (["A cluster of glowcaps: three small mushrooms whose caps shine pale green (unlit colour).",
                "Written by tools/make_play_scenes.py."],
               {"format": "hearthward.template", "version": 1, "root": {"name": "Glowcap Cluster", "children": [
                   c for dx, dz, s in ((0, 0, 1), (0.6, 0.35, 0.7), (-0.4, 0.55, 0.55)) for c in (
                       {"name": "Glowcap Stem", "position": [dx, 0.3 * s, dz], "scale": [0.12 * s, 0.3 * s, 0.12 * s],
                        "components": [m.mesh("Cylinder", "mushroom_stem")]},
                       {"name": "Glowcap", "position": [dx, 0.62 * s, dz], "scale": [0.55 * s, 0.22 * s, 0.55 * s],
                        "components": [m.mesh("Sphere", "glowcap")]})]}})

    materials = {
        "grove_path": ("The grove's path: dark, damp earth with moss in it.", "Hearthward/Lit", [0.37, 0.3, 0.21, 1]),
        "grove_foliage": ("The firs of the damp wood: a deep blue-green.", "Hearthward/Lit", [0.12, 0.28, 0.17, 1]),
        "grove_water": ("Standing water in the grove's puddles: dark, a little see-through.",
                        "Hearthward/Transparent", [0.16, 0.24, 0.26, 0.75]),
        "mushroom_stem": ("Giant mushroom stems: pale, creamy.", "Hearthward/Lit", [0.86, 0.82, 0.7, 1]),
        "mushroom_gills": ("The gills under a giant mushroom's cap.", "Hearthward/Lit", [0.74, 0.64, 0.52, 1]),
        "mushroom_cap_red": ("A red giant mushroom cap.", "Hearthward/Lit", [0.72, 0.16, 0.12, 1]),
        "mushroom_cap_brown": ("A brown giant mushroom cap.", "Hearthward/Lit", [0.55, 0.37, 0.22, 1]),
        "mushroom_cap_violet": ("A violet giant mushroom cap.", "Hearthward/Lit", [0.45, 0.3, 0.55, 1]),
        "mushroom_spots": ("The white spots on a red cap.", "Hearthward/Lit", [0.95, 0.93, 0.86, 1]),
        "glowcap": ("Glowcaps: small caps that shine pale green in the dusk of the wood (unlit).",
                    "Hearthward/Unlit", [0.55, 1, 0.82, 1]),
        "bramble": ("Bramble thickets: dark, thorny undergrowth.", "Hearthward/Lit", [0.2, 0.22, 0.12, 1]),
    }
    files = [("scenes/%s.json" % NAME, scene_text),
             ("templates/%s Spawns.json" % NAME, _template_text(SPAWN_NOTES.split("\n"),
                                                                m.spawns_template(NAME + " Spawns", START, areas))),
             ("templates/Grove Sky.json", _template_text(sky_comment, sky_doc)),
             ("templates/Grove Fir.json", _template_text(*fir)),
             ("templates/Glowcap Cluster.json", _template_text(*glowcap)),
             ("render/terrain/mushroom_grove.json", _template_text(terrain_comment, terrain)),
             ("geometry/mushroom_grove_road.spline.json", json.dumps(m.spline_doc(road.curves), indent=2) + "\n")]
    for cap in ("red", "brown", "violet"):
        files.append(("templates/Giant Mushroom %s.json" % cap.capitalize(), _template_text(*mushroom_template(cap))))
    for name, (comment, shader, color) in materials.items():
        files.append(("render/materials/%s.json" % name, _material_text(comment, shader, color)))
    check = [(a["position"][0], 0, a["position"][2]) for a in areas]
    return {"name": NAME, "road": road, "solids": solids, "files": files, "check_points": check}


def _template_text(comment, doc):
    return "\n".join("// " + l if l else "//" for l in comment) + "\n" + json.dumps(doc, indent=1) + "\n"


def _material_text(comment, shader, color):
    prop = "_Color"
    return "// %s Written by tools/make_play_scenes.py.\n%s\n" % (comment, json.dumps(
        {"format": "hearthward.material", "version": 1, "shader": shader, "properties": {prop: color}}))
