#!/usr/bin/python3
"""Writes the sample creatures' sheets under samples/Data/Ani.

walker.png holds 32 x 48 frames, one row per action and direction: "run_peace" with four
frames and "stand_peace" with one, for the directions n, en, e, es and s (the others are
drawn mirrored). The figure is a coloured body over two legs that swing with the frame;
each direction has its own body colour and a white mark on the side it faces.
guard.png holds the standing guard: "stand_peace" with one frame per direction, a purple
body under a gold helmet, with the same white facing mark.
Each .plist lists the frames as "action/direction/frame.png".
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_map import write_png  # noqa: E402

W, H = 32, 48
DIRS = ["n", "en", "e", "es", "s"]
COLOURS = {"n": (60, 90, 220), "en": (60, 180, 200), "e": (220, 60, 60), "es": (230, 150, 40), "s": (80, 190, 80)}
# Where the facing mark sits on the body, per direction.
MARKS = {"n": (14, 6), "en": (18, 8), "e": (19, 14), "es": (18, 20), "s": (14, 22)}
ROWS = [("run_peace", d, 4) for d in DIRS] + [("stand_peace", d, 1) for d in DIRS]


def figure(direction, frame, x, y):
    body = COLOURS[direction]
    mx, my = MARKS[direction]
    if 8 <= x < 24 and 4 <= y < 30:
        if mx <= x < mx + 4 and my <= y < my + 4:
            return (255, 255, 255, 255)
        return body + (255,)
    swing = (0, 3, 0, -3)[frame % 4]
    if 30 <= y < 46:
        if 10 + swing <= x < 14 + swing or 18 - swing <= x < 22 - swing:
            return (40, 40, 40, 255)
    return (0, 0, 0, 0)


GUARD_ROWS = [("stand_peace", d, 1) for d in DIRS]
GUARD_BODY = (150, 60, 170)
GUARD_HELMET = (230, 200, 60)


def guard(direction, frame, x, y):
    mx, my = MARKS[direction]
    if 10 <= x < 22 and 2 <= y < 10:
        return GUARD_HELMET + (255,)
    if 6 <= x < 26 and 10 <= y < 32:
        if mx <= x < mx + 4 and my + 4 <= y < my + 8:
            return (255, 255, 255, 255)
        return GUARD_BODY + (255,)
    if 32 <= y < 46 and (10 <= x < 14 or 18 <= x < 22):
        return (40, 40, 40, 255)
    return (0, 0, 0, 0)


def shadow(x, y):
    dx, dy = (x - 23.5) / 24.0, (y - 11.5) / 12.0
    d = dx * dx + dy * dy
    return (0, 0, 0, int(110 * (1 - d))) if d < 1 else (0, 0, 0, 0)


def write_sheet(ani, name, rows, draw):
    def pixel(x, y):
        row = rows[y // H]
        frame = x // W
        if frame >= row[2]:
            return (0, 0, 0, 0)
        return draw(row[1], frame, x % W, y % H)

    across = max(count for _, _, count in rows)
    write_png(os.path.join(ani, name + ".png"), across * W, len(rows) * H, pixel)
    entries = []
    for r, (action, direction, count) in enumerate(rows):
        for f in range(count):
            entries.append(
                "        <key>%s/%s/%d.png</key>\n        <dict>\n"
                "            <key>frame</key><string>{{%d,%d},{%d,%d}}</string>\n"
                "            <key>offset</key><string>{0,0}</string>\n"
                "            <key>rotated</key><false/>\n"
                "            <key>sourceSize</key><string>{%d,%d}</string>\n        </dict>\n"
                % (action, direction, f, f * W, r * H, W, H, W, H))
    plist = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
             '<plist version="1.0">\n<dict>\n    <key>frames</key>\n    <dict>\n' + "".join(entries) +
             '    </dict>\n    <key>metadata</key>\n    <dict>\n'
             '        <key>textureFileName</key><string>' + name + '.png</string>\n    </dict>\n</dict>\n</plist>\n')
    with open(os.path.join(ani, name + ".plist"), "w") as f:
        f.write(plist)


def main(root):
    ani = os.path.join(root, "Data", "Ani")
    os.makedirs(ani, exist_ok=True)
    write_sheet(ani, "walker", ROWS, figure)
    write_sheet(ani, "guard", GUARD_ROWS, guard)
    # The shadow drawn under every creature: a soft dark ellipse.
    icons = os.path.join(root, "Data", "Interfaces", "Icon")
    os.makedirs(icons, exist_ok=True)
    write_png(os.path.join(icons, "tou_ying_n.png"), 48, 24, shadow)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
