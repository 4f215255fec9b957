"""A small glTF 2.0 binary (.glb) writer: buffers, accessors, nodes, skins and animations."""

import json
import struct
import zlib

FLOAT, UNSIGNED_SHORT, UNSIGNED_INT = 5126, 5123, 5125
TYPES = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}
FORMATS = {FLOAT: "f", UNSIGNED_SHORT: "H", UNSIGNED_INT: "I"}


class Gltf:
    def __init__(self, generator):
        self.doc = {"asset": {"version": "2.0", "generator": generator}, "scene": 0,
                    "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "materials": [],
                    "skins": [], "animations": [], "accessors": [], "bufferViews": []}
        self.blob = bytearray()

    def view(self, data):
        while len(self.blob) % 4:
            self.blob.append(0)
        self.doc["bufferViews"].append({"buffer": 0, "byteOffset": len(self.blob), "byteLength": len(data)})
        self.blob += data
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, kind, component=FLOAT, bounds=False):
        """Adds a flat list of numbers as elements of `kind` ("VEC3" ...); returns the accessor index."""
        n = TYPES[kind]
        data = struct.pack("<%d%s" % (len(values), FORMATS[component]), *values)
        a = {"bufferView": self.view(data), "componentType": component, "count": len(values) // n, "type": kind}
        if bounds:
            a["min"] = [min(values[i::n]) for i in range(n)]
            a["max"] = [max(values[i::n]) for i in range(n)]
        self.doc["accessors"].append(a)
        return len(self.doc["accessors"]) - 1

    def node(self, name, parent=None, translation=None, **extra):
        n = {"name": name}
        if translation:
            n["translation"] = list(translation)
        n.update(extra)
        self.doc["nodes"].append(n)
        index = len(self.doc["nodes"]) - 1
        if parent is None:
            self.doc["scenes"][0]["nodes"].append(index)
        else:
            self.doc["nodes"][parent].setdefault("children", []).append(index)
        return index

    def png_image(self, width, height, pixel):
        """Embeds an RGB PNG drawn by pixel(x, y) -> (r, g, b), y from the top."""
        png = png_bytes(width, height, pixel)
        self.doc.setdefault("images", []).append({"bufferView": self.view(png), "mimeType": "image/png"})
        self.doc.setdefault("textures", []).append({"source": len(self.doc["images"]) - 1})
        return len(self.doc["textures"]) - 1

    def glb(self):
        while len(self.blob) % 4:
            self.blob.append(0)
        self.doc["buffers"] = [{"byteLength": len(self.blob)}]
        for key in ("skins", "animations", "materials", "meshes"):
            if not self.doc[key]:
                del self.doc[key]
        text = json.dumps(self.doc, separators=(",", ":")).encode()
        text += b" " * (-len(text) % 4)
        body = struct.pack("<I", len(text)) + b"JSON" + text + struct.pack("<I", len(self.blob)) + b"BIN\0" + self.blob
        return struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body


def png_bytes(width, height, pixel):
    """An RGB PNG file drawn by pixel(x, y) -> (r, g, b), y from the top."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
