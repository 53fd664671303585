#!/usr/bin/python3
"""Writes the sample magic's sheet and its particle effect under samples/Data.

Data/Ani/ring.png holds six 48 x 48 frames side by side, listed in ring.plist as
"stand_peace/n/<frame>.png" (a magic that has no directions): a gold ring around the
frame's centre whose radius grows by 3 pixels a frame, from 8, 3 pixels thick.
Data/Effect/Particle/ring_glow.plist is the particle effect the magic table attaches to
it, rising pale blue glows over its texture ring_glow.png (an 8 x 8 round dot).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_map import write_png  # noqa: E402

S = 48
FRAMES = 6
GOLD = (250, 210, 80, 255)


def radius(frame):
    return 8 + 3 * frame


def ring(x, y):
    frame, x = divmod(x, S)
    d = math.hypot(x + 0.5 - S / 2, y + 0.5 - S / 2)
    r = radius(frame)
    return GOLD if r - 1.5 <= d < r + 1.5 else (0, 0, 0, 0)


def dot(x, y):
    d = math.hypot(x + 0.5 - 4, y + 0.5 - 4)
    return (255, 255, 255, max(0, int(255 * (1 - d / 4)))) if d < 4 else (0, 0, 0, 0)


PARTICLE = {
    "angle": 90, "angleVariance": 40, "blendFuncDestination": 1, "blendFuncSource": 770,
    "duration": -1, "emitterType": 0,
    "finishColorAlpha": 0, "finishColorBlue": 1, "finishColorGreen": 0.8, "finishColorRed": 0.5,
    "finishParticleSize": 2, "gravityx": 0, "gravityy": -20, "maxParticles": 30,
    "particleLifespan": 1.0, "particleLifespanVariance": 0.3,
    "sourcePositionVariancex": 14, "sourcePositionVariancey": 4, "speed": 30, "speedVariance": 10,
    "startColorAlpha": 1, "startColorBlue": 1, "startColorGreen": 0.9, "startColorRed": 0.7,
    "startParticleSize": 8, "startParticleSizeVariance": 2,
}


def main(root):
    ani = os.path.join(root, "Data", "Ani")
    particles = os.path.join(root, "Data", "Effect", "Particle")
    os.makedirs(ani, exist_ok=True)
    os.makedirs(particles, exist_ok=True)
    write_png(os.path.join(ani, "ring.png"), FRAMES * S, S, ring)
    entries = "".join(
        "        <key>stand_peace/n/%d.png</key>\n        <dict>\n"
        "            <key>frame</key><string>{{%d,0},{%d,%d}}</string>\n"
        "            <key>offset</key><string>{0,0}</string>\n"
        "            <key>rotated</key><false/>\n"
        "            <key>sourceSize</key><string>{%d,%d}</string>\n        </dict>\n" % (f, f * S, S, S, S, S)
        for f in range(FRAMES))
    head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n<dict>\n')
    with open(os.path.join(ani, "ring.plist"), "w") as f:
        f.write(head + "    <key>frames</key>\n    <dict>\n" + entries + "    </dict>\n"
                "    <key>metadata</key>\n    <dict>\n"
                "        <key>textureFileName</key><string>ring.png</string>\n    </dict>\n</dict>\n</plist>\n")
    write_png(os.path.join(particles, "ring_glow.png"), 8, 8, dot)
    def entry(k, v):
        kind = "integer" if k.startswith("blendFunc") else "real"
        return "    <key>%s</key><%s>%s</%s>\n" % (k, kind, v, kind)

    keys = "".join(entry(k, v) for k, v in sorted(PARTICLE.items()))
    with open(os.path.join(particles, "ring_glow.plist"), "w") as f:
        f.write(head + keys + "    <key>textureFileName</key><string>ring_glow.png</string>\n</dict>\n</plist>\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
