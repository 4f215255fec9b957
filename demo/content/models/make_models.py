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

from gltf_writer import Gltf, UNSIGNED_SHORT, UNSIGNED_INT, png_bytes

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


def static_primitive(g, part, material):
    """A part's triangles without joints, for a node that moves as a whole."""
    attributes = {"POSITION": g.accessor(part.pos, "VEC3", bounds=True), "NORMAL": g.accessor(part.nor, "VEC3")}
    return {"attributes": attributes, "indices": g.accessor(part.idx, "SCALAR", UNSIGNED_INT), "material": material}


def ellipsoid_mesh(g, name, pieces, rings, segments):
    """An unjointed mesh of ellipsoids. pieces: (material, [(centre, radii), ...]); returns the mesh index."""
    primitives = []
    for material, balls in pieces:
        part = Part()
        for centre, radii in balls:
            part.ellipsoid(centre, radii, rings, segments, lambda x, y, z: [(0, 1.0)])
        primitives.append(static_primitive(g, part, material))
    g.doc["meshes"].append({"name": name, "primitives": primitives})
    return len(g.doc["meshes"]) - 1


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


def quat_x(degrees):
    h = math.radians(degrees) / 2
    return [math.sin(h), 0.0, 0.0, math.cos(h)]


def snowman():
    """A snow figure of the snowman duel: two snowballs, a head with a carrot nose and coal eyes, stick
    arms and a hat, each part a node; clips Idle, Win (a jump with the arms up), Lose (it slumps and
    tips back), Draw (a shrug)."""
    g = Gltf("vestro demo/content/models/make_models.py")
    g.doc["materials"] = [{"name": "Snow", "pbrMetallicRoughness": {"baseColorFactor": [0.95, 0.97, 1, 1]}},
                          {"name": "Coal", "pbrMetallicRoughness": {"baseColorFactor": [0.08, 0.08, 0.1, 1]}},
                          {"name": "Carrot", "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.1, 1]}},
                          {"name": "Wood", "pbrMetallicRoughness": {"baseColorFactor": [0.45, 0.28, 0.12, 1]}},
                          {"name": "Hat", "pbrMetallicRoughness": {"baseColorFactor": [0.75, 0.12, 0.15, 1]}}]

    def mesh(name, pieces):
        return ellipsoid_mesh(g, name, pieces, 10, 16)

    root = g.node("Snowman")
    body = g.node("Body", root, (0, 0, 0), mesh=mesh("Body", [
        (0, [((0, 0.3, 0), (0.32, 0.3, 0.32)), ((0, 0.78, 0), (0.24, 0.22, 0.24))]),
        (1, [((0, 0.86, 0.22), (0.03, 0.03, 0.03)), ((0, 0.74, 0.235), (0.03, 0.03, 0.03))])]))
    head = g.node("Head", body, (0, 1.12, 0), mesh=mesh("Head", [
        (0, [((0, 0, 0), (0.17, 0.16, 0.17))]),
        (1, [((0.06, 0.04, 0.145), (0.025, 0.025, 0.02)), ((-0.06, 0.04, 0.145), (0.025, 0.025, 0.02))]),
        (2, [((0, -0.01, 0.2), (0.03, 0.03, 0.09))]),
        (4, [((0, 0.16, 0), (0.2, 0.03, 0.2)), ((0, 0.26, 0), (0.12, 0.1, 0.12))])]))
    arms = {}
    for side, sign in (("L", 1), ("R", -1)):
        arms[side] = g.node("Arm_" + side, body, (sign * 0.22, 0.82, 0), mesh=mesh("Arm_" + side, [
            (3, [((sign * 0.2, 0.08, 0), (0.2, 0.025, 0.025)), ((sign * 0.38, 0.16, 0), (0.06, 0.02, 0.02))])]))

    def arm_up(sign, degrees):
        return quat_z(sign * degrees)

    clip(g, "Idle", [
        (body, "rotation", "LINEAR", [0, 1, 2], [quat_z(3), quat_z(-3), quat_z(3)]),
        (head, "rotation", "LINEAR", [0, 1, 2], [quat_z(-4), quat_z(4), quat_z(-4)]),
    ])
    clip(g, "Win", [
        (body, "translation", "LINEAR", [0, 0.25, 0.5, 0.75, 1.0],
         [[0, 0, 0], [0, 0.35, 0], [0, 0, 0], [0, 0.35, 0], [0, 0, 0]]),
        (arms["L"], "rotation", "LINEAR", [0, 0.25, 1.0], [arm_up(1, 0), arm_up(1, 60), arm_up(1, 60)]),
        (arms["R"], "rotation", "LINEAR", [0, 0.25, 1.0], [arm_up(-1, 0), arm_up(-1, 60), arm_up(-1, 60)]),
    ])
    clip(g, "Lose", [
        (body, "rotation", "LINEAR", [0, 0.6], [quat_x(0), quat_x(-25)]),
        (body, "scale", "LINEAR", [0, 0.6], [[1, 1, 1], [1.1, 0.8, 1.1]]),
        (head, "rotation", "LINEAR", [0, 0.6], [quat_x(0), quat_x(30)]),
        (arms["L"], "rotation", "LINEAR", [0, 0.6], [arm_up(1, 0), arm_up(1, -50)]),
        (arms["R"], "rotation", "LINEAR", [0, 0.6], [arm_up(-1, 0), arm_up(-1, -50)]),
    ])
    clip(g, "Draw", [
        (arms["L"], "rotation", "LINEAR", [0, 0.3, 0.6, 0.9], [arm_up(1, 0), arm_up(1, 35), arm_up(1, 0),
                                                              arm_up(1, 35)]),
        (arms["R"], "rotation", "LINEAR", [0, 0.3, 0.6, 0.9], [arm_up(-1, 0), arm_up(-1, 35), arm_up(-1, 0),
                                                              arm_up(-1, 35)]),
        (head, "rotation", "LINEAR", [0, 0.45, 0.9], [quat_z(0), quat_z(12), quat_z(-12)]),
    ])
    return g.glb()


def runner(shirt):
    """A runner of the race: a body of parts that move as a whole (hips, torso, head, arms, legs), in
    a shirt of its own colour; clips Idle, Run (legs and arms swing, the body bobs), Hit (a stumble),
    Win (jumps with the arms up) and Lose (hangs its head)."""
    def make():
        g = Gltf("vestro demo/content/models/make_models.py")
        g.doc["materials"] = [{"name": "Shirt", "pbrMetallicRoughness": {"baseColorFactor": shirt}},
                              {"name": "Skin", "pbrMetallicRoughness": {"baseColorFactor": [0.96, 0.8, 0.65, 1]}},
                              {"name": "Trousers", "pbrMetallicRoughness": {"baseColorFactor": [0.15, 0.17, 0.25, 1]}},
                              {"name": "Eyes", "pbrMetallicRoughness": {"baseColorFactor": [0.05, 0.05, 0.08, 1]}}]

        def mesh(name, pieces):
            return ellipsoid_mesh(g, name, pieces, 8, 12)

        hips = g.node("Hips", None, (0, 0.85, 0), mesh=mesh("Hips", [(2, [((0, 0, 0), (0.2, 0.12, 0.13))])]))
        torso = g.node("Torso", hips, (0, 0.08, 0), mesh=mesh("Torso", [(0, [((0, 0.28, 0), (0.22, 0.3, 0.14))])]))
        head = g.node("Head", torso, (0, 0.62, 0), mesh=mesh("Head", [
            (1, [((0, 0.12, 0), (0.15, 0.16, 0.15))]),
            (3, [((0.05, 0.15, 0.13), (0.025, 0.03, 0.02)), ((-0.05, 0.15, 0.13), (0.025, 0.03, 0.02))])]))
        limbs = {}
        for side, sign in (("L", 1), ("R", -1)):
            limbs["Arm_" + side] = g.node("Arm_" + side, torso, (sign * 0.25, 0.5, 0), mesh=mesh("Arm_" + side, [
                (0, [((sign * 0.03, -0.12, 0), (0.07, 0.15, 0.07))]), (1, [((sign * 0.04, -0.36, 0), (0.06, 0.12, 0.06))])]))
            limbs["Leg_" + side] = g.node("Leg_" + side, hips, (sign * 0.1, -0.05, 0), mesh=mesh("Leg_" + side, [
                (2, [((0, -0.4, 0), (0.09, 0.4, 0.09))]), (1, [((0, -0.8, 0.06), (0.08, 0.05, 0.13))])]))

        def swing(node, degrees, phase):
            times = [0, 0.2, 0.4, 0.6]
            keys = [quat_x(degrees * phase), quat_x(0), quat_x(-degrees * phase), quat_x(0)]
            return (node, "rotation", "LINEAR", times + [0.8], keys + [keys[0]])

        clip(g, "Idle", [
            (torso, "rotation", "LINEAR", [0, 1, 2], [quat_z(2), quat_z(-2), quat_z(2)]),
            (head, "rotation", "LINEAR", [0, 1, 2], [quat_x(0), quat_x(5), quat_x(0)]),
        ])
        clip(g, "Run", [
            swing(limbs["Leg_L"], 35, 1), swing(limbs["Leg_R"], 35, -1),
            swing(limbs["Arm_L"], 40, -1), swing(limbs["Arm_R"], 40, 1),
            (hips, "translation", "LINEAR", [0, 0.2, 0.4, 0.6, 0.8],
             [[0, 0.85, 0], [0, 0.92, 0], [0, 0.85, 0], [0, 0.92, 0], [0, 0.85, 0]]),
            (torso, "rotation", "LINEAR", [0, 0.8], [quat_x(12), quat_x(12)]),
        ])
        clip(g, "Hit", [
            (torso, "rotation", "LINEAR", [0, 0.15, 0.5], [quat_x(0), quat_x(-30), quat_x(0)]),
            (head, "rotation", "LINEAR", [0, 0.15, 0.5], [quat_x(0), quat_x(-20), quat_x(0)]),
        ])
        clip(g, "Win", [
            (hips, "translation", "LINEAR", [0, 0.25, 0.5], [[0, 0.85, 0], [0, 1.15, 0], [0, 0.85, 0]]),
            (limbs["Arm_L"], "rotation", "LINEAR", [0, 0.25, 0.5], [quat_z(150), quat_z(170), quat_z(150)]),
            (limbs["Arm_R"], "rotation", "LINEAR", [0, 0.25, 0.5], [quat_z(-150), quat_z(-170), quat_z(-150)]),
        ])
        clip(g, "Lose", [
            (head, "rotation", "LINEAR", [0, 0.5], [quat_x(0), quat_x(35)]),
            (torso, "rotation", "LINEAR", [0, 0.5], [quat_x(0), quat_x(15)]),
            (limbs["Arm_L"], "rotation", "LINEAR", [0, 0.5], [quat_z(0), quat_z(-8)]),
            (limbs["Arm_R"], "rotation", "LINEAR", [0, 0.5], [quat_z(0), quat_z(8)]),
        ])
        return g.glb()
    return make


def jersey(colour, stripe):
    """A thrower's shirt for the ball-throwing game's character list: a colour with a chest band."""
    return lambda: png_bytes(32, 32, lambda x, y: stripe if 12 <= y < 18 else colour)


# The ball game's characters: the texture's file name is the name shown on the card.
CHARACTERS = {"Rex": ((40, 160, 70), (250, 250, 250)), "Mia": ((220, 60, 120), (255, 220, 60)),
              "Tom": ((40, 90, 200), (255, 255, 255)), "Ava": ((240, 140, 30), (40, 40, 40)),
              "Leo": ((150, 60, 200), (120, 230, 255)), "Zoe": ((30, 170, 180), (250, 90, 60))}

MODELS = {"eggling": (eggling, "the_merry_eggling/models/eggling.glb"),
          "snowman": (snowman, "snowman_duel/models/snowman.glb"),
          "runner_blue": (runner([0.2, 0.5, 1, 1]), "runner_race/models/runner_blue.glb"),
          "runner_green": (runner([0.3, 0.85, 0.3, 1]), "runner_race/models/runner_green.glb"),
          "runner_orange": (runner([1, 0.4, 0.2, 1]), "runner_race/models/runner_orange.glb")}
MODELS.update({"shirt_" + name.lower(): (jersey(*colours), "ball_throw/textures/%s.png" % name)
               for name, colours in CHARACTERS.items()})


def main(names):
    import make_characters  # the characters' models, pictures and sounds (it uses the helpers above)
    import make_vehicles  # the steerable vehicles and their tracks
    MODELS.update(make_characters.MODELS)
    import make_dino_family  # the dinosaur family's
    MODELS.update(make_dino_family.MODELS)
    MODELS.update(make_vehicles.MODELS)
    import make_party  # the spin kitty's birthday cake
    MODELS.update(make_party.MODELS)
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
