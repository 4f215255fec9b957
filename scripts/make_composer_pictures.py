#!/usr/bin/env python3
"""Draws the design composer's shirt pictures (PNG, RGBA) into app/data/scenes/pictures/composer.

    scripts/make_composer_pictures.py

Only the standard library: a scan-line fill of a T-shirt outline, an edge band in a darker shade.
"""
import os
import struct
import zlib

SIZE = 256
# The shirt's outline, clockwise from the left of the neck (x right, y down).
SHIRT = [(96, 18), (40, 36), (2, 96), (38, 126), (58, 106), (58, 250), (198, 250), (198, 106),
         (218, 126), (254, 96), (216, 36), (160, 18), (146, 38), (128, 44), (110, 38)]


def inside(x, y, poly):
    hit = False
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def mask():
    return [[inside(x + 0.5, y + 0.5, SHIRT) for x in range(SIZE)] for y in range(SIZE)]


def picture(m, fill, edge, band=5):
    rows = []
    for y in range(SIZE):
        row = bytearray([0])
        for x in range(SIZE):
            if not m[y][x]:
                row += bytes((0, 0, 0, 0))
                continue
            near_edge = any(not (0 <= y + dy < SIZE and 0 <= x + dx < SIZE and m[y + dy][x + dx])
                            for dx, dy in ((band, 0), (-band, 0), (0, band), (0, -band)))
            row += bytes((*(edge if near_edge else fill), 255))
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", raw) + chunk(b"IEND", b""))


SHIRTS = {
    "shirt_outline.png": ((246, 246, 246), (196, 200, 204)),
    "shirt_red.png": ((214, 64, 58), (160, 40, 36)),
    "shirt_navy.png": ((44, 62, 110), (26, 38, 72)),
    "shirt_yellow.png": ((242, 200, 64), (196, 152, 30)),
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "app", "data", "scenes", "pictures", "composer")
    os.makedirs(out, exist_ok=True)
    m = mask()
    for name, (fill, edge) in SHIRTS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(picture(m, fill, edge))
        print(os.path.join("app/data/scenes/pictures/composer", name))
