#!/usr/bin/env python3
"""Writes the content of the play scenes "Mushroom Grove" and "Immured Vault": for each, the scene
file, its spawn template (spawn areas with per-difficulty lists and links, the villagers), its sky
template (dome and colour probes), its terrain and the road spline the headless bot follows.

Deterministic: every placement comes from fixed lists and a seeded random source, so running it
again writes the same files. Run from the repository root, then bake the navigation graphs again
(tools/bake_navigation.sh) and check the outcome table (tools/bot_outcomes.sh):
    python3 tools/make_play_scenes.py [--check] [--build FOLDER]
The road splines' cached lengths are then baked by FOLDER/tools/geometry_bake/geometry_bake
(build/ by default), as every spline under content/geometry is. --check only reports where scenery stands between the gameplay camera and the road (nothing is
written); the writing run refuses to write a scene that has such a place.
"""
import json
import math
import os
import random
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")

# The gameplay camera's offset from the knight (SceneKnight_Rig's _cameraOffset) and the height of
# the knight's chest, between which nothing solid may stand anywhere along the road.
CAMERA_OFFSET = (0.0, 13.0, -15.0)
KNIGHT_EYE = 1.2

KINDS = ["Beetle", "Tree Stump", "Toad", "Skeleton", "Spear Orc", "Archer Orc", "Enchanter"]
# Toughness steps of the kill-gold table: beetle and stump 1, toad and skeleton 2, the orcs 3, the
# enchanter 4 (the same steps every play scene uses).
TOUGHNESS = {"Beetle": 1, "Tree Stump": 1, "Toad": 2, "Skeleton": 2, "Spear Orc": 3, "Archer Orc": 3, "Enchanter": 4}


def r3(v):
    return [round(float(x), 3) for x in v]


# -- road -----------------------------------------------------------------------------------------

def catmull_to_bezier(points):
    """Cubic Bezier curves through the way points (Catmull-Rom tangents, ends mirrored)."""
    p = [(x, 0.0, z) for x, z in points]
    curves = []
    for i in range(len(p) - 1):
        a, b = p[i], p[i + 1]
        prev = p[i - 1] if i > 0 else tuple(2 * a[k] - b[k] for k in range(3))
        nxt = p[i + 2] if i + 2 < len(p) else tuple(2 * b[k] - a[k] for k in range(3))
        c1 = tuple(a[k] + (b[k] - prev[k]) / 6.0 for k in range(3))
        c2 = tuple(b[k] - (nxt[k] - a[k]) / 6.0 for k in range(3))
        curves.append([a, c1, c2, b])
    return curves


def bez(c, t):
    u = 1 - t
    return tuple(u * u * u * c[0][k] + 3 * u * u * t * c[1][k] + 3 * u * t * t * c[2][k] + t * t * t * c[3][k]
                 for k in range(3))


def curve_length(c, steps=200):
    total, last = 0.0, bez(c, 0)
    for i in range(1, steps + 1):
        q = bez(c, i / steps)
        total += math.dist(last, q)
        last = q
    return total


def sample_road(curves, spacing):
    """Points every `spacing` metres (about) along the curves."""
    dense = []
    for c in curves:
        for i in range(400):
            dense.append(bez(c, i / 400))
    dense.append(curves[-1][3])
    out = [dense[0]]
    walked = 0.0
    for a, b in zip(dense, dense[1:]):
        walked += math.dist(a, b)
        if walked >= spacing:
            out.append(b)
            walked = 0.0
    if math.dist(out[-1], dense[-1]) > 0.3:
        out.append(dense[-1])
    return out


def spline_doc(curves):
    lengths = [curve_length(c) for c in curves]
    return {
        "format": "hearthward.spline",
        "version": 1,
        "spline_totalCachedLength": round(sum(lengths), 4),
        "curves": [{"controlPoints": [r3(q) for q in c], "curveTangentMode": 0,
                    "lengthRecursive_cached": round(l, 4)} for c, l in zip(curves, lengths)],
    }


class Road:
    def __init__(self, points):
        self.curves = catmull_to_bezier(points)
        self.samples = sample_road(self.curves, 1.0)
        self.length = sum(curve_length(c) for c in self.curves)
        self.fight_places = []  # places off the road the knight fights at (spawn zones), (x, 0, z)
        self._view = None

    def distance(self, x, z):
        return min(math.hypot(x - p[0], z - p[2]) for p in self.samples)

    def in_view(self, x, z, radius, height, lateral=5.0):
        """Whether something `height` tall and `radius` wide at (x, z) would stand in the camera's
        near view of a knight anywhere on the road: between the camera and the knight (the camera
        is behind it, south, at the rig's offset), within `lateral` metres of the knight's line,
        and higher than the camera's line to the ground there."""
        behind = -CAMERA_OFFSET[2]
        for p, side in self.view_places(lateral):
            d = p[2] - z
            if d <= -radius or d > behind + radius or abs(x - p[0]) > side + radius:
                continue
            line = CAMERA_OFFSET[1] * max(0.0, d - radius) / behind
            if height > line:
                return True
        return False

    def view_places(self, lateral):
        """Where the knight is seen from: the road, the spawn zones (the ground `lateral` metres
        round them), and the strips 9 m either side of the road where it fights what comes at it
        (its own footprint, 2.5 m)."""
        if self._view is None or self._view[0] != lateral:
            places = [(p, lateral) for p in self.samples[::2]] + [(p, lateral) for p in self.fight_places]
            places += [((p[0] + dx, 0.0, p[2]), 2.5) for p in self.samples[::3] for dx in (-9.0, 9.0)]
            self._view = (lateral, places)
        return self._view[1]

    def x_at(self, z):
        """The road's x where it crosses z (the nearest sample)."""
        return min(self.samples, key=lambda p: abs(p[2] - z))[0]

    def tiles(self, width, material, y=0.03, spacing=2.5):
        pts = sample_road(self.curves, spacing)
        out = []
        for a, b in zip(pts, pts[1:]):
            dx, dz = b[0] - a[0], b[2] - a[2]
            out.append(obj("Road", pos=((a[0] + b[0]) / 2, y, (a[2] + b[2]) / 2),
                           rot=(0, math.degrees(math.atan2(dx, dz)), 0),
                           scale=(width, 0.04, math.hypot(dx, dz) + 0.4),
                           comps=[mesh("Box", material)]))
        return out


# -- objects --------------------------------------------------------------------------------------

def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, layer=None, id_=None, template=None):
    o = {}
    if template:
        o["template"] = template
    o["name"] = name
    if id_:
        o["id"] = id_
    if pos is not None:
        o["position"] = r3(pos)
    if layer:
        o["layer"] = layer
    if rot is not None and any(abs(v) > 1e-6 for v in rot):
        o["rotation"] = r3(rot)
    if scale is not None:
        o["scale"] = r3(scale)
    if comps is not None:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def mesh(primitive, material, id_=None):
    c = {"type": "MeshRenderer", "primitive": primitive, "materials": [material]}
    if id_:
        c["id"] = id_
    return c


def box_collider(size=(1, 1, 1), center=None, trigger=False):
    c = {"type": "BoxCollider", "size": r3(size)}
    if center is not None:
        c["center"] = r3(center)
    if trigger:
        c["isTrigger"] = True
    return c


NAV = "NavMesh-generating Geometry"
ZONES = "Knight Trigger Zones"


class Solids:
    """What stands solid in a scene, for the camera check: oriented boxes, upright cylinders and
    ellipsoids (centre, half sizes, yaw)."""

    def __init__(self):
        self.shapes = []

    def box(self, what, c, size, yaw=0.0):
        self.shapes.append(("box", what, c, (size[0] / 2, size[1] / 2, size[2] / 2), math.radians(yaw)))

    def cylinder(self, what, base, radius, height):
        self.shapes.append(("cyl", what, (base[0], base[1] + height / 2, base[2]), (radius, height / 2, radius), 0.0))

    def ellipsoid(self, what, c, half):
        self.shapes.append(("ell", what, c, half, 0.0))

    def inside(self, p):
        for kind, what, c, h, yaw in self.shapes:
            dx, dy, dz = p[0] - c[0], p[1] - c[1], p[2] - c[2]
            reach = max(h[0], h[2]) * 1.5
            if abs(dx) > reach or abs(dz) > reach or abs(dy) > h[1]:
                continue
            if kind == "box":
                cs, sn = math.cos(yaw), math.sin(yaw)
                lx, lz = dx * cs - dz * sn, dx * sn + dz * cs
                if abs(lx) <= h[0] and abs(lz) <= h[2]:
                    return what
            elif kind == "cyl":
                if dx * dx + dz * dz <= h[0] * h[0]:
                    return what
            else:
                if (dx / h[0]) ** 2 + (dy / h[1]) ** 2 + (dz / h[2]) ** 2 <= 1:
                    return what
        return None

    def blocking(self, knight):
        """What stands on the camera's line to a knight at `knight`, or None."""
        eye = (knight[0], knight[1] + KNIGHT_EYE, knight[2])
        cam = (knight[0] + CAMERA_OFFSET[0], knight[1] + CAMERA_OFFSET[1], knight[2] + CAMERA_OFFSET[2])
        for i in range(2, 40):
            t = i / 40
            p = tuple(eye[k] + (cam[k] - eye[k]) * t for k in range(3))
            hit = self.inside(p)
            if hit:
                return hit
        return None


# -- common scene pieces --------------------------------------------------------------------------

def kill_rewards(base):
    """The kill-gold table: `base` x 1 / 1.5 / 2 (few / average / many others engaged) a toughness
    step, +25 % a level, levels 1 to 5."""
    vals = []
    for k in KINDS:
        lv = []
        for level in range(5):
            f = TOUGHNESS[k] * 1.25 ** level
            lv.append({"_crowdSize_toGold": {"few": round(base * f), "average": round(base * 1.5 * f),
                                             "many": round(base * 2 * f)}})
        vals.append({"_charLvl_toCrowdness": lv})
    return obj("Kill Rewards", comps=[{"type": "LootSpawn_Manager", "_charName_toReward_KEYS": KINDS,
                                       "_charName_toReward_VALS": vals}])


def flow_objects(scene_name, rewards_type, graph_name, start, goal, camera_clear, road_dir_start):
    return [
        # The scene's own frame driver and touch tracker (they take over when a load screen brings
        # the player here) and the load screen that takes the player on.
        obj("Core", comps=[{"type": "Core"}, {"type": "CoreLate"}]),
        obj("Touch", comps=[{"type": "TouchHelper"}]),
        obj("Load Screen", comps=[{"type": "LoadScreen_InterScenes_Panel"}]),
        obj("Scene Flow", comps=[
            {"type": "CurrentScene_Info", "_thisSceneName": scene_name},
            {"type": rewards_type},
            {"type": "FightZone"},
            {"type": "SceneRemainingTime_tracker"},
            {"type": "SceneBegin_Manager"},
            {"type": "PlayerInventory_InitAndUpdate"},
        ]),
        obj("Gold HUD", template="Gold HUD"),
    ], [
        obj("Navigation", comps=[{
            "type": "NavGraphBuilder", "graphName": graph_name, "layers": ["Terrain", NAV],
            "settings": {"defaultTag": 1, "cellSize": 0.4, "cellHeight": 0.1, "agentHeight": 2.0,
                         "agentRadius": 0.4, "agentMaxClimb": 0.5, "agentMaxSlope": 40},
            "pathCheckStart": "@start", "pathCheckEnd": "@goal", "pathCheckTagMask": 2}]),
    ], [
        obj("Player Camera", pos=(start[0] + CAMERA_OFFSET[0], CAMERA_OFFSET[1], start[1] + CAMERA_OFFSET[2]),
            rot=(38, 0, 0), comps=[
                {"type": "Camera", "id": "cam", "fieldOfView": 55, "clearColor": camera_clear + [1]},
                {"type": "NotifyCore_PlayerCameraWillRender"}]),
        obj("Start Point", pos=(start[0], 0, start[1]), id_="start"),
        obj("Goal Point", pos=(goal[0], 0, goal[1]), id_="goal"),
        obj("Knight Rig", comps=[{"type": "SceneKnight_Rig", "_startPoint": "@start", "_camera": "@cam",
                                  "_cameraOffset": list(CAMERA_OFFSET)}]),
    ]


def zone_objects(road, start_z, end_z, start_color, end_color, wall_width=9):
    sx, ex = road.x_at(start_z), road.x_at(end_z)
    return [
        obj("Start Zone", pos=(sx, 1.5, start_z), layer=ZONES, comps=[
            box_collider((14, 3, 4), trigger=True), {"type": "SceneStarting_Zone", "glowingWall": "@startWall"}]),
        obj("Start Wall", pos=(sx, 1.5, start_z), scale=(wall_width, 3, 0.25), comps=[
            mesh("Box", "zone_glow", "startWallMesh"),
            {"type": "SceneStartEnd_GlowingWall", "id": "startWall", "_wallRenderer": "@startWallMesh",
             "_wall_secondColor": start_color}]),
        obj("End Zone", pos=(ex, 1.5, end_z), layer=ZONES, comps=[
            box_collider((14, 3, 6), trigger=True), {"type": "SceneCompletionManager", "_myWall": "@endWall"},
            {"type": "SceneCompletion_colorWall_Tracker", "_wall": "@endWall"}]),
        obj("End Wall", pos=(ex, 1.5, end_z + 3.5), scale=(wall_width, 3, 0.25), comps=[
            mesh("Box", "zone_glow", "endWallMesh"),
            {"type": "SceneStartEnd_GlowingWall", "id": "endWall", "_wallRenderer": "@endWallMesh",
             "_wall_secondColor": end_color}]),
    ]


def countdowns(road, zs, color=(1, 0.65, 0, 1)):
    out = []
    for i, z in enumerate(zs):
        x = road.x_at(z)
        side = 4 if x < road.x_at(z + 12) else -4
        out.append(obj("Countdown", pos=(x, 2, z), layer=ZONES, comps=[
            box_collider((24, 4, 30), trigger=True), {"type": "Countdown_Text3D_ThickMesh", "_text": "@cd%d" % i}],
            children=[obj("Countdown Number", pos=(side, 2.0, 12), comps=[
                {"type": "WorldText", "id": "cd%d" % i, "height": 2.2, "text": "", "color": list(color)}])]))
    return out


def bounds(x0, x1, z0, z1, side_height=25):
    """Walls nobody sees around the play area, left out of the graph like any obstacle."""
    w, d = x1 - x0, z1 - z0
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    return [
        obj("Play Area Bound", pos=(x0 - 0.5, side_height / 2 - 5, cz), layer=NAV, comps=[box_collider((1, side_height, d + 2))]),
        obj("Play Area Bound", pos=(x1 + 0.5, side_height / 2 - 5, cz), layer=NAV, comps=[box_collider((1, side_height, d + 2))]),
        obj("Play Area Bound", pos=(cx, 1.5, z0 - 0.5), layer=NAV, comps=[box_collider((w + 2, 3, 1))]),
        obj("Play Area Bound", pos=(cx, 1.5, z1 + 0.5), layer=NAV, comps=[box_collider((w + 2, 3, 1))]),
    ]


def sky_template(name, low, high, comment):
    """The sky dome with colour probes over the baked probe mesh (27 points over a 12 x 3 x 8 box):
    `low` colours across x at the bottom (four steps, west to east), `high` above them."""
    probes = []
    for layer in range(2):
        row = low if layer == 0 else high
        for _ in range(3):
            for c in row:
                probes.append({"_color": r3(c) + [1]})
    mix = [tuple((a + b) / 2 for a, b in zip(low[0], high[1])), tuple((a + b) / 2 for a, b in zip(low[3], high[3])),
           tuple((a + b) / 2 for a, b in zip(low[1], high[2]))]
    for c in mix:
        probes.append({"_color": r3(c) + [1]})
    root = {
        "name": name, "scale": [300, 300, 300],
        "components": [{"type": "MeshRenderer", "id": "dome", "mesh": "sky_dome", "materials": ["sky_dome"]}],
        "children": [
            {"name": "Sky Probes", "components": [
                {"type": "DelaunayMesh", "id": "mesh"},
                {"type": "DelaunayMesh_fromContent", "_mesh": "@mesh", "_bakedMesh": "sample_probes"},
                {"type": "Skybox_ColorProbes", "id": "probes", "_DM": "@mesh", "_skyboxRenderer": "@dome",
                 "_probes": probes}]},
            {"name": "Sky Sample Point", "id": "samplePoint", "position": [0.02, 0.005, 0.0133333336]},
            {"name": "Sky Sampler", "components": [
                {"type": "SkyboxColorProbes_Sampler", "_samplingTransform": "@samplePoint", "_skyboxProbes": "@probes"}]},
        ]}
    return comment, {"format": "hearthward.template", "version": 1, "root": root}


# -- spawn areas ----------------------------------------------------------------------------------

def spawn_row(kind, level, cost, weight=1):
    return {"_character": kind, "_lvl": level, "_cost0_to_100": cost, "_probabilWeight": weight}


def spawn_area(i, name, pos, road_side, lists, neighbours, beginner):
    """One spawn area `road_side` (+1: the road lies east of it, -1: west) of the road: a zone link
    (5 x 7 m), a dig-out link beside it, a trigger reaching across the road, an exit edge on the road
    side and an open region (tag 1)."""
    return {
        "name": name, "position": r3(pos),
        "components": [{
            "type": "MonsterSpawner", "id": "area%d" % i, "_isBeginner": beginner,
            "_spawnerNeighbors": ["@area%d" % n for n in neighbours], "_dispencer": "@area%dDispenser" % i,
            "_difficul_to_monsters": [{"_spawnInfos": rows} for rows in lists]}],
        "children": [
            {"name": "Dispenser", "components": [{"type": "MonsterDispenser", "id": "area%dDispenser" % i}]},
            {"name": "Trigger", "layer": ZONES, "components": [
                {"type": "BoxCollider", "isTrigger": True, "center": [4.5 * road_side, 2, 0], "size": [19, 4, 16]},
                {"type": "MonsterSpawner_OnTriggerEnter", "_myMonsterSpawner": "@area%d" % i}]},
            {"name": "Region", "components": [{"type": "MonsterSpawner_Region", "_size": [8, 4, 10], "_tag": 1}]},
            {"name": "Road Edge", "position": [4 * road_side, 0, 0], "components": [
                {"type": "MonsterSpawner_BorderEdge", "_p1_local": [0, 0, 5], "_p2_local": [0, 0, -5]}]},
            {"name": "Zone Link", "components": [
                {"type": "SpawnerLink", "_spawnType": "InstantSpawnInZone", "_zone_offsetPos": [0, 0, 0],
                 "_zone_scale": [5, 1, 7]}]},
            {"name": "Dig-out Link", "position": [-3 * road_side, 0, 4], "components": [
                {"type": "SpawnerLink", "_spawnType": "DigOut", "_zone_offsetPos": [0, 0, 0]}]},
        ]}


def spawns_template(name, start, areas):
    link = lambda x, z: {"name": "Villager Link", "position": [x, 0, z], "components": [
        {"type": "SpawnerLink", "_spawnType": "InstantSpawnInZone", "_zone_offsetPos": [0, 0, 0],
         "_zone_scale": [1.5, 1, 1.5]}]}
    return {"format": "hearthward.template", "version": 1, "root": {
        "name": name, "components": [], "children": [
            {"name": "Villager Group", "components": [{"type": "DefZone"}]},
            {"name": "Villager Spawner", "position": r3((start[0], 0, start[1] + 4)), "components": [
                {"type": "VillagerSpawner", "villagerPrefab": "Villager", "numVillagersToSpawn": 3}],
             "children": [link(-3, 0), link(3, 0), link(0, -2)]},
            {"name": "Monster Spawns", "components": [{"type": "MonsterSpawn_Manager", "_neighborDepth": 1}],
             "children": areas},
        ]}}


def place_areas(road, entries, lists_of):
    """Areas at the given road z, on the given side, 9 m from the road's middle; each one's
    neighbour is the next up the road."""
    areas = []
    for i, (name, z, side) in enumerate(entries):
        x = road.x_at(z) - 9 * side
        nb = [i + 1] if i + 1 < len(entries) else []
        areas.append(spawn_area(i, name, (x, 0, z), side, lists_of(i), nb, i == 0))
    return areas


# -- writing --------------------------------------------------------------------------------------

def dump_objects(header, sections):
    """A scene file: the header comment, then each section's comment lines and objects."""
    lines = ["// " + l if l else "//" for l in header]
    lines += ["{", ' "format": "hearthward.scene",', ' "version": 1,', ' "objects": [']
    items = []
    for comment, objects in sections:
        for k, o in enumerate(objects):
            text = json.dumps(o, indent=1)
            text = "\n".join("  " + l for l in text.split("\n"))
            if k == 0 and comment:
                text = "\n".join("  // " + c for c in comment) + "\n" + text
            items.append(text)
    lines.append(",\n".join(items))
    lines += [" ]", "}"]
    return "\n".join(lines) + "\n"


def write(path, text):
    full = os.path.join(CONTENT, path)
    with open(full, "w") as f:
        f.write(text)
    print("wrote content/" + path)


def write_json(path, comment, doc, indent=1):
    text = "\n".join("// " + l if l else "//" for l in comment) + "\n" + json.dumps(doc, indent=indent) + "\n"
    write(path, text)


def camera_check(label, road, solids, extra_points=()):
    """Places along the road (every 2 m) and `extra_points` where scenery hides the knight."""
    bad = []
    for p in road.samples[::2]:
        hit = solids.blocking(p)
        if hit:
            bad.append((round(p[0], 1), round(p[2], 1), hit))
    for p in extra_points:
        hit = solids.blocking(p)
        if hit:
            bad.append((round(p[0], 1), round(p[2], 1), hit))
    for b in bad:
        print("%s: the camera does not see the knight at (%s, %s): %s" % (label, b[0], b[1], b[2]))
    return bad


import grove_scene  # noqa: E402  (the two scenes, each in its own module beside this one)
import vault_scene  # noqa: E402


def main():
    args = sys.argv[1:]
    check_only = "--check" in args
    build = args[args.index("--build") + 1] if "--build" in args and args.index("--build") + 1 < len(args) else "build"
    baker = os.path.join(ROOT, build, "tools", "geometry_bake", "geometry_bake")
    failed = False
    for module in (grove_scene, vault_scene):
        built = module.build(sys.modules[__name__])
        bad = camera_check(built["name"], built["road"], built["solids"], built.get("check_points", ()))
        if bad:
            failed = True
            continue
        if check_only:
            continue
        for path, text in built["files"]:
            write(path, text)
            if path.endswith(".spline.json"):
                if not os.access(baker, os.X_OK):
                    print("make_play_scenes: %s is missing (build it, then run it on content/%s)" % (baker, path))
                    failed = True
                elif subprocess.call([baker, "spline", os.path.join(CONTENT, path)], stdout=subprocess.DEVNULL) != 0:
                    print("make_play_scenes: geometry_bake failed on content/" + path)
                    failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.exit(main())
