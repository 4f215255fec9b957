"""The steerable vehicles of the demo prints, made of boxes and cylinders in metres at print size
(no scale: the physics engine's wheels take their sizes as they are). make_models.py makes them with
its own models (MODELS: name -> (maker of the file's bytes, path inside demo/content)).

The importer takes glTF's right-handed axes into the engine's left-handed ones by mirroring x, so
what is drawn at +x here stands at the engine's −x (the left of a model facing +z).

The toy car faces +z with its origin on the ground under its middle: a cabin, a roof beacon, the tail lights, the rear axle (both rear wheels, one node at the axle's centre) and the two front wheels,
each node at its wheel's centre so that a wheel's model turns about itself; its body is a file of
its own, with picture coordinates, painted by a texture it swaps (stripes, flames). Its track is four
curbs round the print and a crossing signal with two lamps. The rover is a body on six wheels
with a mast, a laser beam and two lamps; its field has ridges round the print, two boulders, a
crystal and a meteor in four pieces.
"""

import math

from gltf_writer import Gltf
from make_characters import colour, png, round_icon, wav
from make_models import Part, static_primitive

GENERATOR = "vestro demo/content/models/make_vehicles.py"


def box(part, centre, size):
    """Adds an axis-aligned box (six faces with their own normals, each face the whole picture)."""
    cx, cy, cz = centre
    hx, hy, hz = (s / 2 for s in size)
    for axis in range(3):
        for sign in (-1, 1):
            n = [0, 0, 0]
            n[axis] = sign
            u, v = [a for a in range(3) if a != axis]
            base = len(part.pos) // 3
            for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis] = sign
                p[u], p[v] = du, dv
                part.pos += [cx + p[0] * hx, cy + p[1] * hy, cz + p[2] * hz]
                part.nor += n
                part.uv += [(du + 1) / 2, (1 - dv) / 2]
            quad = [base, base + 1, base + 2, base, base + 2, base + 3]
            if not right_handed(axis, u, v, sign):
                quad = [base, base + 2, base + 1, base, base + 3, base + 2]
            part.idx += quad


def right_handed(axis, u, v, sign):
    """True when the corners (−−, +−, ++, −+) in (u, v) turn counter-clockwise seen from the +axis·sign side."""
    # e_u × e_v is +e_axis for cyclic (u, v, axis), −e_axis otherwise.
    cyclic = (u, v, axis) in ((0, 1, 2), (1, 2, 0), (2, 0, 1))
    return cyclic == (sign > 0)


def wheel(part, centre, radius, width, segments=16):
    """Adds a wheel: a cylinder about the x axis, with its two caps."""
    cx, cy, cz = centre
    for side in (-1, 1):  # caps
        base = len(part.pos) // 3
        part.pos += [cx + side * width / 2, cy, cz]
        part.nor += [side, 0, 0]
        for s in range(segments):
            a = 2 * math.pi * s / segments
            part.pos += [cx + side * width / 2, cy + radius * math.sin(a), cz + radius * math.cos(a)]
            part.nor += [side, 0, 0]
        for s in range(segments):
            a, b = base + 1 + s, base + 1 + (s + 1) % segments
            part.idx += [base, b, a] if side > 0 else [base, a, b]  # the angle runs clockwise seen from +x
    base = len(part.pos) // 3
    for s in range(segments):  # tread
        a = 2 * math.pi * s / segments
        y, z = math.sin(a), math.cos(a)
        for side in (-1, 1):
            part.pos += [cx + side * width / 2, cy + radius * y, cz + radius * z]
            part.nor += [0, y, z]
    for s in range(segments):
        a, b = base + 2 * s, base + 2 * ((s + 1) % segments)
        part.idx += [a, a + 1, b, b, a + 1, b + 1]


def textured_primitive(g, part, material):
    """A part's triangles with their picture coordinates, for a node that moves as a whole."""
    primitive = static_primitive(g, part, material)
    primitive["attributes"]["TEXCOORD_0"] = g.accessor(part.uv, "VEC2")
    return primitive


def paint_shell():
    """The toy car's body on its own, with picture coordinates: its paint is a texture it can swap."""
    g = Gltf(GENERATOR)
    part = Part()
    box(part, (0, 0.02, 0), (0.042, 0.012, 0.07))
    box(part, (0, 0.02, 0.036), (0.038, 0.008, 0.004))
    g.doc["materials"].append(dict(colour((255, 255, 255)), name="Body"))
    g.doc["meshes"].append({"name": "Body", "primitives": [textured_primitive(g, part, 0)]})
    g.node("Body", mesh=0)
    return g.glb()


def stripes(x, y):
    """Red paint with two white racing stripes down the middle."""
    return (245, 245, 245, 255) if 22 <= x < 28 or 36 <= x < 42 else (225, 45, 45, 255)


def flames(x, y):
    """Blue paint with orange and yellow flames licking up from one edge."""
    reach = 40 + 14 * math.sin(x * 0.45) + 8 * math.sin(x * 1.3)
    if y > 64 - reach * 0.6:
        return (255, 220, 60, 255)
    if y > 64 - reach:
        return (250, 120, 30, 255)
    return (40, 70, 200, 255)


def model(nodes):
    """nodes: [(name, translation, rgb, [(maker, args)])]: one static mesh per node, in its own frame."""
    g = Gltf(GENERATOR)
    for name, at, rgb, shapes in nodes:
        part = Part()
        for make, args in shapes:
            make(part, *args)
        g.doc["materials"].append(dict(colour(rgb), name=name))
        g.doc["meshes"].append({"name": name, "primitives": [static_primitive(g, part, len(g.doc["materials"]) - 1)]})
        g.node(name, translation=at, mesh=len(g.doc["meshes"]) - 1)
    return g.glb()


# --- the toy car: 7 cm long, wheels of 1 cm ---

WHEEL_RADIUS, WHEEL_WIDTH = 0.01, 0.008
AXLE_X, AXLE_Z = 0.025, 0.022


def toy_car():
    tyre = (30, 30, 34)
    return model([
        ("Cabin", None, (245, 245, 250), [(box, ((0, 0.032, -0.006), (0.034, 0.013, 0.03)))]),
        ("Beacon", (0, 0.041, -0.006), (255, 190, 40), [(box, ((0, 0, 0), (0.012, 0.005, 0.008)))]),
        ("Tail Lights", (0, 0.021, -0.0352), (255, 30, 30), [(box, ((x, 0, 0), (0.008, 0.004, 0.001))) for x in (-0.014, 0.014)]),
        ("Rear", (0, WHEEL_RADIUS, -AXLE_Z), tyre,
         [(wheel, ((-AXLE_X, 0, 0), WHEEL_RADIUS, WHEEL_WIDTH)), (wheel, ((AXLE_X, 0, 0), WHEEL_RADIUS, WHEEL_WIDTH)),
          (box, ((0, 0, 0), (2 * AXLE_X, 0.003, 0.003)))]),
        ("Front L", (AXLE_X, WHEEL_RADIUS, AXLE_Z), tyre, [(wheel, ((0, 0, 0), WHEEL_RADIUS, WHEEL_WIDTH))]),
        ("Front R", (-AXLE_X, WHEEL_RADIUS, AXLE_Z), tyre, [(wheel, ((0, 0, 0), WHEEL_RADIUS, WHEEL_WIDTH))]),
    ])


# The print is 24 × 30 cm; the curbs stand just inside its edges.
CURB_HEIGHT, CURB_WIDTH = 0.012, 0.01
PRINT_X, PRINT_Z = 0.12, 0.15


def curbs():
    """Curb North/South (across the print) and East/West (along it), each node at its centre."""
    across = (2 * PRINT_X, CURB_HEIGHT, CURB_WIDTH)
    along = (CURB_WIDTH, CURB_HEIGHT, 2 * PRINT_Z - 2 * CURB_WIDTH)
    y = CURB_HEIGHT / 2
    return [("Curb North", (0, y, PRINT_Z - CURB_WIDTH / 2), across),
            ("Curb South", (0, y, -PRINT_Z + CURB_WIDTH / 2), across),
            ("Curb East", (PRINT_X - CURB_WIDTH / 2, y, 0), along),
            ("Curb West", (-PRINT_X + CURB_WIDTH / 2, y, 0), along)]


def car_track():
    """The curbs, and a crossing signal (a post and two lamps) at the east curb."""
    nodes = [(name, at, (235, 235, 240) if "North" in name or "South" in name else (230, 60, 50),
              [(box, ((0, 0, 0), size))]) for name, at, size in curbs()]
    nodes += [("Signal Post", (0.085, 0, 0.05), (60, 60, 70), [(box, ((0, 0.025, 0), (0.004, 0.05, 0.004))),
                                                               (box, ((0, 0.05, 0), (0.03, 0.012, 0.004)))]),
              ("Lamp A", (0.075, 0.05, 0.048), (255, 60, 40), [(box, ((0, 0, 0), (0.008, 0.008, 0.003)))]),
              ("Lamp B", (0.095, 0.05, 0.048), (255, 60, 40), [(box, ((0, 0, 0), (0.008, 0.008, 0.003)))])]
    return model(nodes)


def roadworks():
    """The toy car's roadworks: a crate (each crate of the wall that falls is one) and a cone's base,
    body and stripe (the content nests them, so the stripe lies three levels below the whole cone)."""
    return model([
        ("Crate", None, (200, 140, 70), [(box, ((0, 0, 0), (0.014, 0.014, 0.014)))]),
        ("Cone Base", None, (40, 40, 45), [(box, ((0, 0.001, 0), (0.018, 0.002, 0.018)))]),
        ("Cone Body", None, (255, 110, 20), [(box, ((0, 0.006, 0), (0.012, 0.008, 0.012))),
                                             (box, ((0, 0.014, 0), (0.008, 0.008, 0.008))),
                                             (box, ((0, 0.02, 0), (0.004, 0.006, 0.004)))]),
        ("Cone Stripe", None, (250, 250, 250), [(box, ((0, 0.011, 0), (0.0105, 0.003, 0.0105)))]),
    ])


def putt(t):
    """A little engine's putt-putt: low pulses."""
    pulse = math.exp(-((t * 14) % 1.0) * 6)
    return 0.35 * pulse * math.sin(2 * math.pi * 95 * t) * min(1.0, (0.6 - t) * 10)


# --- the rover: 6 cm long on six wheels of 8 mm ---

def z_up(nodes):
    """The rover's body is turned (−90, 0, −180) on its rigid body, as a model made z-up facing +y
    and x to its left would be: shapes drawn y-up facing +z are written in those axes."""
    def turn(v):
        return (-v[0], v[2], v[1])

    def turned(make):
        def draw(part, *args):
            start = len(part.pos)
            make(part, *args)
            for key in ("pos", "nor"):
                values = getattr(part, key)
                for i in range(start, len(values), 3):
                    values[i:i + 3] = turn(values[i:i + 3])
        return draw
    return [(name, turn(at) if at else None, rgb, [(turned(make), args) for make, args in shapes])
            for name, at, rgb, shapes in nodes]


def rover():
    wheels = [(wheel, ((x, 0.008, z), 0.008, 0.007)) for x in (-0.03, 0.03) for z in (-0.022, 0, 0.022)]
    return model(z_up([
        ("Hull", None, (235, 235, 225), [(box, ((0, 0.02, 0), (0.046, 0.014, 0.058))),
                                         (box, ((0, 0.03, 0.012), (0.03, 0.008, 0.022)))]),
        ("Wheels", None, (45, 45, 50), wheels + [(box, ((x, 0.008, 0), (0.004, 0.004, 0.05))) for x in (-0.026, 0.026)]),
        ("Panel", None, (40, 70, 170), [(box, ((0, 0.028, -0.014), (0.06, 0.002, 0.026)))]),
        ("Mast", None, (150, 150, 160), [(box, ((0.012, 0.042, 0.016), (0.003, 0.024, 0.003))),
                                         (box, ((0.012, 0.055, 0.018), (0.012, 0.008, 0.004)))]),
        ("Laser", (0.012, 0.055, 0.02), (255, 40, 40), [(box, ((0, 0, 0.04), (0.0015, 0.0015, 0.08)))]),
        ("Lamp L", (-0.015, 0.035, 0.024), (120, 255, 140), [(box, ((0, 0, 0), (0.006, 0.004, 0.002)))]),
        ("Lamp R", (0.015, 0.035, 0.024), (120, 255, 140), [(box, ((0, 0, 0), (0.006, 0.004, 0.002)))]),
    ]))


def rover_field():
    """Grey ridges round the print, a crystal the laser shrinks and a meteor cracked in four."""
    grey = (120, 118, 115)
    nodes = [(name, at, grey, [(box, ((0, 0, 0), size))]) for name, at, size in curbs()]
    for i, (x, z) in enumerate(((0, 0.0), (-0.045, 0.035))):
        nodes.append(("Boulder %d" % i, (x, 0.006, z), (150, 140, 130), [(box, ((0, 0, 0), (0.014, 0.012, 0.014)))]))
    nodes.append(("Crystal", (-0.05, 0, 0.07), (140, 220, 255),
                  [(box, ((0, 0.012, 0), (0.012, 0.024, 0.012))), (box, ((0.008, 0.008, 0.004), (0.008, 0.016, 0.008)))]))
    for i, (x, z) in enumerate(((-0.006, -0.006), (0.006, -0.006), (-0.006, 0.006), (0.006, 0.006))):
        nodes.append(("Piece %d" % i, (0.06 + x, 0.03, -0.06 + z), (110, 80, 60),
                      [(box, ((0, 0, 0), (0.011, 0.011 + 0.002 * i, 0.011)))]))
    return model(nodes)


def meteor():
    """The meteor that strikes the cracked rock: two lumps of dark rock."""
    return model([("Rock", None, (90, 60, 45), [(box, ((0, 0, 0), (0.016, 0.014, 0.016))),
                                                 (box, ((0.004, 0.005, -0.003), (0.01, 0.01, 0.01)))])])


def astronaut():
    """An astronaut 3.5 cm tall in a white suit, a gold visor and a backpack, standing at the origin."""
    suit = (240, 240, 236)
    return model([
        ("Suit", None, suit, [(box, ((0, 0.017, 0), (0.012, 0.014, 0.008)))] +
         [(box, ((x, 0.005, 0), (0.0045, 0.01, 0.006))) for x in (-0.003, 0.003)] +
         [(box, ((x, 0.018, 0), (0.003, 0.011, 0.004))) for x in (-0.0075, 0.0075)]),
        ("Helmet", None, suit, [(box, ((0, 0.0295, 0), (0.011, 0.011, 0.011)))]),
        ("Visor", None, (230, 170, 40), [(box, ((0, 0.0295, 0.0053), (0.008, 0.006, 0.0012)))]),
        ("Pack", None, (170, 170, 180), [(box, ((0, 0.019, -0.0055), (0.01, 0.012, 0.004)))]),
    ])


def drone():
    """The rover's scanning drone, 1.4 cm across: a ball with a ring of rotor arms, the same seen from
    any side (it floats in the middle of the view, facing whichever way the print is held)."""
    def ball(part, centre, radii):
        part.ellipsoid(centre, radii, 8, 14, lambda x, y, z: [(0, 1.0)])
    return model([("Drone", None, (90, 230, 255), [(ball, ((0, 0, 0), (0.004, 0.004, 0.004))),
                                                   (box, ((0, 0, 0), (0.014, 0.0012, 0.0012))),
                                                   (box, ((0, 0, 0), (0.0012, 0.0012, 0.014)))])])


def crash(t):
    """A meteor's thud: a low boom under a burst of noise, both dying away."""
    noise = math.sin(t * 12345.678) * math.sin(t * 3456.789 + math.sin(t * 777.0))
    return math.exp(-6 * t) * (0.6 * math.sin(2 * math.pi * (70 - 30 * t) * t) + 0.35 * noise)


def helmet_mark(u, v):  # a helmet with its visor: call the astronaut out
    return math.hypot(u, v + 0.05) < 0.5 and not (abs(v + 0.05) < 0.18 and abs(u) < 0.32)


def home_mark(u, v):  # a little house: the astronaut goes back in
    roof = v < -0.05 and abs(u) < 0.55 + (v + 0.05) and v > -0.6
    walls = -0.05 <= v < 0.5 and abs(u) < 0.38 and not (0.12 < v and abs(u) < 0.11)
    return roof or walls


def beep(t):
    """The rover's scanner: two short rising beeps."""
    f = 1400 + 900 * ((t * 5) % 1.0)
    return 0.4 * math.sin(2 * math.pi * f * t) * (1 if (t * 5) % 1.0 < 0.6 else 0) * min(1.0, (0.4 - t) * 20)


MODELS = {
    "toy_car": (toy_car, "toy_car/models/toy_car.glb"),
    "toy_car_paint": (paint_shell, "toy_car/models/toy_car_paint.glb"),
    "paint_stripes": (lambda: png(64, 64, stripes), "toy_car/textures/stripes.png"),
    "paint_flames": (lambda: png(64, 64, flames), "toy_car/textures/flames.png"),
    "car_track": (car_track, "toy_car/models/car_track.glb"),
    "putt": (lambda: wav(0.6, putt), "toy_car/sounds/putt.wav"),
    "rover": (rover, "moon_rover/models/rover.glb"),
    "rover_field": (rover_field, "moon_rover/models/rover_field.glb"),
    "beep": (lambda: wav(0.4, beep), "moon_rover/sounds/beep.wav"),
    "roadworks": (roadworks, "toy_car/models/roadworks.glb"),
    "meteor": (meteor, "moon_rover/models/meteor.glb"),
    "astronaut": (astronaut, "moon_rover/models/astronaut.glb"),
    "drone": (drone, "moon_rover/models/drone.glb"),
    "crash": (lambda: wav(0.8, crash), "moon_rover/sounds/crash.wav"),
    "astronaut_call": (lambda: round_icon((60, 90, 170), helmet_mark), "moon_rover/pictures/astronaut_call.png"),
    "astronaut_home": (lambda: round_icon((200, 120, 50), home_mark), "moon_rover/pictures/astronaut_home.png"),
}
