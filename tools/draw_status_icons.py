#!/usr/bin/env python3
"""Draws the icons of the status bar, the home page and the cover page as
64 x 64 PNG files (resources/images/status/), with the shapes and the
painter of draw_dialog_icons.py. Run it again after changing a shape; the
PNGs are kept in the tree."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_dialog_icons import circle, in_triangle, rect, stroke, write_icons  # noqa: E402

LIGHT = (242, 244, 246)
GREY = (174, 182, 191)
DARK = (42, 48, 55)
BLUE = (60, 159, 255)
GREEN = (45, 181, 0)
RED = (255, 60, 60)
YELLOW = (255, 200, 0)


def tri(a, b, c):
    return lambda x, y: in_triangle(x, y, a, b, c)


def ring(cx, cy, r, width):
    inner, outer = circle(cx, cy, r - width), circle(cx, cy, r)
    return lambda x, y: outer(x, y) and not inner(x, y)


def frame(x0, y0, x1, y1, width):
    outer, inner = rect(x0, y0, x1, y1), rect(x0 + width, y0 + width, x1 - width, y1 - width)
    return lambda x, y: outer(x, y) and not inner(x, y)


# Each icon: layers painted in order, (shape, (r, g, b)).
ICONS = {
    # Acquisition modes.
    "chart_paper": [(rect(10, 6, 54, 58), LIGHT), (stroke([(14, 40), (24, 22), (34, 44), (44, 16), (50, 30)], 4), BLUE)],
    "table": [(rect(8, 10, 56, 54), LIGHT)] + [(rect(8, y, 56, y + 2), DARK) for y in (21, 32, 43)] +
             [(rect(30, 10, 32, 54), DARK)],
    "memory": [(rect(14, 12, 50, 52), GREY)] + [(rect(8, y, 56, y + 3), GREY) for y in (18, 28, 38, 46)] +
              [(rect(20, 18, 44, 46), DARK)],
    "double_memory": [(rect(6, 16, 30, 48), GREY), (rect(34, 16, 58, 48), GREY), (rect(11, 22, 25, 42), DARK),
                      (rect(39, 22, 53, 42), DARK)],
    "disk": [(circle(32, 32, 26), GREY), (circle(32, 32, 8), DARK), (circle(32, 32, 3), GREY)],
    "drives": [(rect(8, 12, 56, 28), GREY), (rect(8, 36, 56, 52), GREY), (circle(48, 20, 3), GREEN),
               (circle(48, 44, 3), GREEN)],
    "usb_key": [(rect(22, 4, 42, 16), GREY), (rect(16, 16, 48, 60), BLUE), (rect(26, 8, 30, 12), DARK),
                (rect(34, 8, 38, 12), DARK)],
    "template": [(stroke([(6, 24), (20, 14), (34, 24), (48, 14), (60, 24)], 3), GREEN),
                 (stroke([(6, 44), (20, 34), (34, 44), (48, 34), (60, 44)], 3), GREEN),
                 (stroke([(6, 34), (20, 24), (34, 34), (48, 24), (60, 34)], 4), LIGHT)],
    "network": [(stroke([(4, 32), (12, 14), (20, 32), (28, 50), (36, 32), (44, 14), (52, 32), (60, 50)], 4), YELLOW)],
    # Page keys.
    "ft": [(stroke([(8, 8), (8, 56), (58, 56)], 4), GREY),
           (stroke([(12, 40), (22, 24), (32, 36), (42, 16), (54, 28)], 4), BLUE)],
    "xy": [(stroke([(8, 8), (8, 56), (58, 56)], 4), GREY), (ring(34, 32, 18, 4), BLUE)],
    "multimeter": [(rect(12, 4, 52, 60), GREY), (rect(17, 9, 47, 26), DARK), (circle(32, 44, 9), DARK),
                   (stroke([(32, 44), (38, 38)], 3), LIGHT)],
    # Run keys.
    "start": [(tri((18, 8), (56, 32), (18, 56)), GREEN)],
    "stop": [(rect(12, 12, 52, 52), RED)],
    "play": [(tri((18, 8), (56, 32), (18, 56)), BLUE)],
    "record": [(circle(32, 32, 22), RED)],
    "eraser": [(tri((8, 40), (30, 18), (46, 34)), LIGHT), (tri((8, 40), (46, 34), (24, 56)), LIGHT),
               (tri((30, 18), (52, 4), (60, 22)), RED), (tri((30, 18), (60, 22), (46, 34)), RED)],
    "gear": [(circle(32, 32, 20), GREY)] + [(rect(28, 4, 36, 60), GREY), (rect(4, 28, 60, 36), GREY),
                                            (stroke([(12, 12), (52, 52)], 8), GREY),
                                            (stroke([(52, 12), (12, 52)], 8), GREY), (circle(32, 32, 8), DARK)],
    "camera": [(rect(6, 18, 58, 54), GREY), (rect(20, 10, 40, 18), GREY), (circle(32, 36, 13), DARK),
               (circle(32, 36, 8), BLUE)],
    "home": [(tri((32, 6), (60, 32), (4, 32)), LIGHT), (rect(12, 32, 52, 58), LIGHT), (rect(27, 40, 37, 58), DARK)],
    "local": [(stroke([(32, 8), (32, 34)], 6), LIGHT), (ring(32, 36, 22, 5), LIGHT), (rect(24, 4, 40, 18), DARK),
              (stroke([(32, 6), (32, 32)], 6), LIGHT)],
    "charging": [(tri((36, 2), (14, 36), (34, 34)), YELLOW), (tri((30, 30), (50, 28), (28, 62)), YELLOW)],
    # Home page groups.
    "configuration": [(rect(8, 12, 56, 16), GREY), (rect(8, 30, 56, 34), GREY), (rect(8, 48, 56, 52), GREY),
                      (circle(20, 14, 6), BLUE), (circle(42, 32, 6), BLUE), (circle(28, 50, 6), BLUE)],
    "trigger": [(stroke([(4, 50), (28, 50), (28, 14), (60, 14)], 4), LIGHT), (tri((28, 2), (36, 14), (20, 14)), RED)],
    "logic": [(stroke([(4, 24), (16, 24), (16, 8), (32, 8), (32, 24), (48, 24), (48, 8), (60, 8)], 4), GREEN),
              (stroke([(4, 56), (24, 56), (24, 40), (40, 40), (40, 56), (60, 56)], 4), GREEN)],
    "channels": [(stroke([(6, 14), (58, 14)], 5), BLUE), (stroke([(6, 32), (58, 32)], 5), YELLOW),
                 (stroke([(6, 50), (58, 50)], 5), GREEN)],
    "functions": [(stroke([(40, 6), (30, 8), (26, 58), (16, 60)], 5), LIGHT), (stroke([(16, 26), (44, 26)], 5), LIGHT)],
    "validation": [(frame(6, 6, 58, 58, 5), GREY), (stroke([(16, 32), (28, 44), (48, 18)], 7), GREEN)],
    # The cover page.
    "background": [(rect(0, 0, 64, 64), (30, 35, 40)), (tri((0, 64), (64, 20), (64, 64)), (36, 44, 54)),
                   (tri((0, 64), (64, 44), (64, 64)), (42, 52, 64))],
    "maker_logo": [(rect(2, 22, 62, 42), BLUE), (rect(8, 28, 56, 36), LIGHT)],
    "brand": [(stroke([(4, 40), (20, 24), (36, 36), (60, 12)], 6), BLUE)],
}


if __name__ == "__main__":
    write_icons(ICONS, "status")
