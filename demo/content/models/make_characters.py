"""The characters of the demo prints: small rigged critters and two dinosaurs, their skins, button
pictures and sounds. make_models.py makes them with its own models (MODELS: name -> (maker of the
file's bytes, path inside demo/content)).

A critter is the eggling's rig (Hips, Body, arms, hands, feet) under another body: clips Idle,
Hop, Cheer and Spin. The dinosaurs have rigs of their own: the rex walks (Idle, Walk, Roar), the
brachiosaur sways its neck (Idle, Nod); its skeleton is the same shape in bone colours.

The ball game's thrower is rigged too (Hips, Chest, Head, arms, legs), so the shirt picked on the
game's character list shows on its body: its shirt material comes first, the one skins replace.
"""

import io
import math
import struct
import wave
import zlib

from gltf_writer import Gltf
from make_models import Part, clip, cubic, quat_z, smoothstep, static_primitive

GENERATOR = "vestro demo/content/models/make_characters.py"


def quat_x(degrees):
    h = math.radians(degrees) / 2
    return [math.sin(h), 0.0, 0.0, math.cos(h)]


def quat_y(degrees):
    h = math.radians(degrees) / 2
    return [0.0, math.sin(h), 0.0, math.cos(h)]


def png(width, height, pixel):
    """An RGBA PNG file drawn by pixel(x, y) -> (r, g, b, a), y from the top."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def wav(seconds, sample):
    """A mono 16-bit 22050 Hz WAV file; sample(t) -> -1 … 1."""
    rate = 22050
    frames = b"".join(struct.pack("<h", int(32000 * max(-1.0, min(1.0, sample(i / rate)))))
                      for i in range(int(seconds * rate)))
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)
    return out.getvalue()


class Rig:
    """Bones laid out as (name, parent, offset from the parent) and the skin that binds them."""

    def __init__(self, g, layout):
        self.g, self.layout = g, layout
        armature = g.node("Armature")
        self.bones, self.world = {}, {}
        for name, parent, offset in layout:
            self.bones[name] = g.node(name, armature if parent is None else self.bones[parent], offset)
            p = self.world[parent] if parent else (0, 0, 0)
            self.world[name] = tuple(a + b for a, b in zip(p, offset))
        self.index = {name: i for i, (name, _, _) in enumerate(layout)}

    def only(self, bone):
        return lambda x, y, z, j=self.index[bone]: [(j, 1.0)]

    def finish(self, mesh_name, parts, materials):
        """parts: [(Part, material index)]; the first part's material is the one skins replace."""
        g = self.g
        g.doc["materials"] = materials
        g.doc["meshes"].append({"name": mesh_name, "primitives": [p.add_to(g, m) for p, m in parts]})
        inverse_bind = []
        for name, _, _ in self.layout:
            x, y, z = self.world[name]
            inverse_bind += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1]
        g.doc["skins"].append({"name": mesh_name, "joints": [self.bones[n] for n, _, _ in self.layout],
                               "inverseBindMatrices": g.accessor(inverse_bind, "MAT4")})
        g.node(mesh_name, mesh=0, skin=0)


def colour(rgb):
    return {"pbrMetallicRoughness": {"baseColorFactor": [c / 255.0 for c in rgb] + [1]}}


# --- critters ---

CRITTER_BONES = [("Hips", None, (0, 0, 0)), ("Body", "Hips", (0, 0.6, 0)),
                 ("Arm_L", "Body", (0.42, 0.05, 0)), ("Hand_L", "Arm_L", (0.22, -0.08, 0)),
                 ("Arm_R", "Body", (-0.42, 0.05, 0)), ("Hand_R", "Arm_R", (-0.22, -0.08, 0)),
                 ("Foot_L", "Hips", (0.2, 0.02, 0.05)), ("Foot_R", "Hips", (-0.2, 0.02, 0.05))]


def dotted(base, spots, band=None):
    """A body texture: the base colour with round spots, and an optional wavy band."""
    def pixel(x, y):
        u, v = x / 128.0, y / 64.0
        if band and abs(v - 0.55 - 0.05 * math.sin(u * 2 * math.pi * 8)) < 0.05:
            return band
        if ((x % 16) - 8) ** 2 + ((y % 16) - 8) ** 2 < 9 and v < 0.45:
            return spots
        return base
    return pixel


def critter(skin, feature, feature_rgb):
    """An egg-shaped critter. skin(x, y) paints the body; feature: "beak", "frog", "snout" or "ears"."""
    g = Gltf(GENERATOR)
    rig = Rig(g, CRITTER_BONES)
    ix = rig.index
    body, dark, extra = Part(), Part(), Part()
    flat = 0.78 if feature == "frog" else 1.0
    body.ellipsoid((0, 0.62 * flat, 0), (0.44, 0.6 * flat, 0.42), 18, 24,
                   lambda x, y, z: [(ix["Hips"], 1 - smoothstep(0.25, 0.85, y)),
                                    (ix["Body"], smoothstep(0.25, 0.85, y))], taper=0.12)
    for side, sign in (("L", 1), ("R", -1)):
        arm, hand, foot = ix["Arm_" + side], ix["Hand_" + side], ix["Foot_" + side]
        body.ellipsoid((sign * 0.5, 0.64, 0), (0.12, 0.05, 0.05), 6, 10,
                       lambda x, y, z, a=arm, h=hand, s=sign: [(a, 1 - smoothstep(0.55, 0.66, s * x)),
                                                                (h, smoothstep(0.55, 0.66, s * x))])
        body.ellipsoid((sign * 0.66, 0.57, 0), (0.07, 0.07, 0.07), 6, 10, rig.only("Hand_" + side))
        extra.ellipsoid((sign * 0.2, 0.04, 0.1), (0.12, 0.05, 0.17), 6, 10, lambda x, y, z, f=foot: [(f, 1.0)])
        eye_y, eye_z = (0.98, 0.22) if feature == "frog" else (0.82, 0.36)
        if feature == "frog":  # big eyes on top, white with a dark pupil
            extra.ellipsoid((sign * 0.17, eye_y, eye_z - 0.04), (0.12, 0.12, 0.1), 8, 10, rig.only("Body"))
            dark.ellipsoid((sign * 0.17, eye_y + 0.01, eye_z + 0.05), (0.05, 0.06, 0.03), 6, 8, rig.only("Body"))
        else:
            dark.ellipsoid((sign * 0.14, eye_y, eye_z), (0.05, 0.07, 0.03), 6, 8, rig.only("Body"))
        if feature == "snout":  # ears on the sides of the head
            extra.ellipsoid((sign * 0.26, 1.08, 0.05), (0.1, 0.12, 0.04), 6, 8, rig.only("Body"))
        if feature == "ears":  # long upright ears
            extra.ellipsoid((sign * 0.14, 1.32, 0), (0.07, 0.28, 0.05), 8, 10, rig.only("Body"))
    if feature == "beak":
        extra.ellipsoid((0, 0.68, 0.42), (0.07, 0.05, 0.09), 6, 10, rig.only("Body"))
        extra.ellipsoid((0, 1.24, -0.02), (0.04, 0.1, 0.08), 6, 8, rig.only("Body"))  # a tuft
    elif feature == "snout":
        extra.ellipsoid((0, 0.66, 0.42), (0.13, 0.09, 0.06), 8, 10, rig.only("Body"))
        dark.ellipsoid((0.045, 0.66, 0.475), (0.02, 0.03, 0.01), 4, 6, rig.only("Body"))
        dark.ellipsoid((-0.045, 0.66, 0.475), (0.02, 0.03, 0.01), 4, 6, rig.only("Body"))
    elif feature == "frog":
        dark.ellipsoid((0, 0.6, 0.4), (0.22, 0.02, 0.03), 4, 10, rig.only("Body"))  # the wide mouth
    elif feature == "ears":
        extra.ellipsoid((0, 0.7, 0.42), (0.05, 0.04, 0.03), 6, 8, rig.only("Body"))  # the nose
    elif feature == "cat":  # pointed ears, a pink nose and whiskers
        extra.ellipsoid((0, 0.7, 0.43), (0.045, 0.035, 0.03), 6, 8, rig.only("Body"))
        for sign in (1, -1):
            body.ellipsoid((sign * 0.24, 1.14, 0), (0.11, 0.17, 0.06), 8, 8, rig.only("Body"), taper=-0.9)
            for dy in (0.0, 0.05):
                dark.ellipsoid((sign * 0.24, 0.66 + dy, 0.37), (0.14, 0.008, 0.008), 3, 6, rig.only("Body"))
    elif feature == "wings":  # a fairy: a small nose and two thin wings on the back
        extra.ellipsoid((0, 0.7, 0.42), (0.05, 0.04, 0.03), 6, 8, rig.only("Body"))
        for sign in (1, -1):
            extra.ellipsoid((sign * 0.38, 0.95, -0.38), (0.34, 0.24, 0.03), 8, 12, rig.only("Body"))

    texture = g.png_image(128, 64, skin)
    rig.finish("Critter", [(body, 0), (dark, 1), (extra, 2)],
               [{"name": "Skin", "pbrMetallicRoughness": {"baseColorTexture": {"index": texture}}},
                dict(colour((15, 15, 22)), name="Eyes"), dict(colour(feature_rgb), name="Features")])
    b = rig.bones
    clip(g, "Idle", [
        (b["Body"], "rotation", "LINEAR", [0, 1, 2], [quat_z(4), quat_z(-4), quat_z(4)]),
        (b["Hips"], "scale", "LINEAR", [0, 0.5, 1, 1.5, 2], [[1, 1, 1], [1.02, 0.97, 1.02]] * 2 + [[1, 1, 1]]),
    ])
    clip(g, "Hop", [
        (b["Hips"], "translation", "LINEAR", [0, 0.4, 0.8], [[0, 0, 0], [0, 0.45, 0], [0, 0, 0]]),
        (b["Hips"], "scale", "STEP", [0, 0.7, 0.8], [[1, 1, 1], [1.08, 0.9, 1.08], [1, 1, 1]]),
        (b["Arm_L"], "rotation", "LINEAR", [0, 0.4, 0.8], [quat_z(0), quat_z(60), quat_z(0)]),
        (b["Arm_R"], "rotation", "LINEAR", [0, 0.4, 0.8], [quat_z(0), quat_z(-60), quat_z(0)]),
    ])
    clip(g, "Cheer", [  # both arms up, waving, with a little bounce
        (b["Arm_L"], "rotation", "CUBICSPLINE", [0, 0.3, 0.6],
         cubic([quat_z(70), quat_z(45), quat_z(70)])),
        (b["Arm_R"], "rotation", "CUBICSPLINE", [0, 0.3, 0.6],
         cubic([quat_z(-70), quat_z(-45), quat_z(-70)])),
        (b["Hips"], "translation", "LINEAR", [0, 0.15, 0.3, 0.45, 0.6],
         [[0, 0, 0], [0, 0.08, 0], [0, 0, 0], [0, 0.08, 0], [0, 0, 0]]),
    ])
    clip(g, "Spin", [
        (b["Hips"], "rotation", "LINEAR", [0, 0.25, 0.5, 0.75, 1.0],
         [quat_y(0), quat_y(90), quat_y(180), quat_y(270), quat_y(360)]),
        (b["Hips"], "translation", "LINEAR", [0, 0.5, 1.0], [[0, 0, 0], [0, 0.25, 0], [0, 0, 0]]),
    ])
    return g.glb()


CHICK = dotted((255, 214, 60), (255, 160, 40))
CHICK_SKINS = {"chick_sunny": dotted((255, 214, 60), (255, 160, 40)),
               "chick_mint": dotted((140, 230, 190), (40, 150, 120), band=(255, 255, 255)),
               "chick_berry": dotted((235, 90, 150), (120, 30, 90), band=(255, 220, 90))}


def chick():
    return critter(CHICK, "beak", (255, 140, 20))


def frog():
    return critter(dotted((90, 190, 70), (40, 120, 40)), "frog", (250, 250, 245))


def piglet():
    return critter(dotted((250, 170, 180), (250, 170, 180)), "snout", (240, 120, 140))


def bunny():
    return critter(dotted((235, 228, 245), (200, 180, 235), band=(170, 140, 230)), "ears", (250, 160, 190))


BIRD_SKINS = {"bird_blue": dotted((90, 170, 240), (40, 100, 200)),
              "bird_pink": dotted((245, 150, 190), (200, 80, 140)),
              "bird_blue_gold": dotted((90, 170, 240), (255, 210, 40), band=(255, 200, 30)),
              "bird_pink_gold": dotted((245, 150, 190), (255, 210, 40), band=(255, 200, 30))}


def bird():
    return critter(BIRD_SKINS["bird_blue"], "beak", (255, 170, 40))


def fairy():
    return critter(dotted((250, 235, 250), (190, 150, 240)), "wings", (200, 240, 255))


def giant():
    return critter(dotted((120, 170, 90), (80, 120, 60), band=(90, 60, 40)), "snout", (150, 190, 120))


def kitty():
    return critter(dotted((252, 250, 250), (250, 215, 225)), "cat", (250, 150, 170))


def static_shapes(shapes):
    """Unskinned meshes, one node each: shapes is [(node name, rgb, [(centre, radii, taper)])]."""
    g = Gltf(GENERATOR)
    for name, rgb, blobs in shapes:
        part = Part()
        for centre, radii, taper in blobs:
            part.ellipsoid(centre, radii, 12, 16, lambda x, y, z: [(0, 1.0)], taper=taper)
        g.doc["materials"].append(dict(colour(rgb), name=name))
        g.doc["meshes"].append({"name": name, "primitives": [static_primitive(g, part, len(g.doc["materials"]) - 1)]})
        g.node(name, mesh=len(g.doc["meshes"]) - 1)
    return g.glb()


def kitty_outfits():
    """The kitty's three outfits (in the kitty's model units, on its Body bone) and the rug under it."""
    return static_shapes([
        ("Bow", (230, 40, 70), [((0.14, 0.55, 0.05), (0.12, 0.08, 0.04), 0), ((-0.14, 0.55, 0.05), (0.12, 0.08, 0.04), 0),
                               ((0, 0.55, 0.07), (0.05, 0.05, 0.05), 0)]),
        ("Scarf", (60, 120, 230), [((0, -0.02, 0), (0.47, 0.06, 0.45), 0), ((0.15, -0.2, 0.38), (0.06, 0.16, 0.03), 0)]),
        ("Crown", (250, 200, 40), [((0, 0.62, -0.02), (0.2, 0.1, 0.2), -0.4)]),
        ("Rug", (255, 255, 255), [((0, 0, 0), (0.05, 0.002, 0.05), 0)]),
    ])


def meow(t):
    f = 700 + 500 * math.sin(math.pi * min(t / 0.45, 1.0))
    return math.sin(2 * math.pi * f * t) * math.sin(math.pi * min(t / 0.45, 1.0)) * 0.8


# --- dinosaurs ---

def scaled(base, spots):
    """Reptile skin: the base colour with scattered darker scales."""
    def p(x, y):
        return spots if (x * 7 + y * 13) % 23 < 4 else base
    return p


def ribs(x, y):
    """The skeleton: bone white with dark gaps between ribs and joints."""
    return (70, 60, 50) if (x % 12) < 3 else (238, 230, 210)


REX_BONES = [("Hips", None, (0, 0.45, 0)), ("Chest", "Hips", (0, 0.15, 0.2)), ("Head", "Chest", (0, 0.3, 0.2)),
             ("Tail", "Hips", (0, 0.05, -0.3)), ("Leg_L", "Hips", (0.16, -0.05, 0)),
             ("Leg_R", "Hips", (-0.16, -0.05, 0))]


def rex():
    """A standing rex facing +z: big head, small arms, a long tail; clips Idle, Walk, Roar."""
    g = Gltf(GENERATOR)
    rig = Rig(g, REX_BONES)
    ix = rig.index
    skin, dark, teeth = Part(), Part(), Part()
    skin.ellipsoid((0, 0.6, 0.05), (0.24, 0.26, 0.36), 16, 24,
                   lambda x, y, z: [(ix["Hips"], 1 - smoothstep(0.0, 0.3, z)), (ix["Chest"], smoothstep(0.0, 0.3, z))])
    skin.ellipsoid((0, 0.62, -0.45), (0.12, 0.12, 0.4), 10, 16,
                   lambda x, y, z: [(ix["Hips"], smoothstep(-0.85, -0.3, z)),
                                    (ix["Tail"], 1 - smoothstep(-0.85, -0.3, z))], taper=0.0)
    skin.ellipsoid((0, 0.84, 0.32), (0.13, 0.16, 0.13), 8, 12, rig.only("Chest"))  # neck
    skin.ellipsoid((0, 0.98, 0.48), (0.15, 0.14, 0.24), 12, 16, rig.only("Head"))
    for side, sign in (("L", 1), ("R", -1)):
        leg = "Leg_" + side
        skin.ellipsoid((sign * 0.16, 0.3, 0), (0.1, 0.25, 0.12), 8, 12, rig.only(leg))
        skin.ellipsoid((sign * 0.16, 0.04, 0.07), (0.09, 0.04, 0.15), 6, 10, rig.only(leg))
        skin.ellipsoid((sign * 0.16, 0.62, 0.36), (0.04, 0.03, 0.09), 4, 8, rig.only("Chest"))  # arms
        dark.ellipsoid((sign * 0.1, 1.05, 0.6), (0.03, 0.035, 0.03), 4, 8, rig.only("Head"))
    dark.ellipsoid((0, 0.92, 0.6), (0.13, 0.02, 0.12), 4, 10, rig.only("Head"))  # the mouth line
    teeth.ellipsoid((0, 0.93, 0.64), (0.1, 0.025, 0.07), 4, 10, rig.only("Head"))
    texture = g.png_image(64, 64, scaled((70, 160, 80), (40, 110, 60)))
    rig.finish("Rex", [(skin, 0), (dark, 1), (teeth, 2)],
               [{"name": "Skin", "pbrMetallicRoughness": {"baseColorTexture": {"index": texture}}},
                dict(colour((20, 20, 20)), name="Eyes"), dict(colour((250, 250, 240)), name="Teeth")])
    b = rig.bones
    clip(g, "Idle", [
        (b["Chest"], "rotation", "LINEAR", [0, 1, 2], [quat_x(0), quat_x(4), quat_x(0)]),
        (b["Tail"], "rotation", "LINEAR", [0, 1, 2], [quat_y(-8), quat_y(8), quat_y(-8)]),
    ])
    clip(g, "Walk", [
        (b["Leg_L"], "rotation", "LINEAR", [0, 0.3, 0.6], [quat_x(-25), quat_x(25), quat_x(-25)]),
        (b["Leg_R"], "rotation", "LINEAR", [0, 0.3, 0.6], [quat_x(25), quat_x(-25), quat_x(25)]),
        (b["Hips"], "translation", "LINEAR", [0, 0.15, 0.3, 0.45, 0.6],
         [[0, 0.45, 0], [0, 0.49, 0], [0, 0.45, 0], [0, 0.49, 0], [0, 0.45, 0]]),
        (b["Tail"], "rotation", "LINEAR", [0, 0.3, 0.6], [quat_y(-12), quat_y(12), quat_y(-12)]),
    ])
    clip(g, "Roar", [
        (b["Head"], "rotation", "LINEAR", [0, 0.3, 0.9, 1.2], [quat_x(0), quat_x(-30), quat_x(-30), quat_x(0)]),
        (b["Chest"], "rotation", "LINEAR", [0, 0.3, 0.9, 1.2], [quat_x(0), quat_x(-10), quat_x(-10), quat_x(0)]),
    ])
    return g.glb()


BRACHIO_BONES = [("Hips", None, (0, 0.55, 0)), ("Neck", "Hips", (0, 0.15, 0.3)), ("Head", "Neck", (0, 0.7, 0.12)),
                 ("Tail", "Hips", (0, 0, -0.35))]


def brachio_model(skin_pixel, mesh_name):
    """A long-necked dinosaur on four legs facing +z; clips Idle (the neck sways) and Nod."""
    g = Gltf(GENERATOR)
    rig = Rig(g, BRACHIO_BONES)
    ix = rig.index
    skin, dark = Part(), Part()
    skin.ellipsoid((0, 0.6, 0), (0.26, 0.24, 0.42), 16, 24, rig.only("Hips"))
    skin.ellipsoid((0, 1.05, 0.36), (0.08, 0.42, 0.08), 12, 12,
                   lambda x, y, z: [(ix["Neck"], 1 - smoothstep(1.0, 1.4, y)), (ix["Head"], smoothstep(1.0, 1.4, y))])
    skin.ellipsoid((0, 1.42, 0.46), (0.08, 0.07, 0.15), 8, 12, rig.only("Head"))
    skin.ellipsoid((0, 0.55, -0.6), (0.08, 0.08, 0.35), 8, 12, rig.only("Tail"))
    for x in (0.16, -0.16):
        for z in (0.24, -0.24):
            skin.ellipsoid((x, 0.25, z), (0.08, 0.26, 0.08), 8, 10, rig.only("Hips"))
    for sign in (1, -1):
        dark.ellipsoid((sign * 0.07, 1.46, 0.54), (0.02, 0.025, 0.02), 4, 6, rig.only("Head"))
    texture = g.png_image(64, 64, skin_pixel)
    rig.finish(mesh_name, [(skin, 0), (dark, 1)],
               [{"name": "Skin", "pbrMetallicRoughness": {"baseColorTexture": {"index": texture}}},
                dict(colour((20, 20, 20)), name="Eyes")])
    b = rig.bones
    clip(g, "Idle", [
        (b["Neck"], "rotation", "LINEAR", [0, 1.5, 3], [quat_z(-6), quat_z(6), quat_z(-6)]),
        (b["Tail"], "rotation", "LINEAR", [0, 1.5, 3], [quat_y(10), quat_y(-10), quat_y(10)]),
    ])
    clip(g, "Nod", [
        (b["Neck"], "rotation", "LINEAR", [0, 0.4, 0.8], [quat_x(0), quat_x(25), quat_x(0)]),
        (b["Head"], "rotation", "LINEAR", [0, 0.4, 0.8], [quat_x(0), quat_x(20), quat_x(0)]),
    ])
    return g.glb()


def brachio():
    return brachio_model(scaled((120, 150, 200), (80, 100, 160)), "Brachio")


def brachio_skeleton():
    return brachio_model(ribs, "Bones")


# --- pictures and sounds the components use ---

def round_icon(fill, mark):
    """A 96-pixel round button: a filled disc with a white rim; mark(x, y) in -1 … 1 draws the symbol."""
    def pixel(x, y):
        u, v = (x - 47.5) / 47.5, (y - 47.5) / 47.5
        r = math.hypot(u, v)
        if r > 1:
            return (0, 0, 0, 0)
        if r > 0.88:
            return (255, 255, 255, 255)
        return (255, 255, 255, 255) if mark(u, v) else fill + (235,)
    return png(96, 96, pixel)


def palette_mark(u, v):  # three dots: a skin palette
    return any(math.hypot(u - cx, v - cy) < 0.17 for cx, cy in ((-0.35, 0.2), (0.35, 0.2), (0, -0.35)))


def bone_mark(u, v):  # a bone across the button
    t = (u - v) / 2 ** 0.5
    s = (u + v) / 2 ** 0.5
    ends = any(math.hypot(t - a, s - b) < 0.16 for a in (-0.45, 0.45) for b in (-0.12, 0.12))
    return ends or (abs(t) < 0.45 and abs(s) < 0.09)


def nod_mark(u, v):  # a down arrow: "nod"
    return (abs(u) < 0.12 and -0.5 < v < 0.15) or (0.05 < v < 0.5 and abs(u) < 0.5 - v)


def red_flash():
    """The flash over the screen at a tap: red, half see-through, stronger at the edges."""
    def pixel(x, y):
        edge = max(abs(x - 31.5), abs(y - 31.5)) / 31.5
        return (230, 30, 30, int(60 + 120 * edge ** 2))
    return png(64, 64, pixel)


def grunt(t):
    f = 110 + 60 * math.exp(-6 * t)
    return math.exp(-4 * t) * (math.sin(2 * math.pi * f * t) + 0.4 * math.sin(2 * math.pi * 2.7 * f * t)) / 1.4


def spin_mark(u, v):  # a round arrow
    r, a = math.hypot(u, v), math.atan2(v, u)
    ring = 0.36 < r < 0.56 and not (-0.5 < a < 0.3)
    head = abs(u - 0.46) < 0.2 - (v - 0.05) * 0.0 and -0.05 < v < 0.05 + (0.2 - abs(u - 0.46))
    return ring or head


def skin_png(pixel):
    return png(128, 64, lambda x, y: pixel(x, y) + (255,))


def chime(t):
    return math.exp(-5 * t) * (math.sin(2 * math.pi * 880 * t) + 0.5 * math.sin(2 * math.pi * 1320 * t)) / 1.5



# --- the ball game's thrower ---

THROWER_BONES = [("Hips", None, (0, 0.9, 0)), ("Chest", "Hips", (0, 0.2, 0)), ("Head", "Chest", (0, 0.5, 0)),
                 ("Arm_L", "Chest", (0.26, 0.42, 0)), ("Arm_R", "Chest", (-0.26, 0.42, 0)),
                 ("Leg_L", "Hips", (0.11, -0.05, 0)), ("Leg_R", "Hips", (-0.11, -0.05, 0))]


def jersey_pixel(colour, stripe):
    """The shirt a thrower wears until one is picked: the look of the game's shirt pictures."""
    return lambda x, y: stripe if 12 <= y < 18 else colour


def thrower():
    """A player standing at the origin facing +z, about 1.8 tall; the shirt (torso and upper arms)
    carries the texture. The game's own clips swing its bones (the throw, a sway while waiting)."""
    g = Gltf(GENERATOR)
    rig = Rig(g, THROWER_BONES)
    ix = rig.index
    shirt, skin, trousers, eyes = Part(), Part(), Part(), Part()
    shirt.ellipsoid((0, 1.35, 0), (0.24, 0.32, 0.15), 16, 24,
                    lambda x, y, z: [(ix["Hips"], 1 - smoothstep(1.05, 1.3, y)), (ix["Chest"], smoothstep(1.05, 1.3, y))])
    trousers.ellipsoid((0, 0.98, 0), (0.21, 0.13, 0.14), 8, 16, rig.only("Hips"))
    skin.ellipsoid((0, 1.78, 0.01), (0.14, 0.16, 0.14), 12, 16, rig.only("Head"))
    for side, sign in (("L", 1), ("R", -1)):
        arm, leg = "Arm_" + side, "Leg_" + side
        shirt.ellipsoid((sign * 0.3, 1.38, 0), (0.075, 0.17, 0.075), 8, 12, rig.only(arm))
        skin.ellipsoid((sign * 0.31, 1.1, 0), (0.06, 0.14, 0.06), 8, 12, rig.only(arm))
        trousers.ellipsoid((sign * 0.11, 0.48, 0), (0.09, 0.42, 0.09), 10, 12, rig.only(leg))
        trousers.ellipsoid((sign * 0.11, 0.05, 0.06), (0.08, 0.05, 0.13), 6, 10, rig.only(leg))
        eyes.ellipsoid((sign * 0.05, 1.81, 0.13), (0.022, 0.028, 0.015), 4, 8, rig.only("Head"))
    texture = g.png_image(32, 32, jersey_pixel((40, 160, 70), (250, 250, 250)))
    rig.finish("Thrower_Body", [(shirt, 0), (skin, 1), (trousers, 2), (eyes, 3)],
               [{"name": "Shirt", "pbrMetallicRoughness": {"baseColorTexture": {"index": texture}}},
                dict(colour((245, 205, 165)), name="Skin"), dict(colour((40, 44, 64)), name="Trousers"),
                dict(colour((15, 15, 20)), name="Eyes")])
    # The skinned body first, so it is the model's first child where the game looks for it.
    roots = g.doc["scenes"][0]["nodes"]
    roots.sort(key=lambda n: g.doc["nodes"][n]["name"] != "Thrower_Body")
    return g.glb()

MODELS = {
    "chick": (chick, "tap_friends/models/chick.glb"),
    "frog": (frog, "tap_friends/models/frog.glb"),
    "piglet": (piglet, "tap_friends/models/piglet.glb"),
    "bunny": (bunny, "tap_friends/models/bunny.glb"),
    "rex": (rex, "dino_trail/models/rex.glb"),
    "brachio": (brachio, "dino_trail/models/brachio.glb"),
    "brachio_skeleton": (brachio_skeleton, "dino_trail/models/brachio_skeleton.glb"),
    # pictures and sounds, made the same way
    "skin_button": (lambda: round_icon((250, 140, 40), palette_mark), "tap_friends/pictures/skin_button.png"),
    "chime": (lambda: wav(0.6, chime), "tap_friends/sounds/chime.wav"),
    "bone_button": (lambda: round_icon((90, 120, 170), bone_mark), "dino_trail/pictures/bone_button.png"),
    "nod_button": (lambda: round_icon((70, 160, 90), nod_mark), "dino_trail/pictures/nod_button.png"),
}
MODELS.update({name: (lambda p=pixel: skin_png(p), "tap_friends/skins/%s.png" % name)
               for name, pixel in CHICK_SKINS.items()})
MODELS.update({name: (lambda p=pixel: skin_png(p), "bird_garden/skins/%s.png" % name)
               for name, pixel in BIRD_SKINS.items()})
MODELS.update({"giant": (giant, "grumpy_giant/models/giant.glb"),
               "red_flash": (red_flash, "grumpy_giant/pictures/red_flash.png"),
               "grunt": (lambda: wav(0.5, grunt), "grumpy_giant/sounds/grunt.wav")})
MODELS.update({"kitty": (kitty, "spin_kitty/models/kitty.glb"),
               "kitty_outfits": (kitty_outfits, "spin_kitty/models/outfits.glb"),
               "meow": (lambda: wav(0.5, meow), "spin_kitty/sounds/meow.wav"),
               "twinkle": (lambda: wav(0.6, chime), "spin_kitty/sounds/twinkle.wav"),
               "spin_button": (lambda: round_icon((235, 90, 140), spin_mark), "spin_kitty/pictures/spin_button.png")})
MODELS.update({"bird": (bird, "bird_garden/models/bird.glb"), "fairy": (fairy, "bird_garden/models/fairy.glb")})
MODELS.update({"thrower": (thrower, "ball_throw/models/thrower.glb")})
