#!/usr/bin/env python3
"""Draws the icons of the message windows and their buttons as 64 x 64 PNG
files (resources/images/dialogs/), from a few shapes each, 4 x 4 samples a
pixel. Run it again after changing a shape; the PNGs are kept in the tree."""
import math
import os
import struct
import sys
import zlib

SIZE = 64
SAMPLES = 4


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def in_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    d1, d2, d3 = side((px, py), a, b), side((px, py), b, c), side((px, py), c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def stroke(points, width):
    def inside(x, y):
        return any(seg_dist(x, y, *points[i], *points[i + 1]) <= width / 2 for i in range(len(points) - 1))
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


# Each icon: layers painted in order, (shape, (r, g, b)).
ICONS = {
    "warning": [
        (lambda x, y: in_triangle(x, y, (32, 4), (61, 58), (3, 58)), (255, 200, 0)),
        (rect(29, 20, 35, 43), (30, 35, 40)),
        (circle(32, 50, 3.6), (30, 35, 40)),
    ],
    "error": [
        (circle(32, 32, 29), (255, 0, 0)),
        (stroke([(19, 19), (45, 45)], 7), (242, 244, 246)),
        (stroke([(45, 19), (19, 45)], 7), (242, 244, 246)),
    ],
    "info": [
        (circle(32, 32, 29), (60, 159, 255)),
        (circle(32, 17, 4.5), (242, 244, 246)),
        (rect(28, 26, 36, 50), (242, 244, 246)),
    ],
    "check": [
        (stroke([(10, 33), (26, 49), (54, 15)], 9), (45, 181, 0)),
    ],
    "cross": [
        (stroke([(14, 14), (50, 50)], 9), (255, 0, 0)),
        (stroke([(50, 14), (14, 50)], 9), (255, 0, 0)),
    ],
    "door": [
        (rect(14, 6, 50, 58), (174, 182, 191)),
        (rect(19, 11, 45, 58), (42, 48, 55)),
        (lambda x, y: in_triangle(x, y, (19, 11), (38, 17), (38, 58)) or rect(19, 11, 38, 58)(x, y) and
         in_triangle(x, y, (19, 11), (38, 17), (19, 58)) or in_triangle(x, y, (19, 58), (38, 17), (38, 58)),
         (242, 244, 246)),
        (circle(34, 36, 2.5), (30, 35, 40)),
    ],
    # The keypads' editing keys, dark on their light keys.
    "eraser": [
        (lambda x, y: in_triangle(x, y, (8, 40), (30, 18), (56, 44)) or in_triangle(x, y, (8, 40), (56, 44), (34, 66)),
         (29, 37, 94)),
        (lambda x, y: in_triangle(x, y, (30, 18), (44, 4), (58, 30)) or in_triangle(x, y, (30, 18), (58, 30), (44, 44)),
         (255, 90, 90)),
        (rect(6, 56, 58, 59), (29, 37, 94)),
    ],
    "backspace": [
        (lambda x, y: in_triangle(x, y, (4, 32), (20, 12), (20, 52)) or rect(20, 12, 60, 52)(x, y), (29, 37, 94)),
        (stroke([(28, 22), (48, 42)], 6), (220, 220, 220)),
        (stroke([(48, 22), (28, 42)], 6), (220, 220, 220)),
    ],
    "delete": [
        (lambda x, y: in_triangle(x, y, (60, 32), (44, 12), (44, 52)) or rect(4, 12, 44, 52)(x, y), (29, 37, 94)),
        (stroke([(16, 22), (36, 42)], 6), (220, 220, 220)),
        (stroke([(36, 22), (16, 42)], 6), (220, 220, 220)),
    ],
    "left": [
        (lambda x, y: in_triangle(x, y, (6, 32), (30, 10), (30, 54)) or rect(28, 25, 58, 39)(x, y), (29, 37, 94)),
    ],
    "right": [
        (lambda x, y: in_triangle(x, y, (58, 32), (34, 10), (34, 54)) or rect(6, 25, 36, 39)(x, y), (29, 37, 94)),
    ],
}


def render(layers):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = None
                    for shape, rgb in layers:
                        if shape(x, y):
                            colour = rgb
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = acc[3]
            if n == 0:
                row += bytes(4)
            else:
                row += bytes([round(acc[0] / n), round(acc[1] / n), round(acc[2] / n),
                              round(255 * n / (SAMPLES * SAMPLES))])
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) +
            chunk(b"IEND", b""))


def write_icons(icons, folder):
    """Writes each icon as NAME.png into the folder given on the command
    line, else into resources/images/FOLDER."""
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources",
                                                             "images", folder)
    os.makedirs(out, exist_ok=True)
    for name, layers in icons.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(png(render(layers)))


if __name__ == "__main__":
    write_icons(ICONS, "dialogs")
