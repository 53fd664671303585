#!/usr/bin/python3
"""Writes the small pictures of the host's control form: a four-frame check box strip,
a radio strip, a slide bar track and block (plain RGBA PNG, written from the format)."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "Data", "Pic", "controls")


def png(path, w, h, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def strip(kind):
    # Columns: enabled off, enabled on, disabled off, disabled on.
    def pixel(x, y):
        col, x = divmod(x, 16)
        grey = col >= 2
        edge = x in (0, 15) or y in (0, 15)
        mark = col % 2 == 1 and 4 <= x <= 11 and 4 <= y <= 11
        if kind == "radio":
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            edge = 42 <= d <= 64
            mark = col % 2 == 1 and d <= 12
            if d > 64:
                return (0, 0, 0, 0)
        if edge:
            return (150, 150, 150, 255) if grey else (230, 230, 240, 255)
        if mark:
            return (120, 120, 120, 255) if grey else (90, 220, 120, 255)
        return (40, 40, 48, 255) if kind == "check" else (0, 0, 0, 0)

    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "check.png"), 64, 16, strip("check"))
    png(os.path.join(OUT, "radio.png"), 64, 16, strip("radio"))
    png(os.path.join(OUT, "track.png"), 200, 8, lambda x, y: (70, 90 + x // 4, 160, 255))
    png(os.path.join(OUT, "block.png"), 14, 24, lambda x, y: (250, 200, 80, 255) if 1 <= x <= 12 else (120, 80, 20, 255))


if __name__ == "__main__":
    main()
