#!/usr/bin/env python3
"""Writes the simple shapes the mini-games draw (ship, hazards, shots, runners, obstacles) as one GLB.

    demo/content/models/make_game_shapes.py OUT.glb

Each shape is a node of its own, made of stretched spheres: Ship, Asteroid, EnemyShip, Bolt, Runner,
Rock, Track. Untextured; the manifests colour them through their materials.
"""

import math
import sys

from gltf_writer import Gltf, UNSIGNED_INT


def ellipsoid(pos, nor, idx, centre, radii, rings=10, segments=16, taper=0.0):
    base = len(pos) // 3
    for r in range(rings + 1):
        theta = math.pi * r / rings
        for s in range(segments + 1):
            phi = 2 * math.pi * s / segments
            nx, ny, nz = math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi)
            k = 1.0 + taper * ny
            pos += [centre[0] + radii[0] * nx * k, centre[1] + radii[1] * ny, centre[2] + radii[2] * nz * k]
            n = (nx / radii[0], ny / radii[1], nz / radii[2])
            length = math.sqrt(sum(c * c for c in n)) or 1.0
            nor += [c / length for c in n]
    row = segments + 1
    for r in range(rings):
        for s in range(segments):
            a = base + r * row + s
            c = a + row
            idx += [a, a + 1, c, a + 1, c + 1, c]


# name: [(centre, radii, taper), ...]; +z is forward, +y up, one unit = one metre of the play field.
SHAPES = {
    "Ship": [((0, 0, 0), (0.35, 0.2, 0.9), 0.0), ((0, 0, -0.2), (1.0, 0.06, 0.35), 0.0)],
    "Asteroid": [((0, 0, 0), (0.6, 0.5, 0.55), 0.2)],
    "EnemyShip": [((0, 0, 0), (0.5, 0.18, 0.7), 0.0), ((0, 0.12, 0.1), (0.22, 0.18, 0.3), 0.0)],
    "Bolt": [((0, 0, 0), (0.08, 0.08, 0.4), 0.0)],
    "Runner": [((0, 0.9, 0), (0.25, 0.55, 0.2), 0.0), ((0, 1.6, 0), (0.2, 0.2, 0.2), 0.0)],
    "Rock": [((0, 0.3, 0), (0.4, 0.3, 0.4), 0.3)],
    "Track": [((0, 0, 0), (3.5, 5.0, 5.0), 0.0)],
}


def build():
    g = Gltf("make_game_shapes.py")
    for name, parts in SHAPES.items():
        pos, nor, idx = [], [], []
        for centre, radii, taper in parts:
            ellipsoid(pos, nor, idx, centre, radii, taper=taper)
        g.doc["meshes"].append({"name": name, "primitives": [{
            "attributes": {"POSITION": g.accessor(pos, "VEC3", bounds=True), "NORMAL": g.accessor(nor, "VEC3")},
            "indices": g.accessor(idx, "SCALAR", UNSIGNED_INT)}]})
        g.doc["nodes"].append({"name": name, "mesh": len(g.doc["meshes"]) - 1})
        g.doc["scenes"][0]["nodes"].append(len(g.doc["nodes"]) - 1)
    return g.glb()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(build())
