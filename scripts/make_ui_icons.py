#!/usr/bin/env python3
"""Draws the interface's small pictures into app/data/scenes/pictures, and the player's desktop icon
app/player/vestro.png (all committed; rerun after a change).

    scripts/make_ui_icons.py

Plain Python (zlib + struct), so no imaging package is needed. Each icon is drawn 4x supersampled
from an inside-test and written as an RGBA PNG; the shapes are white on transparent so the scene
tints them with an Image colour.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "app", "data", "scenes", "pictures")
SS = 4  # samples per pixel along each axis


def write_png(path, w, h, pixels):
    rows = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def draw(name, size, inside, rgb=(255, 255, 255)):
    draw_to(os.path.join(OUT, name), size, inside, rgb)


def draw_to(path, size, inside, rgb):
    """inside(x, y) with x, y in -1..1 (y up) tells how much a point is covered (a bool or 0..1)."""
    px = []
    for j in range(size):
        for i in range(size):
            hits = 0
            for sj in range(SS):
                for si in range(SS):
                    x = ((i + (si + 0.5) / SS) / size) * 2 - 1
                    y = 1 - ((j + (sj + 0.5) / SS) / size) * 2
                    hits += inside(x, y)
            px += [rgb[0], rgb[1], rgb[2], round(255 * hits / (SS * SS))]
    write_png(path, size, size, px)


def heart(x, y, scale=0.78):
    x, y = x / scale, (y + 0.12) / scale
    return (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0


def heart_outline(x, y):
    return heart(x, y) and not heart(x, y, 0.58)


def speaker(x, y):
    body = -0.75 <= x <= -0.35 and abs(y) <= 0.25
    cone = -0.35 <= x <= 0.1 and abs(y) <= 0.25 + (x + 0.35) * 1.2
    return body or cone


def sound_on(x, y):
    r = math.hypot(x - 0.05, y)
    waves = x > 0.2 and abs(math.atan2(y, x - 0.05)) < 0.8 and (0.35 < r < 0.47 or 0.62 < r < 0.74)
    return speaker(x, y) or waves


def sound_off(x, y):
    cross = 0.25 <= x <= 0.85 and abs(y) <= 0.3 and (abs((x - 0.55) - y) < 0.09 or abs((x - 0.55) + y) < 0.09)
    return speaker(x, y) or cross


SHIRT = [(-0.22, 0.62), (-0.58, 0.5), (-0.9, 0.12), (-0.66, -0.06), (-0.46, 0.14), (-0.46, -0.78),
         (0.46, -0.78), (0.46, 0.14), (0.66, -0.06), (0.9, 0.12), (0.58, 0.5), (0.22, 0.62), (0.12, 0.5),
         (0.0, 0.46), (-0.12, 0.5)]


def inside_polygon(x, y, points):
    hit = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def shirt(x, y):
    return inside_polygon(x, y, SHIRT)


def stick_base(x, y):
    """The on-screen stick's base: a see-through disc inside a solid ring."""
    r = math.hypot(x, y)
    return 1.0 if 0.9 < r <= 0.98 else 0.45 if r <= 0.9 else 0.0


def stick_knob(x, y):
    """The stick's knob: a solid disc with a lighter rim, so it reads as a button over the base."""
    r = math.hypot(x, y)
    return 1.0 if r <= 0.8 else 0.7 if r <= 0.96 else 0.0


def app_icon(x, y):
    """The player's desktop icon: a T-shirt cut out of a rounded yellow square."""
    r = 0.25
    qx, qy = max(abs(x) - (0.92 - r), 0), max(abs(y) - (0.92 - r), 0)
    square = math.hypot(qx, qy) <= r
    return square and not shirt(x / 0.78, y / 0.78)


def main():
    os.makedirs(OUT, exist_ok=True)
    draw("heart_filled.png", 96, heart)
    draw("heart_outline.png", 96, heart_outline)
    draw("sound_on.png", 96, sound_on)
    draw("sound_off.png", 96, sound_off)
    draw("joystick_base.png", 256, stick_base)
    draw("joystick_knob.png", 128, stick_knob)
    draw_to(os.path.join(os.path.dirname(__file__), "..", "app", "player", "vestro.png"), 256, app_icon, (242, 190, 50))
    # The placeholder an image slot shows until its picture arrives: a flat dark grey.
    write_png(os.path.join(OUT, "black.png"), 4, 4, [34, 34, 38, 255] * 16)
    print("icons written to", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
