"""The spin kitty's birthday cake, in metres at print size: two tiers, a candle with its flame, the
number that shows once the candle is blown out, and a balloon on a string that flies off. One file,
one node per part, each part drawn where it sits on the cake (the content gives every node an object
at the cake's origin). make_models.py makes it with its own models.
"""

from make_vehicles import box, model


def balloon(part, centre, radii):
    part.ellipsoid(centre, radii, 10, 16, lambda x, y, z: [(0, 1.0)])


def party():
    return model([
        ("Tier Bottom", None, (250, 170, 200), [(box, ((0, 0.01, 0), (0.05, 0.02, 0.05)))]),
        ("Tier Top", None, (255, 250, 245), [(box, ((0, 0.027, 0), (0.034, 0.014, 0.034)))]),
        ("Candle Stick", None, (120, 190, 255), [(box, ((0, 0.042, 0), (0.004, 0.016, 0.004)))]),
        ("Flame", None, (255, 200, 60), [(box, ((0, 0.0535, 0), (0.004, 0.007, 0.004)))]),
        # A "1": its stem and the flag at its top.
        ("Number One", None, (245, 200, 60), [(box, ((0, 0.047, 0), (0.005, 0.026, 0.004))),
                                              (box, ((-0.004, 0.057, 0), (0.006, 0.004, 0.004)))]),
        ("Ball", None, (235, 60, 80), [(balloon, ((0, 0.09, 0), (0.012, 0.015, 0.012)))]),
        ("String", None, (240, 240, 240), [(box, ((0, 0.056, 0), (0.0008, 0.05, 0.0008)))]),
    ])


MODELS = {
    "party": (party, "spin_kitty/models/party.glb"),
}
