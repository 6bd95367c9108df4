#!/usr/bin/env python3
"""Draws the pictures of the service screens (resources/images/service/): the
test pattern, a black-and-white checkerboard of 50-pixel squares, 1350 x 650,
and the padlock, battery and backlight symbols, 64 x 64. Run it again after
changing a shape; the PNGs are kept in the tree."""
import os
import struct
import sys
import zlib


def png(path, width, height, rows, colour):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    kind = 2 if colour else 0
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, kind, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


def icon(path, inside, rgb):
    rows = []
    for y in range(64):
        row = []
        for x in range(64):
            hits = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
            a = hits / 16
            back = (85, 90, 96)
            row += [round(back[k] * (1 - a) + rgb[k] * a) for k in range(3)]
        rows.append(row)
    png(path, 64, 64, rows, True)


def padlock(x, y):
    body = 14 <= x <= 50 and 28 <= y <= 56
    dx, dy = x - 32, y - 26
    r = (dx * dx + dy * dy) ** 0.5
    shackle = y <= 30 and 11 <= r <= 17 and (y <= 26 or abs(dx) >= 11)
    return body or shackle


def battery(x, y):
    outline = 6 <= x <= 54 and 18 <= y <= 46 and not (10 <= x <= 50 and 22 <= y <= 42)
    cap = 54 <= x <= 60 and 26 <= y <= 38
    charge = 14 <= x <= 40 and 26 <= y <= 38
    return outline or cap or charge


def backlight(x, y):
    dx, dy = x - 32, y - 32
    r = (dx * dx + dy * dy) ** 0.5
    if r <= 12:
        return True
    for k in range(8):
        import math
        a = k * math.pi / 4
        ux, uy = math.cos(a), math.sin(a)
        t = dx * ux + dy * uy
        if 17 <= t <= 27 and abs(-dx * uy + dy * ux) <= 2.2:
            return True
    return False


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images", "service")
    if len(sys.argv) > 1:
        folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rows = [[255 if ((x // 50) + (y // 50)) % 2 == 0 else 0 for x in range(1350)] for y in range(650)]
    png(os.path.join(folder, "checkerboard.png"), 1350, 650, rows, False)
    icon(os.path.join(folder, "padlock.png"), padlock, (240, 200, 60))
    icon(os.path.join(folder, "battery.png"), battery, (120, 220, 120))
    icon(os.path.join(folder, "backlight.png"), backlight, (250, 230, 120))


if __name__ == "__main__":
    main()
