#!/usr/bin/python3
"""Writes the sample map's terrain and object pictures under samples/Data.

The terrain is a 1024 x 512 picture cut into eight 256 x 256 pieces (Data/Terrain/sample/
0001.png .. 0008.png, row by row) with its description metainfo.mai and a clear mask
(mask/sample.png). Each piece is a
checker of 32-pixel squares in its own colour and a darker shade of it. Two object
pictures go to Data/Pic: map_tower.png and map_rock.png. The tests check pixels with
the same formulas, so keep them in step with tests/SrcClient/BasicSys/MapView.

Data/Map/sample.map is the map file of the same size, written from its format: the
144-byte header, the offset of its one grid, then a record per tile in the grid's zig-zag
order (row i, step j: the tile centred on world (32 j, 32 i + 16 (j odd))), each the
tile's flag word (1: valid), its item count and per item the class id and the 46-byte
record. The tower of the static table stands on the tile centred on (320, 224), the rock
on the one below it, centred on (320, 256).
"""
import os
import struct
import sys
import zlib

PIECE = 256
ACROSS, DOWN = 4, 2
BASES = [(70, 140, 60), (90, 160, 70), (150, 130, 80), (60, 120, 150),
         (110, 170, 90), (170, 150, 100), (80, 110, 60), (130, 100, 70)]


def shade(base, x, y):
    if ((x // 32) + (y // 32)) % 2:
        return tuple(c * 3 // 4 for c in base) + (255,)
    return tuple(base) + (255,)


def write_png(path, w, h, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def tower(x, y):
    return (240, 240, 240, 255) if y < 12 else (200, 40, 40, 255)


def rock(x, y):
    corner = (x < 4 or x >= 28) and (y < 4 or y >= 16)
    return (0, 0, 0, 0) if corner else (120, 120, 130, 255)


MAP_W, MAP_H = PIECE * ACROSS, PIECE * DOWN
# (row, step) in the grid's zig-zag order -> static objects standing there
MAP_STATICS = {(7, 10): ["tower"], (8, 10): ["rock"]}


def static_record(res_id):
    # class 0 (static object), resource id (30 bytes), script id, thing class, anchor offset
    return bytes([0]) + res_id.encode().ljust(30, b"\0") + struct.pack("<iiii", 0, 0, 0, 0)


def write_map(path):
    tiles = b""
    for i in range(16):
        for j in range(32):
            items = MAP_STATICS.get((i, j), [])
            tiles += struct.pack("<HB", 1, len(items)) + b"".join(static_record(r) for r in items)
    table = struct.pack("<I", 144 + 4)
    total = 144 + len(table) + len(tiles)
    header = struct.pack("<IIii", total, 0x00010103, MAP_W, MAP_H) + bytes(16)
    header += struct.pack("<II", 1024, 512) + bytes(144 - 40)
    with open(path, "wb") as f:
        f.write(header + table + tiles)


def main(root):
    terrain = os.path.join(root, "Data", "Terrain", "sample")
    os.makedirs(terrain, exist_ok=True)
    with open(os.path.join(terrain, "metainfo.mai"), "wb") as f:
        f.write(struct.pack("<iiii", PIECE, PIECE, PIECE * ACROSS, PIECE * DOWN))
    for n in range(1, ACROSS * DOWN + 1):
        base = BASES[n - 1]
        write_png(os.path.join(terrain, "%04d.png" % n), PIECE, PIECE, lambda x, y: shade(base, x, y))
    # The mask laid over the whole viewport: the sample map has none to show, so it is clear.
    os.makedirs(os.path.join(terrain, "mask"), exist_ok=True)
    write_png(os.path.join(terrain, "mask", "sample.png"), 64, 32, lambda x, y: (0, 0, 0, 0))
    pics = os.path.join(root, "Data", "Pic")
    os.makedirs(pics, exist_ok=True)
    write_png(os.path.join(pics, "map_tower.png"), 24, 48, tower)
    write_png(os.path.join(pics, "map_rock.png"), 32, 20, rock)
    maps = os.path.join(root, "Data", "Map")
    os.makedirs(maps, exist_ok=True)
    write_map(os.path.join(maps, "sample.map"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
