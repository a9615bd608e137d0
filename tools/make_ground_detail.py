#!/usr/bin/env python3
"""Generates the ground detail of "Suspense Fields": grass tufts over the fields, stones here and
there, and the road's edges (a fringe of denser, taller grass with pebbles and clods of earth along
both sides of the road). Everything is baked into a few vertex-coloured meshes, one per 40 m stretch
of the road (content/render/meshes/suspense_detail_<n>.json), so the camera's view holds two or three
of them: a couple of draws for the whole detail. The template "Suspense Fields Ground Detail" places
them; the scene holds one instance of it.

The road is read from the scene's "Road" tiles (their middles and headings). The fields are flat
(height 0) within 35 m of the road, where the detail lies. Grass blades are thin triangles drawn
from both sides, lit as the ground is (their normals point up). Run from the repository root; the
output is deterministic."""
import json
import math
import random
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCENE = ROOT / "content/scenes/Suspense Fields.json"
CHUNK = 40.0  # metres of road per mesh
FIELD = 26.0  # tufts and stones reach this far from the road's middle
ROAD_HALF = 2.5

GRASS_ROOT = (0.26, 0.42, 0.13)
GRASS_TIPS = [(0.52, 0.7, 0.26), (0.6, 0.74, 0.3), (0.46, 0.64, 0.2), (0.66, 0.7, 0.32)]
FRINGE_TIPS = [(0.42, 0.6, 0.2), (0.55, 0.66, 0.26)]
STONES = [(0.56, 0.55, 0.52), (0.5, 0.48, 0.44), (0.62, 0.6, 0.56), (0.46, 0.45, 0.43)]
CLOD = (0.36, 0.27, 0.17)
VERGE = (0.36, 0.42, 0.17)
VERGE_DRY = (0.45, 0.43, 0.22)


def road_points():
    text = re.sub(r"(?m)^\s*//.*$", "", SCENE.read_text())
    objs = json.loads(text)
    objs = objs["objects"] if isinstance(objs, dict) else objs
    pts = []
    for o in objs:
        if o.get("name") == "Road":
            x, _, z = o["position"]
            yaw = math.radians(o.get("rotation", [0, 0, 0])[1])
            pts.append((x, z, math.sin(yaw), math.cos(yaw), o["scale"][2]))
    pts.sort(key=lambda p: p[1])
    return pts


class Mesh:
    def __init__(self):
        self.pos, self.nrm, self.col, self.tri = [], [], [], []

    def vert(self, p, n, c):
        self.pos.append(p)
        self.nrm.append(n)
        self.col.append(c)
        return len(self.pos) - 1

    def blade(self, x, z, h, lean, angle, width, root, tip):
        """One blade from both sides: a thin triangle leaning `lean` metres toward `angle`."""
        dx, dz = math.cos(angle), math.sin(angle)
        px, pz = -dz * width, dx * width
        up = (0.0, 1.0, 0.0)
        a = self.vert((x - px, 0.0, z - pz), up, root)
        b = self.vert((x + px, 0.0, z + pz), up, root)
        c = self.vert((x + dx * lean, h, z + dz * lean), up, tip)
        self.tri += [a, b, c, b, a, c]

    def tuft(self, rnd, x, z, scale, tips):
        """Three blades from one root, splayed."""
        tip = rnd.choice(tips)
        for k in range(3):
            ang = rnd.uniform(0, 2 * math.pi)
            self.blade(x + rnd.uniform(-0.08, 0.08), z + rnd.uniform(-0.08, 0.08), scale * rnd.uniform(0.4, 0.65),
                       scale * rnd.uniform(0.1, 0.22), ang, 0.06 * scale, GRASS_ROOT, tip)

    def stone(self, rnd, x, z, size, colour):
        """A low flat-shaded lump: five corners on the ground round a raised top (five faces)."""
        ring, top_h = [], size * rnd.uniform(0.5, 0.8)
        rot = rnd.uniform(0, math.pi)
        for k in range(5):
            a = rot + k * 2 * math.pi / 5
            r = size * rnd.uniform(0.8, 1.1)
            ring.append((x + math.cos(a) * r, 0.0, z + math.sin(a) * r * rnd.uniform(0.7, 1.0)))
        top = (x + rnd.uniform(-0.15, 0.15) * size, top_h, z + rnd.uniform(-0.15, 0.15) * size)
        shade = rnd.uniform(0.9, 1.06)
        col = tuple(min(1.0, c * shade) for c in colour)
        for k in range(5):
            self.face([ring[k], ring[(k + 1) % 5], top], col)

    def flat(self, pts, colour):
        """A flat polygon on the ground, facing up (its corners taken round in either order)."""
        ax, az = pts[1][0] - pts[0][0], pts[1][2] - pts[0][2]
        bx, bz = pts[2][0] - pts[0][0], pts[2][2] - pts[0][2]
        if az * bx - ax * bz < 0:  # the y of (b - a) x (c - a): facing down
            pts = pts[::-1]
        base = [self.vert(p, (0.0, 1.0, 0.0), colour) for p in pts]
        for i in range(1, len(base) - 1):
            self.tri += [base[0], base[i], base[i + 1]]

    def face(self, pts, colour):
        ax, ay, az = (pts[1][i] - pts[0][i] for i in range(3))
        bx, by, bz = (pts[2][i] - pts[0][i] for i in range(3))
        n = (ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx)
        if n[1] < 0:
            pts = pts[::-1]
            n = tuple(-v for v in n)
        ln = math.sqrt(sum(v * v for v in n)) or 1
        n = tuple(v / ln for v in n)
        base = [self.vert(p, n, colour) for p in pts]
        for i in range(1, len(base) - 1):
            self.tri += [base[0], base[i], base[i + 1]]

    def json(self, name):
        return {"format": "hearthward.mesh", "version": 1, "name": name,
                "positions": [round(v, 3) for p in self.pos for v in p],
                "normals": [round(v, 3) for p in self.nrm for v in p],
                "colors": [round(v, 3) for c in self.col for v in (*c, 1)],
                "triangles": self.tri}


def main():
    road = road_points()
    z0, z1 = road[0][1] - 8, road[-1][1] + 2
    rnd = random.Random(20261220)
    chunks = []
    n_chunks = int(math.ceil((z1 - z0) / CHUNK))
    for i in range(n_chunks):
        chunks.append(Mesh())

    def chunk_of(z):
        return chunks[max(0, min(n_chunks - 1, int((z - z0) // CHUNK)))]

    def road_at(z):
        return min(road, key=lambda p: abs(p[1] - z))

    # the road's edges: a verge of trodden, darker grass with a ragged outer edge, and a fringe of
    # grass, pebbles and clods along both sides
    for x, z, sx, sz, length in road:
        side_x, side_z = sz, -sx  # the road's right
        for side in (-1, 1):
            inner, outer = ROAD_HALF - 0.1, ROAD_HALF + rnd.uniform(0.5, 0.8)
            mid = ROAD_HALF + rnd.uniform(0.7, 1.0)
            pts = []
            for t, off in ((-0.5, inner), (0.5, inner), (0.5, outer), (0.0, mid), (-0.5, outer)):
                o = side * off
                pts.append((x + sx * t * (length + 0.1) + side_x * o, 0.012, z + sz * t * (length + 0.1) + side_z * o))
            chunk_of(z).flat(pts, VERGE if rnd.random() < 0.7 else VERGE_DRY)
        steps = max(1, int(length / 1.1))
        for s in range(steps):
            t = (s + rnd.random()) / steps - 0.5
            cx, cz = x + sx * t * length, z + sz * t * length
            for side in (-1, 1):
                off = side * (ROAD_HALF + rnd.uniform(-0.15, 0.35))
                px, pz = cx + side_x * off, cz + side_z * off
                m = chunk_of(pz)
                r = rnd.random()
                if r < 0.62:
                    m.tuft(rnd, px, pz, rnd.uniform(1.0, 1.4), FRINGE_TIPS)
                elif r < 0.86:
                    m.stone(rnd, px, pz, rnd.uniform(0.1, 0.2), rnd.choice(STONES))
                else:
                    m.stone(rnd, px, pz, rnd.uniform(0.14, 0.24), CLOD)
    # the fields: tufts in loose clusters, a stone now and then
    z = z0
    while z < z1:
        rx, _, _, _, _ = road_at(z)
        for _ in range(1 + (rnd.random() < 0.4)):  # clusters per metre of road, thicker near the road
            off = (ROAD_HALF + 0.8 + (FIELD - ROAD_HALF - 0.8) * rnd.random() ** 1.6) * rnd.choice((-1, 1))
            cx, cz = rx + off, z + rnd.uniform(0, 1)
            m = chunk_of(cz)
            for _ in range(rnd.randint(1, 2)):
                m.tuft(rnd, cx + rnd.uniform(-0.5, 0.5), cz + rnd.uniform(-0.5, 0.5), rnd.uniform(0.8, 1.3), GRASS_TIPS)
        if rnd.random() < 0.3:
            off = rnd.uniform(ROAD_HALF + 1.5, FIELD) * rnd.choice((-1, 1))
            cz = z + rnd.uniform(0, 1)
            chunk_of(cz).stone(rnd, rx + off, cz, rnd.uniform(0.2, 0.5), rnd.choice(STONES))
        z += 1.0

    out = ROOT / "content/render/meshes"
    children = []
    total = 0
    for i, m in enumerate(chunks):
        name = f"suspense_detail_{i}"
        (out / f"{name}.json").write_text(
            "// Ground detail of \"Suspense Fields\" (tools/make_ground_detail.py writes it): grass tufts, stones and\n"
            "// the road's edges of one stretch of the road, in scene coordinates.\n" +
            json.dumps(m.json(name), separators=(",", ":")) + "\n")
        total += len(m.tri) // 3
        children.append({"name": f"Detail {i}", "components": [
            {"type": "MeshRenderer", "mesh": name, "materials": ["ground_detail"]}]})
    template = {"format": "hearthward.template", "version": 1,
                "root": {"name": "Ground Detail", "children": children}}
    (ROOT / "content/templates/Suspense Fields Ground Detail.json").write_text(
        "// The ground detail of \"Suspense Fields\" (tools/make_ground_detail.py writes it): one mesh per 40 m\n"
        "// of the road, grass tufts, stones and the road's edges, placed at the scene's origin.\n" +
        json.dumps(template, indent=1) + "\n")
    print(f"{len(chunks)} meshes, {total} triangles, {total // len(chunks)} a mesh")


if __name__ == "__main__":
    main()
