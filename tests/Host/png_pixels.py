#!/usr/bin/python3
"""Checks pixels of saved frames, read with zlib alone (8-bit RGB or RGBA PNG, every row filter).

usage: png_pixels.py <file.png> <x> <y> <condition> [<x> <y> <condition> ...]
A condition is a Python expression over r, g, b, e.g. "b > 150 and r < 80".
Prints each pixel that fails its condition and exits 1; exits 0 when all hold.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG file" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("%s: only 8-bit RGB or RGBA without interlace is read here" % path)
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def main():
    args = sys.argv[1:]
    if len(args) < 4 or (len(args) - 1) % 3:
        sys.exit(__doc__)
    width, height, bpp, rows = read_png(args[0])
    failed = 0
    for i in range(1, len(args), 3):
        x, y, condition = int(args[i]), int(args[i + 1]), args[i + 2]
        if not (0 <= x < width and 0 <= y < height):
            print("%s: (%d,%d) lies outside the %dx%d frame" % (args[0], x, y, width, height))
            failed = 1
            continue
        r, g, b = rows[y][x * bpp:x * bpp + 3]
        if not eval(condition, {}, {"r": r, "g": g, "b": b}):
            print("%s: pixel (%d,%d) is (%d,%d,%d), expected %s" % (args[0], x, y, r, g, b, condition))
            failed = 1
    sys.exit(failed)


if __name__ == "__main__":
    main()
