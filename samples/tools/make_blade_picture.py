#!/usr/bin/python3
"""Writes the swipe trail's picture Data/Effect/blade.png: white, opaque along its middle
row and fading to clear at its top and bottom edges (plain RGBA PNG, from the format)."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "Data", "Effect", "blade.png")
W, H = 32, 16


def main():
    def pixel(x, y):
        d = abs((y + 0.5) - H / 2) / (H / 2)
        return (255, 255, 255, int(round(255 * max(0.0, 1.0 - d * d))))

    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(W)) for y in range(H))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(OUT, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
