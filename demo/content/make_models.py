#!/usr/bin/env python3
"""Writes the demo contents' static models as glTF files (one node per coloured part, geometry in
metres, y up, standing on y = 0). Run it again after changing a shape:
    demo/content/make_models.py
Each file lands in its content folder as models/<name>.gltf; the main scene's wall brick (the wall
the app builds on the Siren Wagon print) in app/data/scenes/models/brick.gltf."""
import base64
import json
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class Part:
    def __init__(self):
        self.pos, self.nrm, self.idx = [], [], []

    def tri(self, a, b, c, n=None):
        # a, b, c counter-clockwise seen from outside (glTF is right-handed)
        if n is None:
            u = [b[i] - a[i] for i in range(3)]
            v = [c[i] - a[i] for i in range(3)]
            n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
            l = math.sqrt(sum(x * x for x in n)) or 1.0
            n = [x / l for x in n]
        base = len(self.pos)
        self.pos += [a, b, c]
        self.nrm += [n, n, n]
        self.idx += [base, base + 1, base + 2]

    def quad(self, a, b, c, d):
        self.tri(a, b, c)
        self.tri(a, c, d)

    def box(self, centre, size):
        cx, cy, cz = centre
        hx, hy, hz = (s / 2 for s in size)
        p = lambda sx, sy, sz: [cx + sx * hx, cy + sy * hy, cz + sz * hz]
        self.quad(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1))      # +z
        self.quad(p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1))  # -z
        self.quad(p(1, -1, 1), p(1, -1, -1), p(1, 1, -1), p(1, 1, 1))      # +x
        self.quad(p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1))  # -x
        self.quad(p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), p(-1, 1, -1))      # +y
        self.quad(p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1))  # -y
        return self

    def lathe(self, profile, centre=(0, 0, 0), segments=24, axis="y"):
        """Turns a profile of (radius, height) points, bottom to top, about an axis through centre."""
        def at(r, h, a):
            x, z = r * math.cos(a), -r * math.sin(a)
            if axis == "y":
                q = [x, h, z]
            else:  # along x: height runs along x
                q = [h, x, z]
            return [centre[i] + q[i] for i in range(3)]
        for k in range(len(profile) - 1):
            (r0, h0), (r1, h1) = profile[k], profile[k + 1]
            for s in range(segments):
                a0 = 2 * math.pi * s / segments
                a1 = 2 * math.pi * (s + 1) / segments
                p00, p01 = at(r0, h0, a0), at(r0, h0, a1)
                p10, p11 = at(r1, h1, a0), at(r1, h1, a1)
                if axis == "x":
                    p00, p01, p10, p11 = p01, p00, p11, p10
                if r0 > 0:
                    self.tri(p00, p01, p11)
                if r1 > 0:
                    self.tri(p00, p11, p10)
        return self

    def ellipsoid(self, centre, radii, rings=14, segments=24):
        prof = []
        for k in range(rings + 1):
            t = math.pi * k / rings
            prof.append((math.sin(t), -math.cos(t)))
        scaled = Part().lathe(prof, (0, 0, 0), segments)
        for a, b, c in zip(*[iter(scaled.pos)] * 3):
            self.tri(*[[centre[i] + p[i] * radii[i] for i in range(3)] for p in (a, b, c)])
        return self


def cylinder(radius, height, centre=(0, 0, 0), axis="y", segments=24):
    h0 = -height / 2
    prof = [(0, h0), (radius, h0), (radius, -h0), (0, -h0)]
    return Part().lathe(prof, centre, segments, axis)


def write(path, parts):
    data = b""
    views, accessors, meshes, nodes = [], [], [], []
    for name, part in parts:
        pos = b"".join(struct.pack("<3f", *p) for p in part.pos)
        nrm = b"".join(struct.pack("<3f", *n) for n in part.nrm)
        idx = b"".join(struct.pack("<I", i) for i in part.idx)
        first = len(accessors)
        for blob, kind, ctype, count in ((pos, "VEC3", 5126, len(part.pos)), (nrm, "VEC3", 5126, len(part.nrm)),
                                         (idx, "SCALAR", 5125, len(part.idx))):
            views.append({"buffer": 0, "byteOffset": len(data), "byteLength": len(blob)})
            acc = {"bufferView": len(views) - 1, "componentType": ctype, "count": count, "type": kind}
            if blob is pos:
                acc["min"] = [min(p[i] for p in part.pos) for i in range(3)]
                acc["max"] = [max(p[i] for p in part.pos) for i in range(3)]
            accessors.append(acc)
            data += blob
        meshes.append({"name": name, "primitives": [
            {"attributes": {"POSITION": first, "NORMAL": first + 1}, "indices": first + 2}]})
        nodes.append({"name": name, "mesh": len(meshes) - 1})
    doc = {
        "asset": {"version": "2.0", "generator": "demo/content/make_models.py"},
        "scene": 0,
        "scenes": [{"nodes": list(range(len(nodes)))}],
        "nodes": nodes,
        "meshes": meshes,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
    }
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, separators=(",", ":"))
    print("wrote", os.path.relpath(path, HERE), sum(len(p.idx) // 3 for _, p in parts), "triangles")


def rocket():
    body = cylinder(0.022, 0.11, (0, 0.085, 0))
    nose = Part().lathe([(0.022, 0.14), (0.016, 0.16), (0.008, 0.172), (0, 0.18)], segments=24)
    fins = Part()
    for k in range(4):
        a = k * math.pi / 2
        c, s = math.cos(a), math.sin(a)
        # a thin triangular fin pointing out from the body
        r0, r1 = 0.02, 0.05
        pts = lambda r, h, off: [c * r - s * off, h, -s * r - c * off]
        for off in (0.002, -0.002):
            a0, a1, a2 = pts(r0, 0.03, off), pts(r1, 0.03, off), pts(r0, 0.08, off)
            if off > 0:
                fins.tri(a0, a1, a2)
            else:
                fins.tri(a0, a2, a1)
    window = Part().ellipsoid((0, 0.105, 0.02), (0.009, 0.009, 0.004))
    nozzle = Part().lathe([(0.012, 0.02), (0.018, 0.03), (0, 0.03)], segments=20)
    write(os.path.join(HERE, "rocket", "models", "rocket.gltf"),
          [("Body", body), ("Nose", nose), ("Fins", fins), ("Window", window), ("Nozzle", nozzle)])


def wagon():
    body = Part().box((0, 0.045, 0), (0.13, 0.045, 0.07))
    cabin = Part().box((0.02, 0.08, 0), (0.06, 0.03, 0.06))
    wheels = Part()
    for x in (-0.04, 0.04):
        for z in (-0.036, 0.036):
            w = cylinder(0.02, 0.012, (x, 0.02, z), axis="x")
            # wheels turn about the wagon's width: swap x and z
            for a, b, c in zip(*[iter(w.pos)] * 3):
                sw = lambda p: [x + (p[2] - z), p[1], z + (p[0] - x)]
                wheels.tri(sw(a), sw(c), sw(b))
    siren = Part().ellipsoid((0.02, 0.102, 0), (0.012, 0.012, 0.012))
    write(os.path.join(HERE, "siren_wagon_frenzy", "models", "wagon.gltf"),
          [("Body", body), ("Cabin", cabin), ("Wheels", wheels), ("Siren", siren)])


def eggling():
    egg = Part().lathe([(math.sin(math.pi * k / 16) * (0.04 if k > 8 else 0.045),
                         0.055 - math.cos(math.pi * k / 16) * (0.055 if k < 8 else 0.065) + 0.0)
                        for k in range(17)], segments=28)
    eyes = Part().ellipsoid((-0.015, 0.075, 0.036), (0.006, 0.008, 0.004)).ellipsoid(
        (0.015, 0.075, 0.036), (0.006, 0.008, 0.004))
    beak = Part().lathe([(0.008, 0), (0, 0.014)], (0, 0.062, 0.04), segments=12)
    # the beak points forward: turn the lathe's y onto z
    beak.pos = [[p[0], 0.062 + (p[2] - 0.0), 0.04 + (p[1] - 0.062)] for p in beak.pos]
    beak.nrm = [[n[0], n[2], n[1]] for n in beak.nrm]
    beak.idx = [beak.idx[i + j] for i in range(0, len(beak.idx), 3) for j in (0, 2, 1)]
    feet = Part().box((-0.018, 0.004, 0.012), (0.018, 0.008, 0.03)).box((0.018, 0.004, 0.012), (0.018, 0.008, 0.03))
    write(os.path.join(HERE, "the_merry_eggling", "models", "eggling.gltf"),
          [("Egg", egg), ("Eyes", eyes), ("Beak", beak), ("Feet", feet)])


def brick():
    # One brick of the wall, centred on its origin: 3 cm thick and high, 5 cm long along z.
    write(os.path.join(HERE, "..", "..", "app", "data", "scenes", "models", "brick.gltf"),
          [("Brick", Part().box((0, 0, 0), (0.03, 0.03, 0.05)))])


if __name__ == "__main__":
    rocket()
    wagon()
    eggling()
    brick()
