#!/usr/bin/python3
"""Writes the host's sample window animation: an eight-frame sheet of a ring that widens
and fades (Data/Ani/glow.png, plain RGBA PNG written from the format) and its frame list
(Data/Ani/glow.plist, frames named by number: an effect without directions)."""
import math
import os

from make_control_pictures import png

OUT = os.path.join(os.path.dirname(__file__), "..", "Data", "Ani")
SIZE, FRAMES = 32, 8


def pixel(x, y):
    frame, x = divmod(x, SIZE)
    radius = 4 + 1.5 * frame
    d = math.hypot(x - 15.5, y - 15.5)
    if abs(d - radius) > 2.0:
        return (0, 0, 0, 0)
    alpha = int(255 * (1 - frame / (FRAMES + 2)))
    return (255, 200 - 12 * frame, 60 + 20 * frame, alpha)


def plist():
    frames = "".join(
        "        <key>%d.png</key>\n        <dict>\n"
        "            <key>frame</key><string>{{%d,0},{%d,%d}}</string>\n"
        "            <key>offset</key><string>{0,0}</string>\n"
        "            <key>rotated</key><false/>\n"
        "            <key>sourceSize</key><string>{%d,%d}</string>\n"
        "        </dict>\n" % (k, k * SIZE, SIZE, SIZE, SIZE, SIZE)
        for k in range(FRAMES))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n<dict>\n    <key>frames</key>\n    <dict>\n' + frames +
            '    </dict>\n    <key>metadata</key>\n    <dict>\n'
            '        <key>textureFileName</key><string>glow.png</string>\n    </dict>\n</dict>\n</plist>\n')


if __name__ == "__main__":
    png(os.path.join(OUT, "glow.png"), SIZE * FRAMES, SIZE, pixel)
    with open(os.path.join(OUT, "glow.plist"), "w") as f:
        f.write(plist())
