#!/usr/bin/env python3
"""Builds the demo's animated models from code, no modelling tool needed.

    demo/content/models/make_models.py [NAME ...]     (default: every model)
    demo/content/models/make_models.py --for BUNDLE   (names the models that bundle folder uses)

Each model is written as GLB into the bundle folder that uses it (small: they are committed, so
builds never need this script). Change a shape, a colour or a clip here and run the content's
make.sh for that bundle to rebuild and pack it.

Models are right-handed glTF, +y up, facing +z; one metre = one unit.
"""

import math
import os
import sys

from gltf_writer import Gltf, UNSIGNED_SHORT, UNSIGNED_INT

HERE = os.path.dirname(os.path.abspath(__file__))


class Part:
    """Triangles of one primitive with four joints and weights per vertex."""

    def __init__(self):
        self.pos, self.nor, self.uv, self.joints, self.weights, self.idx = [], [], [], [], [], []

    def ellipsoid(self, centre, radii, rings, segments, weigh, taper=0.0):
        """weigh(x, y, z) -> [(joint, weight), ...] for a point in model space."""
        base = len(self.pos) // 3
        for r in range(rings + 1):
            theta = math.pi * r / rings
            for s in range(segments + 1):
                phi = 2 * math.pi * s / segments
                nx, ny, nz = math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi)
                k = 1.0 + taper * ny
                x, y, z = centre[0] + radii[0] * nx * k, centre[1] + radii[1] * ny, centre[2] + radii[2] * nz * k
                self.pos += [x, y, z]
                n = (nx / radii[0], ny / radii[1], nz / radii[2])
                length = math.sqrt(sum(c * c for c in n)) or 1.0
                self.nor += [c / length for c in n]
                self.uv += [s / segments, r / rings]
                pairs = (weigh(x, y, z) + [(0, 0.0)] * 4)[:4]
                total = sum(w for _, w in pairs) or 1.0
                self.joints += [j for j, _ in pairs]
                self.weights += [w / total for _, w in pairs]
        row = segments + 1
        for r in range(rings):
            for s in range(segments):
                a = base + r * row + s
                c = a + row
                self.idx += [a, a + 1, c, a + 1, c + 1, c]  # counter-clockwise from outside

    def add_to(self, g, material):
        attributes = {"POSITION": g.accessor(self.pos, "VEC3", bounds=True), "NORMAL": g.accessor(self.nor, "VEC3"),
                      "TEXCOORD_0": g.accessor(self.uv, "VEC2"),
                      "JOINTS_0": g.accessor(self.joints, "VEC4", UNSIGNED_SHORT),
                      "WEIGHTS_0": g.accessor(self.weights, "VEC4")}
        return {"attributes": attributes, "indices": g.accessor(self.idx, "SCALAR", UNSIGNED_INT), "material": material}


def smoothstep(a, b, x):
    t = min(max((x - a) / (b - a), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def quat_z(degrees):
    h = math.radians(degrees) / 2
    return [0.0, 0.0, math.sin(h), math.cos(h)]


def clip(g, name, channels):
    """channels: (node, path, interpolation, times, values-per-key); CUBICSPLINE values carry tangents."""
    samplers, targets = [], []
    for node, path, interpolation, times, values in channels:
        kind = "VEC4" if path == "rotation" else "VEC3"
        flat = [c for v in values for c in v]
        samplers.append({"input": g.accessor(times, "SCALAR", bounds=True), "output": g.accessor(flat, kind),
                         "interpolation": interpolation})
        targets.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
    g.doc["animations"].append({"name": name, "samplers": samplers, "channels": targets})


def cubic(values):
    """Keys of a cubic spline with flat tangents: in-tangent, value, out-tangent per key."""
    flat = [0.0] * len(values[0])
    return [v for value in values for v in (flat, value, flat)]


def eggling():
    """The Merry Eggling: an egg with a beak, on two feet, with two waving arms; clips Idle, Wave, Hop."""
    g = Gltf("vestro demo/content/models/make_models.py")
    armature = g.node("Armature")
    bones = {}
    layout = [("Hips", None, (0, 0, 0)), ("Body", "Hips", (0, 0.6, 0)),
              ("Arm_L", "Body", (0.42, 0.05, 0)), ("Hand_L", "Arm_L", (0.22, -0.08, 0)),
              ("Arm_R", "Body", (-0.42, 0.05, 0)), ("Hand_R", "Arm_R", (-0.22, -0.08, 0)),
              ("Foot_L", "Hips", (0.2, 0.02, 0.05)), ("Foot_R", "Hips", (-0.2, 0.02, 0.05))]
    world = {}
    for name, parent, offset in layout:
        bones[name] = g.node(name, armature if parent is None else bones[parent], offset)
        p = world[parent] if parent else (0, 0, 0)
        world[name] = tuple(a + b for a, b in zip(p, offset))
    joints = [bones[name] for name, _, _ in layout]
    index = {name: i for i, (name, _, _) in enumerate(layout)}

    shell, dark, beak = Part(), Part(), Part()
    shell.ellipsoid((0, 0.62, 0), (0.42, 0.6, 0.42), 24, 32,
                    lambda x, y, z: [(index["Hips"], 1 - smoothstep(0.25, 0.85, y)),
                                     (index["Body"], smoothstep(0.25, 0.85, y))], taper=0.12)
    for side, sign in (("L", 1), ("R", -1)):
        arm, hand, foot = index["Arm_" + side], index["Hand_" + side], index["Foot_" + side]
        shell.ellipsoid((sign * 0.5, 0.64, 0), (0.12, 0.05, 0.05), 6, 10,
                        lambda x, y, z, a=arm, h=hand, s=sign: [(a, 1 - smoothstep(0.55, 0.66, s * x)),
                                                                 (h, smoothstep(0.55, 0.66, s * x))])
        shell.ellipsoid((sign * 0.66, 0.57, 0), (0.07, 0.07, 0.07), 6, 10, lambda x, y, z, h=hand: [(h, 1.0)])
        shell.ellipsoid((sign * 0.2, 0.04, 0.1), (0.12, 0.05, 0.17), 6, 10, lambda x, y, z, f=foot: [(f, 1.0)])
        dark.ellipsoid((sign * 0.14, 0.82, 0.36), (0.05, 0.07, 0.03), 6, 8, lambda x, y, z: [(index["Body"], 1.0)])
    beak.ellipsoid((0, 0.68, 0.42), (0.07, 0.05, 0.09), 6, 10, lambda x, y, z: [(index["Body"], 1.0)])

    # The shell: cream with an orange zigzag band and dots, spherical uvs.
    def pixel(x, y):
        u, v = x / 128.0, y / 64.0
        band = abs(v - 0.55 - 0.05 * math.sin(u * 2 * math.pi * 8)) < 0.05
        dot = ((x % 16) - 8) ** 2 + ((y % 16) - 8) ** 2 < 9 and v < 0.45
        return (240, 120, 40) if band else (90, 170, 220) if dot else (250, 240, 215)

    texture = g.png_image(128, 64, pixel)
    g.doc["materials"] = [{"name": "Shell", "pbrMetallicRoughness": {"baseColorTexture": {"index": texture}}},
                          {"name": "Eyes", "pbrMetallicRoughness": {"baseColorFactor": [0.05, 0.05, 0.08, 1]}},
                          {"name": "Beak", "pbrMetallicRoughness": {"baseColorFactor": [1, 0.6, 0.1, 1]}}]
    g.doc["meshes"].append({"name": "Eggling",
                            "primitives": [shell.add_to(g, 0), dark.add_to(g, 1), beak.add_to(g, 2)]})
    inverse_bind = []
    for name, _, _ in layout:
        x, y, z = world[name]
        inverse_bind += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1]
    g.doc["skins"].append({"name": "Eggling", "joints": joints,
                           "inverseBindMatrices": g.accessor(inverse_bind, "MAT4")})
    g.node("Eggling", mesh=0, skin=0)

    clip(g, "Idle", [
        (bones["Body"], "rotation", "LINEAR", [0, 1, 2], [quat_z(4), quat_z(-4), quat_z(4)]),
        (bones["Hips"], "scale", "LINEAR", [0, 0.5, 1, 1.5, 2], [[1, 1, 1], [1.02, 0.97, 1.02]] * 2 + [[1, 1, 1]]),
    ])
    clip(g, "Wave", [
        (bones["Arm_R"], "rotation", "CUBICSPLINE", [0, 0.3, 0.6, 0.9, 1.2],
         cubic([quat_z(0), quat_z(-65), quat_z(-40), quat_z(-65), quat_z(0)])),
        (bones["Hand_R"], "rotation", "LINEAR", [0, 0.3, 0.6, 0.9, 1.2],
         [quat_z(0), quat_z(-30), quat_z(20), quat_z(-30), quat_z(0)]),
    ])
    clip(g, "Hop", [
        (bones["Hips"], "translation", "LINEAR", [0, 0.4, 0.8], [[0, 0, 0], [0, 0.35, 0], [0, 0, 0]]),
        (bones["Hips"], "scale", "STEP", [0, 0.7, 0.8], [[1, 1, 1], [1.08, 0.9, 1.08], [1, 1, 1]]),
        (bones["Arm_L"], "rotation", "LINEAR", [0, 0.4, 0.8], [quat_z(0), quat_z(40), quat_z(0)]),
        (bones["Arm_R"], "rotation", "LINEAR", [0, 0.4, 0.8], [quat_z(0), quat_z(-40), quat_z(0)]),
    ])
    return g.glb()


MODELS = {"eggling": (eggling, "the_merry_eggling/models/eggling.glb")}


def main(names):
    import make_characters  # the characters' models, pictures and sounds (it uses the helpers above)
    MODELS.update(make_characters.MODELS)
    if names[:1] == ["--for"]:  # the models a bundle folder uses, for make.sh
        for name, (_, target) in sorted(MODELS.items()):
            if names[1:] and target.split("/")[0] == names[1]:
                print(name)
        return
    for name in names or sorted(MODELS):
        if name not in MODELS:
            sys.exit("make_models.py: no model named %s (models: %s)" % (name, ", ".join(sorted(MODELS))))
        build, target = MODELS[name]
        path = os.path.join(HERE, "..", target)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = build()
        with open(path, "wb") as f:
            f.write(data)
        print("%s: %d bytes" % (os.path.relpath(path, os.path.join(HERE, "..")), len(data)))


if __name__ == "__main__":
    main(sys.argv[1:])
