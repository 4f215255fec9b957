"""The dinosaurs of two demo prints. The family: a baby that hatches from its egg, its long-necked
father and its mother, the egg, a swirling pond and their button pictures. The park: three walkers
in their own colours, the pick and throw buttons and the ranger's sounds. make_models.py makes them
with the others (MODELS: name -> (maker of the file's bytes, path inside demo/content)).

The baby and the mother share the rex's bones (Hips, Chest, Head, Tail, legs) under rounder
bodies; the father is the brachiosaur's shape in his own colours. The clips the family's states
play beside them (hatching, sliding, cuddling) are written in the bundle's controllers.
"""

import math

from gltf_writer import Gltf
from make_characters import (GENERATOR, REX_BONES, Rig, brachio_model, colour, png, quat_x, quat_y,
                             round_icon, scaled, wav)
from make_models import Part, clip, smoothstep, static_primitive


def little_rex(skin_pixel, mesh_name, head, belly_rgb):
    """A round rex facing +z; head: the head's size against the body. Clips Idle, Walk, Roar, Hop."""
    g = Gltf(GENERATOR)
    rig = Rig(g, REX_BONES)
    ix = rig.index
    skin, dark, belly = Part(), Part(), Part()
    skin.ellipsoid((0, 0.6, 0.05), (0.26, 0.28, 0.32), 16, 24,
                   lambda x, y, z: [(ix["Hips"], 1 - smoothstep(0.0, 0.3, z)), (ix["Chest"], smoothstep(0.0, 0.3, z))])
    skin.ellipsoid((0, 0.55, -0.4), (0.11, 0.1, 0.32), 10, 16,
                   lambda x, y, z: [(ix["Hips"], smoothstep(-0.7, -0.3, z)), (ix["Tail"], 1 - smoothstep(-0.7, -0.3, z))])
    hy, hz = 0.95, 0.42
    skin.ellipsoid((0, hy, hz), (0.17 * head, 0.16 * head, 0.2 * head), 12, 16, rig.only("Head"))
    belly.ellipsoid((0, 0.55, 0.22), (0.18, 0.2, 0.14), 10, 14, rig.only("Chest"))
    for side, sign in (("L", 1), ("R", -1)):
        leg = "Leg_" + side
        skin.ellipsoid((sign * 0.15, 0.28, 0), (0.1, 0.22, 0.11), 8, 12, rig.only(leg))
        skin.ellipsoid((sign * 0.15, 0.04, 0.07), (0.09, 0.04, 0.14), 6, 10, rig.only(leg))
        skin.ellipsoid((sign * 0.17, 0.62, 0.3), (0.04, 0.03, 0.09), 4, 8, rig.only("Chest"))  # arms
        dark.ellipsoid((sign * 0.09 * head, hy + 0.06 * head, hz + 0.15 * head), (0.035, 0.045, 0.03), 6, 8,
                       rig.only("Head"))
    dark.ellipsoid((0, hy - 0.06 * head, hz + 0.17 * head), (0.1 * head, 0.015, 0.05), 4, 10, rig.only("Head"))
    texture = g.png_image(64, 64, skin_pixel)
    rig.finish(mesh_name, [(skin, 0), (dark, 1), (belly, 2)],
               [{"name": "Skin", "pbrMetallicRoughness": {"baseColorTexture": {"index": texture}}},
                dict(colour((20, 20, 20)), name="Eyes"), dict(colour(belly_rgb), name="Belly")])
    b = rig.bones
    clip(g, "Idle", [
        (b["Head"], "rotation", "LINEAR", [0, 1, 2], [quat_y(-10), quat_y(10), quat_y(-10)]),
        (b["Tail"], "rotation", "LINEAR", [0, 1, 2], [quat_y(-10), quat_y(10), quat_y(-10)]),
    ])
    clip(g, "Walk", [
        (b["Leg_L"], "rotation", "LINEAR", [0, 0.25, 0.5], [quat_x(-30), quat_x(30), quat_x(-30)]),
        (b["Leg_R"], "rotation", "LINEAR", [0, 0.25, 0.5], [quat_x(30), quat_x(-30), quat_x(30)]),
        (b["Hips"], "translation", "LINEAR", [0, 0.125, 0.25, 0.375, 0.5],
         [[0, 0.45, 0], [0, 0.5, 0], [0, 0.45, 0], [0, 0.5, 0], [0, 0.45, 0]]),
        (b["Tail"], "rotation", "LINEAR", [0, 0.25, 0.5], [quat_y(-15), quat_y(15), quat_y(-15)]),
    ])
    clip(g, "Roar", [
        (b["Head"], "rotation", "LINEAR", [0, 0.3, 0.9, 1.2], [quat_x(0), quat_x(-30), quat_x(-30), quat_x(0)]),
        (b["Chest"], "rotation", "LINEAR", [0, 0.3, 0.9, 1.2], [quat_x(0), quat_x(-10), quat_x(-10), quat_x(0)]),
    ])
    clip(g, "Hop", [
        (b["Hips"], "translation", "LINEAR", [0, 0.2, 0.4], [[0, 0.45, 0], [0, 1.0, 0], [0, 0.45, 0]]),
        (b["Leg_L"], "rotation", "LINEAR", [0, 0.2, 0.4], [quat_x(0), quat_x(-40), quat_x(0)]),
        (b["Leg_R"], "rotation", "LINEAR", [0, 0.2, 0.4], [quat_x(0), quat_x(-40), quat_x(0)]),
    ])
    return g.glb()


def baby_dino():
    return little_rex(scaled((120, 200, 110), (80, 160, 80)), "Baby", 1.5, (250, 240, 170))


def mother_dino():
    return little_rex(scaled((230, 130, 150), (190, 90, 120)), "Mother", 1.0, (255, 225, 200))


def father_dino():
    return brachio_model(scaled((90, 150, 210), (60, 110, 170)), "Father")


def speckled(x, y):
    return (200, 170, 120) if (x * 5 + y * 11) % 37 < 5 else (250, 246, 232)


def half_shell(part, centre, radii, upper, inside=False, rings=8, segments=18):
    """Half an egg shell (upper or lower) with a zigzag rim where it cracked. Its inside is a second,
    slightly smaller surface whose normals point inwards, so light falls into an open shell as it
    does on a real one (one surface drawn from both sides is lit on its outside only)."""
    base = len(part.pos) // 3
    scale, facing = (0.94, -1) if inside else (1, 1)
    for r in range(rings + 1):
        for s in range(segments + 1):
            phi = 2 * math.pi * s / segments
            tooth = 0.12 if (s % 2 == 0) == upper else -0.12  # the two halves' teeth fit into each other
            edge = math.pi * (0.5 + tooth * (r == rings)) * r / rings
            theta = edge if upper else math.pi - edge
            nx, ny, nz = math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi)
            part.pos += [centre[0] + scale * radii[0] * nx, centre[1] + scale * radii[1] * ny,
                         centre[2] + scale * radii[2] * nz]
            part.nor += [facing * nx, facing * ny, facing * nz]
            part.uv += [s / segments, r / rings]
    row = segments + 1
    for r in range(rings):
        for s in range(segments):
            a = base + r * row + s
            c = a + row
            outward = [a, a + 1, c, a + 1, c + 1, c] if upper else [a, c, a + 1, a + 1, c, c + 1]
            part.idx += outward if not inside else [outward[i] for i in (0, 2, 1, 3, 5, 4)]


def egg():
    """The egg the baby hatches from: the bottom shell it sits in and the top (node Top) that flies off."""
    g = Gltf(GENERATOR)
    texture = g.png_image(32, 32, speckled)
    g.doc["materials"].append({"name": "Shell", "pbrMetallicRoughness": {"baseColorTexture": {"index": texture}}})
    for name, upper in (("Bottom", False), ("Top", True)):
        part = Part()
        for inside in (False, True):
            half_shell(part, (0, 0.55, 0), (0.5, 0.6 if upper else 0.55, 0.5), upper, inside)
        primitive = static_primitive(g, part, 0)
        primitive["attributes"]["TEXCOORD_0"] = g.accessor(part.uv, "VEC2")
        g.doc["meshes"].append({"name": name, "primitives": [primitive]})
        g.node(name, mesh=len(g.doc["meshes"]) - 1)
    return g.glb()


def pond():
    """A flat round pond; its water picture runs around it, so scrolling the picture makes it swirl."""
    g = Gltf(GENERATOR)
    part = Part()
    part.ellipsoid((0, 0, 0), (1, 0.02, 0.7), 4, 40, lambda x, y, z: [(0, 1.0)])
    primitive = static_primitive(g, part, 0)
    primitive["attributes"]["TEXCOORD_0"] = g.accessor(part.uv, "VEC2")
    g.doc["materials"].append(dict(colour((255, 255, 255)), name="Water"))
    g.doc["meshes"].append({"name": "Pond", "primitives": [primitive]})
    g.node("Pond", mesh=0)
    return g.glb()


def water():
    """Blue with lighter diagonal streaks; it repeats both ways, so it can scroll for ever."""
    def pixel(x, y):
        wave = math.sin(2 * math.pi * (x / 64.0 * 3 + y / 64.0))
        light = 0.5 + 0.5 * wave
        return (int(60 + 90 * light ** 4), int(140 + 80 * light ** 4), int(220 + 35 * light ** 4), 255)
    return png(64, 64, pixel)


def swap_mark(u, v):  # two arrows: one parent for the other
    upper = -0.42 < v < -0.18 and abs(u) < 0.5 - max(0.0, u - 0.2) * 1.6
    lower = 0.18 < v < 0.42 and abs(u) < 0.5 - max(0.0, -u - 0.2) * 1.6
    return upper or lower


def heart_mark(u, v):  # a heart: the family's waves
    x, y = u * 1.4, -v * 1.4 + 0.2
    return (x * x + y * y - 0.5) ** 3 - x * x * y ** 3 < 0


def neck_mark(u, v):  # a long neck: the father
    return (0.1 < u < 0.3 and -0.55 < v < 0.25) or math.hypot((u + 0.05) / 1.6, v - 0.35) < 0.22


def snout_mark(u, v):  # a round head with a snout: the mother
    return math.hypot(u + 0.1, v) < 0.3 or (abs(v + 0.05) < 0.14 and -0.1 < u < 0.5)


def pick_mark(u, v):  # three dinos' heads in a row: pick the next one
    return any(math.hypot(u - cx, v) < 0.17 for cx in (-0.5, 0, 0.5)) or (abs(v - 0.35) < 0.06 and abs(u) < 0.55)


def throw_mark(u, v):  # a star: the ranger throws
    a, r = math.atan2(v, u), math.hypot(u, v)
    return r < 0.25 + 0.3 * abs(math.cos(2.5 * a))


def whoosh(t):  # noise-free: a falling sweep
    f = 900 * math.exp(-5 * t) + 200
    return math.sin(2 * math.pi * f * t) * math.sin(math.pi * min(t / 0.35, 1.0)) * 0.6


def hop_sound(t):
    return math.exp(-9 * t) * math.sin(2 * math.pi * (300 + 500 * t) * t)


def hum(t):
    return math.sin(math.pi * min(t / 0.6, 1.0)) * 0.4 * (math.sin(2 * math.pi * 220 * t) + 0.5 * math.sin(2 * math.pi * 330 * t))


def stick_picture(size, cover):
    """A round stick picture, white on clear for the content to tint: cover(r) -> 0 … 1 at r (0 at the
    middle, 1 at the edge), smoothed over a pixel at the rim."""
    def pixel(x, y):
        r = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        edge = max(0.0, min(1.0, (1 - r) * size / 2))
        return (255, 255, 255, round(255 * cover(r) * edge))
    return png(size, size, pixel)


def stick_base(r):  # a see-through disc inside a solid ring
    return 1.0 if r > 0.9 else 0.45


def stick_knob(r):  # a solid disc with a lighter rim
    return 1.0 if r <= 0.8 else 0.7


MODELS = {
    "raptor_dino": (lambda: little_rex(scaled((240, 150, 60), (200, 100, 30)), "Raptor", 1.1, (255, 230, 180)),
                    "dino_park/models/raptor.glb"),
    "trike_dino": (lambda: little_rex(scaled((160, 110, 220), (120, 70, 180)), "Trike", 1.3, (230, 210, 255)),
                   "dino_park/models/trike.glb"),
    "ranger_dino": (lambda: little_rex(scaled((110, 130, 150), (70, 90, 110)), "Ranger", 1.0, (240, 200, 60)),
                    "dino_park/models/ranger.glb"),
    "pick_button": (lambda: round_icon((60, 170, 120), pick_mark), "dino_park/pictures/pick_button.png"),
    "throw_button": (lambda: round_icon((240, 170, 40), throw_mark), "dino_park/pictures/throw_button.png"),
    "stick_base": (lambda: stick_picture(256, stick_base), "dino_park/pictures/stick_base.png"),
    "stick_knob": (lambda: stick_picture(128, stick_knob), "dino_park/pictures/stick_knob.png"),
    "ranger_hop": (lambda: wav(0.4, hop_sound), "dino_park/sounds/hop.wav"),
    "ranger_hum": (lambda: wav(0.6, hum), "dino_park/sounds/hum.wav"),
    "ranger_whoosh": (lambda: wav(0.4, whoosh), "dino_park/sounds/whoosh.wav"),
    "baby_dino": (baby_dino, "dino_family/models/baby.glb"),
    "mother_dino": (mother_dino, "dino_family/models/mother.glb"),
    "father_dino": (father_dino, "dino_family/models/father.glb"),
    "dino_egg": (egg, "dino_family/models/egg.glb"),
    "dino_pond": (pond, "dino_family/models/pond.glb"),
    "dino_water": (water, "dino_family/pictures/water.png"),
    "swap_button": (lambda: round_icon((150, 110, 200), swap_mark), "dino_family/pictures/swap_button.png"),
    "family_button": (lambda: round_icon((230, 90, 110), heart_mark), "dino_family/pictures/family_button.png"),
    "father_button": (lambda: round_icon((90, 150, 210), neck_mark), "dino_family/pictures/father_button.png"),
    "mother_button": (lambda: round_icon((230, 130, 150), snout_mark), "dino_family/pictures/mother_button.png"),
}
