#!/usr/bin/env python3
"""Generates the village cottage (content/render/meshes/cottage.json): one mesh of flat-shaded,
vertex-coloured faces, so a house is one draw. Whitewashed walls with dark timber corner posts and a
beam, a door and two windows on the front (-z, the side the road's travellers see), gable ends on
the left and right, a red clay roof of two slopes over the eaves and a stone chimney.

The origin is the middle of the walls' box (5 x 3 x 4 m, as the cottage's collider), y up. Run from
the repository root; the output is deterministic."""
import json
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

WALL = (0.88, 0.85, 0.78)
TIMBER = (0.36, 0.23, 0.13)
ROOF = (0.66, 0.25, 0.17)
ROOF_UNDER = (0.38, 0.2, 0.14)
DOOR = (0.42, 0.25, 0.12)
GLASS = (0.98, 0.86, 0.45)  # lamplight in the windows
STONE = (0.56, 0.54, 0.5)

pos, nrm, col, tri = [], [], [], []


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def norm(v):
    l = sum(x * x for x in v) ** 0.5
    return [x / l for x in v]


def face(points, colour, outward):
    """A flat polygon (3 or 4 corners in order around it), its front toward `outward`."""
    n = norm(cross(sub(points[1], points[0]), sub(points[2], points[0])))
    if sum(n[i] * outward[i] for i in range(3)) < 0:
        points = points[::-1]
        n = [-x for x in n]
    base = len(pos)
    for p in points:
        pos.append(p)
        nrm.append(n)
        col.append(colour)
    for i in range(1, len(points) - 1):
        tri.extend([base, base + i, base + i + 1])


def box(x0, y0, z0, x1, y1, z1, colour, skip=()):
    c = [[x0, y0, z0], [x1, y0, z0], [x1, y1, z0], [x0, y1, z0], [x0, y0, z1], [x1, y0, z1], [x1, y1, z1], [x0, y1, z1]]
    faces = {
        "-z": ([c[0], c[1], c[2], c[3]], [0, 0, -1]), "+z": ([c[4], c[5], c[6], c[7]], [0, 0, 1]),
        "-x": ([c[0], c[3], c[7], c[4]], [-1, 0, 0]), "+x": ([c[1], c[2], c[6], c[5]], [1, 0, 0]),
        "+y": ([c[3], c[2], c[6], c[7]], [0, 1, 0]), "-y": ([c[0], c[1], c[5], c[4]], [0, -1, 0]),
    }
    for k, (pts, out) in faces.items():
        if k not in skip:
            face(pts, colour, out)


W, H, D = 2.5, 1.5, 2.0        # half sizes of the walls
RIDGE, EAVE, OVER = 3.3, 1.3, 0.35
box(-W, -H, -D, W, H, D, WALL, skip=("-y",))
# gables on the left and right ends
for sx in (-1, 1):
    face([[sx * W, H, -D], [sx * W, H, D], [sx * W, RIDGE - 0.05, 0]], WALL, [sx, 0, 0])
# timber: corner posts and a beam across the front at the top of the door
for sx in (-1, 1):
    for sz in (-1, 1):
        box(sx * W - 0.12, -H, sz * D - 0.12, sx * W + 0.12, H, sz * D + 0.12, TIMBER, skip=("-y",))
box(-W, 0.35, -D - 0.06, W, 0.55, -D + 0.01, TIMBER, skip=("-y", "+z"))
# door and windows on the front
box(-0.45, -H, -D - 0.05, 0.45, 0.35, -D + 0.01, DOOR, skip=("-y", "+z"))
for cx in (-1.55, 1.55):
    box(cx - 0.45, -0.45, -D - 0.04, cx + 0.45, 0.25, -D + 0.01, TIMBER, skip=("-y", "+z"))
    box(cx - 0.33, -0.35, -D - 0.07, cx + 0.33, 0.15, -D - 0.03, GLASS, skip=("-y", "+z"))
# the roof: two slopes over the eaves, their undersides darker
L = W + OVER
for sz in (-1, 1):
    eave = [sz * (D + OVER), EAVE, 0]
    a, b = [-L, EAVE, sz * (D + OVER)], [L, EAVE, sz * (D + OVER)]
    c, d = [L, RIDGE, 0], [-L, RIDGE, 0]
    up = norm([0, D + OVER, sz * (RIDGE - EAVE)])
    face([a, b, c, d], ROOF, up)
    face([a, b, c, d], ROOF_UNDER, [-x for x in up])
# chimney through the back slope
box(1.2, 1.9, 0.45, 1.75, RIDGE + 0.6, 1.0, STONE, skip=("-y",))

mesh = {
    "format": "hearthward.mesh", "version": 1, "name": "cottage",
    "positions": [round(v, 4) for p in pos for v in p],
    "normals": [round(v, 4) for p in nrm for v in p],
    "colors": [round(v, 3) for c in col for v in (*c, 1)],
    "triangles": tri,
}
out = ROOT / "content/render/meshes/cottage.json"
text = json.dumps(mesh, separators=(", ", ": "))
out.write_text("// A village cottage (tools/make_cottage_mesh.py writes it): walls, timber, door, windows, roof and\n"
               "// chimney as one vertex-coloured mesh, the origin in the middle of the 5 x 3 x 4 m walls.\n" + text + "\n")
print(f"{len(pos)} vertices, {len(tri) // 3} triangles")
