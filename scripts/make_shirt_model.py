#!/usr/bin/env python3
"""Writes app/data/scenes/models/shirt.gltf: the design preview's T-shirt, the composer's shirt outline
extruded into a flat slab one unit wide (x -0.5 … 0.5, y up, centred on the origin), 0.06 deep,
front facing -z. One mesh with positions and normals, its buffer embedded.

    scripts/make_shirt_model.py
"""
import base64
import json
import os
import struct

from make_composer_pictures import SHIRT, SIZE

DEPTH = 0.06


def area(poly):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1])) / 2


def triangulate(poly):
    """Ear clipping of a simple counterclockwise polygon; returns index triples."""
    idx = list(range(len(poly)))

    def convex(a, b, c):
        (ax, ay), (bx, by), (cx, cy) = poly[a], poly[b], poly[c]
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 1e-12

    def inside(p, a, b, c):
        def side(u, v):
            return (poly[v][0] - poly[u][0]) * (p[1] - poly[u][1]) - (poly[v][1] - poly[u][1]) * (p[0] - poly[u][0])
        return side(a, b) >= 0 and side(b, c) >= 0 and side(c, a) >= 0

    tris = []
    while len(idx) > 3:
        for i in range(len(idx)):
            a, b, c = idx[i - 1], idx[i], idx[(i + 1) % len(idx)]
            if convex(a, b, c) and not any(inside(poly[j], a, b, c) for j in idx if j not in (a, b, c)):
                tris.append((a, b, c))
                idx.pop(i)
                break
        else:
            raise SystemExit("the outline is not a simple polygon")
    tris.append(tuple(idx))
    return tris


def main():
    # Picture pixels (y down) to model units (y up), one unit across the picture.
    outline = [((x - SIZE / 2) / SIZE, (SIZE / 2 - y) / SIZE) for x, y in SHIRT]
    if area(outline) < 0:
        outline.reverse()
    tris = triangulate(outline)
    positions, normals, indices = [], [], []

    def vertex(p, n):
        positions.append(p)
        normals.append(n)
        return len(positions) - 1

    front = [vertex((x, y, -DEPTH / 2), (0, 0, -1)) for x, y in outline]
    back = [vertex((x, y, DEPTH / 2), (0, 0, 1)) for x, y in outline]
    for a, b, c in tris:
        indices += [front[a], front[b], front[c], back[a], back[c], back[b]]
    n = len(outline)
    for i in range(n):
        (x0, y0), (x1, y1) = outline[i], outline[(i + 1) % n]
        length = ((x1 - x0) ** 2 + (y1 - y0) ** 2) ** 0.5
        nx, ny = (y1 - y0) / length, -(x1 - x0) / length
        q = [vertex((x0, y0, -DEPTH / 2), (nx, ny, 0)), vertex((x1, y1, -DEPTH / 2), (nx, ny, 0)),
             vertex((x1, y1, DEPTH / 2), (nx, ny, 0)), vertex((x0, y0, DEPTH / 2), (nx, ny, 0))]
        indices += [q[0], q[2], q[1], q[0], q[3], q[2]]

    pos_bytes = b"".join(struct.pack("<3f", *p) for p in positions)
    nor_bytes = b"".join(struct.pack("<3f", *p) for p in normals)
    idx_bytes = b"".join(struct.pack("<H", i) for i in indices)
    idx_bytes += b"\0" * (-len(idx_bytes) % 4)
    data = pos_bytes + nor_bytes + idx_bytes
    lo = [min(p[k] for p in positions) for k in range(3)]
    hi = [max(p[k] for p in positions) for k in range(3)]
    gltf = {
        "asset": {"version": "2.0", "generator": "make_shirt_model.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Shirt", "mesh": 0}],
        "meshes": [{"name": "Shirt", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2}]}],
        "buffers": [{"byteLength": len(data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
        "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": len(pos_bytes), "target": 34962},
            {"buffer": 0, "byteOffset": len(pos_bytes), "byteLength": len(nor_bytes), "target": 34962},
            {"buffer": 0, "byteOffset": len(pos_bytes) + len(nor_bytes), "byteLength": len(indices) * 2,
             "target": 34963},
        ],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": len(positions), "type": "VEC3", "min": lo, "max": hi},
            {"bufferView": 1, "componentType": 5126, "count": len(normals), "type": "VEC3"},
            {"bufferView": 2, "componentType": 5123, "count": len(indices), "type": "SCALAR"},
        ],
    }
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "data", "scenes", "models",
                       "shirt.gltf")
    with open(out, "w") as f:
        json.dump(gltf, f, indent=1)
        f.write("\n")
    print("app/data/scenes/models/shirt.gltf:", len(positions), "vertices,", len(indices) // 3, "triangles")


if __name__ == "__main__":
    main()
