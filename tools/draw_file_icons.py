#!/usr/bin/env python3
"""Draws the file window's icons of the file kinds, and the WLAN window's
signal icons (WiFi_1 to WiFi_4, one to four bars lit), as 64 x 64 PNG files
(resources/images/pictures/), which the program places on the flash disk as
"\\FlashDisk\\Pictures\\NAME.png" when they are missing there. Run it again
after changing a shape; the PNGs are kept in the tree."""
import math

from draw_dialog_icons import circle, in_triangle, rect, stroke, write_icons


def sine(x0, x1, mid, amplitude, periods):
    steps = 24
    return [(x0 + (x1 - x0) * i / steps, mid - amplitude * math.sin(2 * math.pi * periods * i / steps))
            for i in range(steps + 1)]


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


ICONS = {
    # An image file: a framed landscape.
    "photo": [
        (rect(4, 10, 60, 54), (220, 224, 228)),
        (rect(8, 14, 56, 50), (110, 180, 240)),
        (lambda x, y: 8 <= x <= 56 and y <= 50 and y >= 40 - 10 * math.sin((x - 8) / 48 * math.pi), (60, 160, 60)),
        (circle(44, 24, 5), (255, 210, 40)),
    ],
    # A configuration file: a parcel with its band.
    "package_utilities": [
        (lambda x, y: in_triangle(x, y, (8, 18), (32, 8), (56, 18)) or rect(8, 18, 56, 56)(x, y), (196, 140, 80)),
        (rect(8, 18, 56, 22), (150, 100, 55)),
        (rect(29, 8, 35, 56), (240, 220, 170)),
    ],
    # A recording: a trace on chart paper.
    "grapheft": [
        (rect(6, 6, 58, 58), (245, 245, 245)),
        (stroke([(10, 10), (10, 54), (54, 54)], 3), (60, 60, 60)),
        (stroke(sine(12, 54, 32, 14, 1.5), 4), (220, 40, 40)),
    ],
    # A power-analysis recording: a lightning bolt on a dark disc.
    "ModeEPA": [
        (circle(32, 32, 29), (40, 50, 70)),
        (lambda x, y: in_triangle(x, y, (36, 6), (18, 36), (32, 36)) or in_triangle(x, y, (32, 28), (46, 28), (26, 58)),
         (255, 210, 0)),
    ],
    # Any other file: a question mark.
    "interrogation": [
        (circle(32, 32, 29), (60, 159, 255)),
        (lambda x, y: ring(32, 23, 10, 6)(x, y) and not (x < 32 and y > 23), (242, 244, 246)),
        (stroke([(39, 30), (32, 36), (32, 42)], 6), (242, 244, 246)),
        (circle(32, 51, 3.8), (242, 244, 246)),
    ],
}


def signal_bars(lit):
    """Four bars rising to the right; the first `lit` of them lit."""
    layers = []
    for i in range(4):
        x0 = 6 + i * 14
        top = 46 - i * 12
        colour = (70, 200, 90) if i < lit else (120, 126, 134)
        layers.append((rect(x0, top, x0 + 10, 56), colour))
    return layers


for n in range(1, 5):
    ICONS["WiFi_%d" % n] = signal_bars(n)

if __name__ == "__main__":
    write_icons(ICONS, "pictures")
