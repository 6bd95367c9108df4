#!/usr/bin/env python3
"""Writes the markup of the multimeter page (Page_DMM580.xaml), of its
twelve-tile variant (Page_DMM580_6channels.xaml) and the page's binding
table (dmm_page_elements.h: one enumerator and one {name, kind} row per
named element, in binding order). Every tile of the 24 layouts comes from
one template, so that the copies stay alike.

    dmm_page_markup.py OUT_DIR OUT_HEADER

The tree, the child order, the names and the texts bind the page's code
(children are addressed by index, a tile's position among its layout's
children gives its touch); sizes, colours and fonts are ours.
"""
import os
import sys

from ft_page_markup import write_if_changed

WIDTH = 1024
HEIGHT = 600
STATUS_HEIGHT = 59
TAB_HEIGHT = 40
HEADER_HEIGHT = 20
TILES_HEIGHT = 481
FONT = "Segoe UI Semibold"
TEXT = "#FFF2F4F6"
VALUE = "#FFFF3030"
LINE = "#FF3A414A"
PANEL = "#FF2A3037"
RATIO = (8, 35, 10, 10)

# Rows x columns, value / unit, name, min-max sizes, by tile count.
def layout_of(n):
    if n <= 2:
        return n, 1, 130, 50, 30, 26
    table = {3: (3, 1, 100, 30, 25, 26), 4: (4, 1, 85, 25, 20, 26), 5: (5, 1, 65, 25, 20, 26),
             6: (3, 2, 60, 25, 20, 15)}
    if n in table:
        return table[n]
    if n <= 8:
        return 4, 2, 60, 25, 20, 15
    if n <= 10:
        return 5, 2, 50, 25, 20, 15
    if n <= 12:
        return 6, 2, 50, 25, 18, 15
    if n <= 14:
        return 7, 2, 40, 20, 15, 15
    if n == 15:
        return 5, 3, 40, 20, 18, 10
    if n <= 18:
        return 6, 3, 40, 20, 18, 10
    if n <= 21:
        return 7, 3, 40, 20, 18, 10
    if n <= 23:
        return 8, 3, 35, 15, 14, 10
    return 8, 3, 26, 14, 14, 13


SEPARATORS = {1: 0, 6: 3, 7: 4, 8: 4, 9: 5, 10: 5, 11: 6, 12: 6, 22: 9, 23: 9, 24: 11}


def separators(n):
    if n in SEPARATORS:
        return SEPARATORS[n]
    if 2 <= n <= 5:
        return n - 1
    if 13 <= n <= 18:
        return 7
    return 8


# The longest texts of each kind: a value with its mark, an unit with an
# exponent prefix, a name of 26 characters, an extreme.
LONGEST = {"value": "=-0.000E+9", "unit": "V/m.s-1*nA", "name": "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "extreme": "-0.000E+9"}
# Advances of the bold face the renderer draws (DejaVu Sans Bold), in ems;
# a name of capitals averages 0.77.
ADVANCE = {"=": 0.838, "+": 0.838, "-": 0.415, ".": 0.380, "E": 0.683, "V": 0.774, "/": 0.365, "m": 1.042,
           "s": 0.595, "*": 0.523, "n": 0.712, "A": 0.774}
NAME_ADVANCE = 0.80
LINE_HEIGHT = 1.25


def width(kind, size):
    if kind == "name":
        return len(LONGEST[kind]) * NAME_ADVANCE * size
    return sum(ADVANCE.get(c, 0.696) for c in LONGEST[kind]) * size


def fits(kind, size, room, height):
    return width(kind, size) <= room and size * LINE_HEIGHT <= height


def fit(kind, size, width, height):
    """The size, lowered until the longest text of its kind fits the box."""
    while size > 6 and not fits(kind, size, width, height):
        size -= 1
    return size


out = []
bindings = []


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def line(depth, text):
    out.append("    " * depth + text)


def attrs(values):
    parts = []
    for key, value in values.items():
        if value is None:
            continue
        parts.append('%s="%s"' % (key.replace("__", ".").rstrip("_"), esc(str(value))))
    return (" " + " ".join(parts)) if parts else ""


def leaf(depth, tag, name=None, **values):
    line(depth, "<%s%s%s/>" % (tag, (' x:Name="%s"' % name) if name else "", attrs(values)))


def open_(depth, tag, name=None, **values):
    line(depth, "<%s%s%s>" % (tag, (' x:Name="%s"' % name) if name else "", attrs(values)))


def close(depth, tag):
    line(depth, "</%s>" % tag)


def definitions(depth, kind, sizes):
    tag = "Row" if kind == "row" else "Column"
    line(depth, "<Grid.%sDefinitions>" % tag)
    for s in sizes:
        line(depth + 1, '<%sDefinition %s="%s"/>' % (tag, "Height" if kind == "row" else "Width", s))
    line(depth, "</Grid.%sDefinitions>" % tag)


def bind(name, kind):
    bindings.append((name, kind))


def text(depth, where, value, size, colour=TEXT, align="Left", **extra):
    leaf(depth, "TextBlock", None, Text=value, FontFamily=FONT, FontWeight="Bold", FontSize=size, Foreground=colour,
         HorizontalAlignment=align, VerticalAlignment="Center", **where, **extra)


def tile(depth, names, row, column, n, samples):
    """A tile: short name, name, value grid (value, unit), background,
    three lines, minimum, maximum (children 0 to 8)."""
    rows_, cols, value, unit, name, extreme = layout_of(n)
    tile_w = WIDTH / cols
    tile_h = TILES_HEIGHT / rows_
    col_w = [tile_w * r / sum(RATIO) for r in RATIO]
    name = fit("name", name, col_w[1] + col_w[2] + col_w[3] - 8, tile_h / 3)
    body_h = tile_h - name * LINE_HEIGHT - 2
    value = fit("value", value, col_w[1] - 6, body_h * 0.72)
    unit = fit("unit", unit, col_w[1] - 6, body_h - value * LINE_HEIGHT)
    extreme = fit("extreme", extreme, col_w[2] - 4, body_h)
    short = fit("extreme", 16, col_w[0] * 2.0, tile_h)
    grid, values, button = names
    open_(depth, "Grid", grid, Grid__Row=row, Grid__Column=column, Margin="1")
    definitions(depth + 1, "row", ["Auto", "*"])
    definitions(depth + 1, "column", ["%d*" % r for r in RATIO])
    bind(grid, "Grid")
    leaf(depth + 1, "TextBlock", None, Grid__RowSpan=2, Text="A1" if samples else "", FontFamily=FONT,
         FontWeight="Bold", FontSize=min(short, 16), Foreground=TEXT, VerticalAlignment="Center", Margin="2,0,0,0")
    leaf(depth + 1, "TextBlock", None, Grid__Column=1, Grid__ColumnSpan=3, Text="Voie 1" if samples else "",
         FontFamily=FONT, FontWeight="Bold", FontSize=name, Foreground=TEXT, Margin="4,0,0,0")
    open_(depth + 1, "Grid", values, Grid__Row=1, Grid__Column=1, VerticalAlignment="Center")
    definitions(depth + 2, "row", ["Auto", "Auto"])
    leaf(depth + 2, "TextBlock", None, Text="-0.000E+9" if samples else "", FontFamily=FONT, FontWeight="Bold",
         FontSize=value, Foreground=VALUE, HorizontalAlignment="Center")
    leaf(depth + 2, "TextBlock", None, Grid__Row=1, Text="V/m.s-1*nA" if samples else "", FontFamily=FONT,
         FontWeight="Bold", FontSize=unit, Foreground=VALUE, HorizontalAlignment="Center")
    close(depth + 1, "Grid")
    leaf(depth + 1, "Rectangle", None, Grid__RowSpan=2, Grid__Column=1, Grid__ColumnSpan=3, Stroke=LINE,
         StrokeThickness=1)
    leaf(depth + 1, "Rectangle", None, Grid__Row=1, Grid__Column=1, Grid__ColumnSpan=3, Height=1, Fill=LINE,
         VerticalAlignment="Top")
    leaf(depth + 1, "Rectangle", None, Grid__Row=1, Grid__Column=2, Width=1, Fill=LINE, HorizontalAlignment="Left")
    leaf(depth + 1, "Rectangle", None, Grid__Row=1, Grid__Column=3, Width=1, Fill=LINE, HorizontalAlignment="Left")
    for c in (2, 3):
        leaf(depth + 1, "TextBlock", None, Grid__Row=1, Grid__Column=c, Text="-0.000E+9" if samples else "",
             FontFamily=FONT, FontWeight="Bold", FontSize=extreme, Foreground=TEXT, HorizontalAlignment="Center",
             VerticalAlignment="Center")
    close(depth, "Grid")
    leaf(depth, "Button", button, Grid__Row=row, Grid__Column=column, Opacity=0, MinHeight=0)


def layout(depth, grid_name, n, tile_names, visible):
    rows_, cols = layout_of(n)[:2]
    open_(depth, "Grid", grid_name, Grid__Row=3, Visibility=None if visible else "Collapsed")
    definitions(depth + 1, "row", ["*"] * rows_)
    definitions(depth + 1, "column", ["*"] * cols)
    bind(grid_name, "Grid")
    lines = separators(n)
    # The column lines first, then row lines down the first column.
    placed = 0
    for c in range(1, cols):
        if placed < lines:
            leaf(depth + 1, "Rectangle", None, Grid__Column=c, Grid__RowSpan=rows_, Width=1, Fill=LINE,
                 HorizontalAlignment="Left")
            placed += 1
    r = 1
    while placed < lines:
        leaf(depth + 1, "Rectangle", None, Grid__Row=min(r, rows_ - 1), Grid__ColumnSpan=cols, Height=1, Fill=LINE,
             VerticalAlignment="Top" if r < rows_ else "Bottom")
        placed += 1
        r += 1
    for k, names in enumerate(tile_names):
        tile(depth + 1, names, k % rows_, k // rows_, n, n != 24)
        bind(names[1], "Grid")
        bind(names[2], "Button")
    close(depth, "Grid")


def header_column(depth, name, column, lines):
    open_(depth, "Grid", name, Grid__Column=column)
    definitions(depth + 1, "column", ["%d*" % r for r in RATIO])
    bind(name, "Grid")
    for i in range(lines):
        leaf(depth + 1, "Rectangle", None, Grid__Column=min(i, 3), Width=1, Fill=LINE, HorizontalAlignment="Left")
    for c, caption in enumerate(("CH", "Valeur", "Min", "Max")):
        leaf(depth + 1, "TextBlock", None, Grid__Column=c, Text=caption, FontFamily=FONT, FontWeight="Bold",
             FontSize=13, Foreground=TEXT, HorizontalAlignment="Center", VerticalAlignment="Center")
    close(depth, "Grid")


def user_control(name):
    line(0, '<UserControl x:Class="QES.%s"' % name)
    line(1, 'xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"')
    line(1, 'xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"')
    line(1, 'xmlns:QES="clr-namespace:QES"')
    line(1, 'Width="%d" Height="%d">' % (WIDTH, HEIGHT))


def tab_bar(depth):
    open_(depth, "Grid", "grdTab", Grid__Row=1, Background=PANEL)
    definitions(depth + 1, "column", ["45", "45", "*", "*", "*", "45", "45"])
    bind("grdTab", "Grid")
    for name, column, image in (("btngrdLeft", 0, "left"), ("btngrdRight", 1, "right")):
        open_(depth + 1, "Button", name, Grid__Column=column, Style="{StaticResource Button_DarkTheme}", Width=32,
              Height=32, MinHeight=0, Padding="0")
        leaf(depth + 2, "Image", None, Source="Images/dialogs/%s.png" % image, Width=24, Height=24)
        close(depth + 1, "Button")
    leaf(depth + 1, "TextBlock", None, Grid__Column=2, Text="1-20", FontFamily=FONT, FontWeight="Bold", FontSize=18,
         Foreground=TEXT, HorizontalAlignment="Center", VerticalAlignment="Center")
    for name, column, image in (("btngrdLeft2", 5, "left"), ("btngrdRight2", 6, "right")):
        open_(depth + 1, "Button", name, Grid__Column=column, Style="{StaticResource Button_DarkTheme}", Width=32,
              Height=32, MinHeight=0, Padding="0")
        leaf(depth + 2, "Image", None, Source="Images/dialogs/%s.png" % image, Width=24, Height=24)
        close(depth + 1, "Button")
    leaf(depth + 1, "Button", "btnResetMinMax", Grid__Column=3, Style="{StaticResource Button_DarkTheme}",
         Content="Reset Min/Max", Width=160, Height=36, MinHeight=0, Padding="0", FontSize=13)
    open_(depth + 1, "Grid", "grdLogique_13", Grid__Column=4, VerticalAlignment="Center")
    definitions(depth + 2, "row", ["Auto", "Auto"])
    definitions(depth + 2, "column", ["16"] * 12)
    for i in range(12):
        leaf(depth + 2, "TextBlock", None, Grid__Column=i, Text=str(i + 1), FontSize=9, Foreground=TEXT,
             HorizontalAlignment="Center")
    open_(depth + 2, "Grid", "grdValeurLogique", Grid__Row=1, Grid__ColumnSpan=12)
    definitions(depth + 3, "column", ["16"] * 12)
    for i in range(12):
        leaf(depth + 3, "Rectangle", None, Grid__Column=i, Width=12, Height=12, Fill="#FF30D158", Opacity=0.15)
    close(depth + 2, "Grid")
    close(depth + 1, "Grid")
    close(depth, "Grid")
    for name in ("btngrdLeft", "btngrdRight", "btngrdLeft2", "btngrdRight2", "btnResetMinMax"):
        bind(name, "Button")
    bind("grdLogique_13", "Grid")
    bind("grdValeurLogique", "Grid")


def header_row(depth):
    open_(depth, "Grid", "grdAxisLabel", Grid__Row=2, Background=PANEL)
    definitions(depth + 1, "column", ["33*", "33*", "33*"])
    bind("grdAxisLabel", "Grid")
    header_column(depth + 1, "grdAxisLabelValue1", 0, 4)
    header_column(depth + 1, "grdAxisLabelValue2", 1, 4)
    header_column(depth + 1, "grdAxisLabelValue3", 2, 3)
    close(depth, "Grid")


def tile_names_24():
    names = [("grdDMMChannel%d" % k, "grdDMMValue%d" % k, "btngrdA%d" % k) for k in range(1, 21)]
    names += [("grdDMMChannelFA%d" % k, "grdDMMValueFA%d" % k, "btngrdFA%d" % k) for k in range(1, 5)]
    return names


def page():
    user_control("Page_DMM580")
    open_(1, "Grid", "grdDMM", Background="{StaticResource BackGroundBrush}")
    definitions(2, "row", [STATUS_HEIGHT, TAB_HEIGHT, HEADER_HEIGHT, TILES_HEIGHT])
    bind("grdDMM", "Grid")
    tab_bar(2)
    header_row(2)
    layout(2, "grdDMMValues", 24, tile_names_24(), True)
    for n in range(1, 24):
        names = [("grdDMMChannel%d1%d" % (n, k), "grdDMMValue%d1%d" % (n, k), "btngrdA%d1%d" % (n, k))
                 for k in range(1, n + 1)]
        layout(2, "grdDMMValues%dChannels" % n, n, names, False)
    leaf(2, "QES:Status", "usrStatusDMM", Height=STATUS_HEIGHT, VerticalAlignment="Top")
    bind("usrStatusDMM", "Status")
    close(1, "Grid")
    line(0, "</UserControl>")


def six_channel_page():
    """The fixed twelve-tile layout: a tab bar with two arrow images, the
    headers and 4 x 3 tiles, column by column."""
    global out
    out = []
    user_control("Page_DMM580_6channels")
    open_(1, "Grid", "grdDMM", Background="{StaticResource BackGroundBrush}")
    definitions(2, "row", [STATUS_HEIGHT, TAB_HEIGHT, HEADER_HEIGHT, TILES_HEIGHT])
    open_(2, "Grid", "grdTab", Grid__Row=1, Background=PANEL)
    definitions(3, "column", ["45", "*", "45"])
    leaf(3, "Image", None, Source="Images/dialogs/left.png", Width=24, Height=24)
    leaf(3, "TextBlock", None, Grid__Column=1, Text="1-20", FontFamily=FONT, FontWeight="Bold", FontSize=18,
         Foreground=TEXT, HorizontalAlignment="Center", VerticalAlignment="Center")
    leaf(3, "Image", None, Grid__Column=2, Source="Images/dialogs/right.png", Width=24, Height=24)
    close(2, "Grid")
    saved = list(bindings)
    header_row(2)
    open_(2, "Grid", "grdDMMValues", Grid__Row=3)
    definitions(3, "row", ["*"] * 4)
    definitions(3, "column", ["*"] * 3)
    for k in range(12):
        value_name = "grdDMMValue" if k == 4 else "grdDMMValue%d" % (k + 1)
        open_(3, "Grid", "grdDMMChannel%d" % (k + 1), Grid__Row=k % 4, Grid__Column=k // 4, Margin="1")
        definitions(4, "row", ["Auto", "*"])
        definitions(4, "column", ["%d*" % r for r in RATIO])
        text(4, {"Grid.RowSpan": 2}, "", 16)
        open_(4, "Grid", value_name, Grid__Column=1, Grid__ColumnSpan=3, Grid__RowSpan=2)
        definitions(5, "row", ["Auto", "*", "Auto"])
        text(5, {}, "", 14)
        text(5, {"Grid.Row": 1}, "", 30, VALUE, "Center")
        text(5, {"Grid.Row": 2}, "", 14, VALUE, "Center")
        close(4, "Grid")
        leaf(4, "Rectangle", None, Grid__RowSpan=2, Grid__Column=1, Grid__ColumnSpan=3, Stroke=LINE, StrokeThickness=1)
        leaf(4, "Rectangle", None, Grid__Row=1, Grid__Column=2, Width=1, Fill=LINE, HorizontalAlignment="Left")
        leaf(4, "Rectangle", None, Grid__Row=1, Grid__Column=3, Width=1, Fill=LINE, HorizontalAlignment="Left")
        text(4, {"Grid.Row": 1, "Grid.Column": 2}, "", 10, TEXT, "Center")
        text(4, {"Grid.Row": 1, "Grid.Column": 3}, "", 10, TEXT, "Center")
        close(3, "Grid")
    close(2, "Grid")
    leaf(2, "QES:Status", "usrStatusDMM", Height=STATUS_HEIGHT, VerticalAlignment="Top")
    close(1, "Grid")
    line(0, "</UserControl>")
    bindings[:] = saved
    return out


# The value strips ---------------------------------------------------------

STRIP_WIDTH = 263
STRIP_HEIGHT = 541
GREY = "#FF707070"
WHITE = "#FFFFFFFF"


def strip_cell(depth, name, column, first):
    """A cell: a rectangle behind, name, value, unit (children 0 to 3)."""
    open_(depth, "Grid", name, Grid__Column=column, Margin="2,0,2,0")
    definitions(depth + 1, "row", ["20", "16"])
    definitions(depth + 1, "column", ["Auto", "*"])
    leaf(depth + 1, "Rectangle", "___Rectangle__0" if first else None, Grid__RowSpan=2, Grid__ColumnSpan=2,
         Fill="#00000000")
    leaf(depth + 1, "TextBlock", "___TextBlock__1" if first else None, Text="A1 ", FontFamily=FONT,
         FontWeight="Bold", FontSize=13, Foreground=TEXT, VerticalAlignment="Center")
    leaf(depth + 1, "TextBlock", "TextBlock_3" if first else None, Grid__Column=1, Text="-0.000E+9", FontFamily=FONT,
         FontWeight="Bold", FontSize=13, Foreground=TEXT, HorizontalAlignment="Right", VerticalAlignment="Center")
    leaf(depth + 1, "TextBlock", "___TextBlock__2" if first else None, Grid__Row=1, Grid__Column=1,
         Text="V/m.s-1*nA", FontFamily=FONT, FontWeight="Bold", FontSize=10, Foreground=TEXT,
         HorizontalAlignment="Right", VerticalAlignment="Center")
    close(depth, "Grid")


def strip(name, inputs):
    """The side strip: edge lines, row lines, the page bar, the pair grids
    of the inputs then of the four function channels, the logic row."""
    global out
    out = []
    pairs = inputs // 2 + 2
    row_count = 14 if inputs == 20 else 11
    user_control(name)
    out[-1] = out[-1].replace('Width="%d" Height="%d"' % (WIDTH, HEIGHT),
                              'Width="%d" Height="%d"' % (STRIP_WIDTH, STRIP_HEIGHT))
    open_(1, "Grid", "grdBargraph", Background="#FF000000")
    definitions(2, "row", ["Auto"] * (row_count - 1) + ["*"])
    for align in ("Right", "Left"):
        leaf(2, "Rectangle", None, Grid__RowSpan=row_count, Width=1, Fill=WHITE, Opacity=0.5,
             HorizontalAlignment=align)
    lines = 13 if inputs == 20 else 9
    for i in range(lines):
        row = min(i + 1, pairs) if inputs == 20 else (i + 1 if i < 7 else row_count - 1)
        bottom = (inputs == 20 and i == lines - 1) or (inputs != 20 and i == lines - 1)
        leaf(2, "Rectangle", None, Grid__Row=row, Height=2, Fill=WHITE, Opacity=0.5,
             VerticalAlignment="Bottom" if bottom else "Top")
    open_(2, "Grid", "grdPageNavigation_0", Height=40, Background=GREY)
    definitions(3, "column", ["40", "*", "40"])
    for button, column, image in (("btngrdLeft", 0, "left"), ("btngrdRight", 2, "right")):
        if column == 2:
            leaf(3, "TextBlock", "LabelTitle_0", Grid__Column=1, Text="1-20", FontFamily=FONT, FontWeight="Bold",
                 FontSize=16, Foreground="#FFE2E2E2", HorizontalAlignment="Center", VerticalAlignment="Center")
        open_(3, "Button", button, Grid__Column=column, Style="{StaticResource Button_DarkTheme}", Width=32,
              Height=32, MinHeight=0, Padding="0")
        leaf(4, "Image", None, Source="Images/dialogs/%s.png" % image, Width=24, Height=24)
        close(3, "Button")
    close(2, "Grid")
    cells = ["A%d" % (k + 1) for k in range(inputs)] + ["FA%d" % (k + 1) for k in range(4)]
    for p in range(pairs):
        left, right = cells[2 * p], cells[2 * p + 1]
        index = p + 1 if p < inputs // 2 else 11 + p - inputs // 2
        open_(2, "Grid", "grd%s%s_%d" % (left, right, index), Grid__Row=p + 1, Height=38)
        definitions(3, "column", ["*", "*"])
        leaf(3, "Rectangle", None, Grid__Column=1, Width=1, Fill=WHITE, Opacity=0.5, HorizontalAlignment="Left")
        strip_cell(3, "grd%s_0" % left, 0, p == 0)
        leaf(3, "Button", "btngrd%s_5" % left, Grid__Column=0, Opacity=0, MinHeight=0)
        strip_cell(3, "grd%s_1" % right, 1, False)
        leaf(3, "Button", "btngrd%s_5" % right, Grid__Column=1, Opacity=0, MinHeight=0)
        close(2, "Grid")
    open_(2, "Grid", "grdLogique_13", Grid__Row=row_count - 1, Background=GREY, VerticalAlignment="Top")
    definitions(3, "row", ["Auto", "Auto"])
    open_(3, "Grid", "grdNumeroLogique", Width=222)
    definitions(4, "column", ["*"] * 12)
    for i in range(12):
        leaf(4, "TextBlock", None, Grid__Column=i, Text=str(i + 1), FontFamily=FONT, FontWeight="Bold", FontSize=13,
             Foreground="#FFE0E0E0", HorizontalAlignment="Center")
    for c, align in ((0, "Left"), (3, "Right"), (7, "Right"), (11, "Right")):
        leaf(4, "Rectangle", None, Grid__Column=c, Width=1, Fill="#FFE0E0E0", HorizontalAlignment=align)
    close(3, "Grid")
    open_(3, "Grid", "grdValeurLogique", Grid__Row=1, Width=233, Height=17)
    definitions(4, "column", ["*"] * 12)
    for i in range(12):
        leaf(4, "Rectangle", None, Grid__Column=i, Width=12, Height=12, Fill="#FF3C9FFF", Stroke="#FF287ED4")
    close(3, "Grid")
    leaf(3, "Button", "btngrdLogique_3", Grid__RowSpan=2, Opacity=0, MinHeight=0)
    close(2, "Grid")
    close(1, "Grid")
    line(0, "</UserControl>")
    return "\n".join(out) + "\n"


# The basic multimeter page -------------------------------------------------

BASIC_LABELS = ["Voie A1", "Voie A2", "Voie A3", "Voie A4", "Voie PT1", "Voie PT2", "Voie FA", "Voie FB", "Voie FC",
                "Voie FD"]
LOGIC_LEFT = [40, 90, 140, 190, 290, 340, 390, 440, 540, 590, 640, 690, 790, 840, 890, 940]


def basic_label(depth, name, where, text):
    open_(depth, "Grid", name, Height=20, VerticalAlignment="Top", HorizontalAlignment="Center", **where)
    leaf(depth + 1, "Rectangle", None, Fill="#FFC9C9C9", Opacity=0.6, RadiusX=4, RadiusY=4)
    leaf(depth + 1, "TextBlock", None, Text=text, FontFamily=FONT, FontWeight="Bold", FontSize=16, Foreground=WHITE,
         Margin="8,0,8,0", VerticalAlignment="Center")
    close(depth, "Grid")


def basic_page():
    """Ten tiles (border, label, button) two by two, the logic row, its label
    and button, the status bar: children 0 to 33."""
    global out
    out = []
    user_control("Page_DMM")
    open_(1, "Grid", "grdPgDMM", Background="{StaticResource BackGroundBrush}")
    definitions(2, "row", [STATUS_HEIGHT] + ["*"] * 6)
    definitions(2, "column", ["*", "*"])
    # The longest tile text: a function channel's short name, its mark and
    # value in exponent form and the longest unit, in half the width.
    longest = "FJ4 =-0.000E+9 V/m.s-1*nA"
    room = WIDTH / 2 - 16
    for k in range(10):
        where = {"Grid.Row": 1 + k // 2, "Grid.Column": k % 2}
        size = 32 if k == 0 else 48
        while sum(ADVANCE.get(c, 0.72) for c in longest) * size > room:
            size -= 1
        open_(2, "Border", None, BorderBrush="#FF515151", BorderThickness="4,26,4,4", Background="#FF000000",
              Margin="2", **where)
        leaf(3, "TextBlock", None, Text=BASIC_LABELS[k][5:], FontFamily=FONT, FontWeight="Bold", FontSize=size,
             Foreground=WHITE, VerticalAlignment="Center", HorizontalAlignment="Center")
        close(2, "Border")
        basic_label(2, None, where, BASIC_LABELS[k])
        leaf(2, "Button", "btngrdDMM_%d" % (3 * k + 2), Opacity=0, MinHeight=0, **where)
    open_(2, "Border", None, Grid__Row=6, Grid__ColumnSpan=2, BorderBrush="#FF515151", BorderThickness="4,26,4,4",
          Background="#FF000000", Margin="2")
    open_(3, "Grid", "grdLogique")
    for i, left in enumerate(LOGIC_LEFT):
        leaf(4, "TextBlock", None, Text="0", FontFamily=FONT, FontWeight="Bold", FontSize=40, Foreground=WHITE,
             HorizontalAlignment="Left", VerticalAlignment="Center", Margin="%d,0,0,0" % (left - 8))
    close(3, "Grid")
    close(2, "Border")
    basic_label(2, "grdEtiquetteLogique", {"Grid.Row": 6, "Grid.ColumnSpan": 2}, "?Voies logiques")
    leaf(2, "Button", "btngrdDMM_31", Grid__Row=6, Grid__ColumnSpan=2, Opacity=0, MinHeight=0)
    leaf(2, "QES:Status", "usrStatusDMM", Grid__ColumnSpan=2, Height=STATUS_HEIGHT)
    close(1, "Grid")
    line(0, "</UserControl>")
    return "\n".join(out) + "\n"


def header():
    lines = ["// Generated by tools/dmm_page_markup.py with Page_DMM580.xaml: the page's named",
             "// elements in binding order, each with the kind it is bound as.",
             "#pragma once", "", "enum DmmElement : int {"]
    seen = set()
    for index, (name, _) in enumerate(bindings):
        ident = "kDmm_" + name
        assert ident not in seen, name
        seen.add(ident)
        lines.append("    %s = %d," % (ident, index))
    lines.append("    kDmmElementCount = %d" % len(bindings))
    lines.append("};")
    lines.append("")
    lines.append("struct DmmElementRow {")
    lines.append("    const char* name;")
    lines.append("    const char* kind;")
    lines.append("};")
    lines.append("inline constexpr DmmElementRow kDmmElementRows[kDmmElementCount] = {")
    for name, kind in bindings:
        lines.append('    {"%s", "%s"},' % (name, kind))
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: dmm_page_markup.py OUT_DIR OUT_HEADER\n")
        return 2
    page()
    main_page = "\n".join(out) + "\n"
    if len(bindings) != 938:
        sys.stderr.write("dmm_page_markup.py: %d bound names, the page binds 938\n" % len(bindings))
        return 1
    six = "\n".join(six_channel_page()) + "\n"
    write_if_changed(os.path.join(sys.argv[1], "Page_DMM580.xaml"), main_page)
    write_if_changed(os.path.join(sys.argv[1], "Page_DMM580_6channels.xaml"), six)
    write_if_changed(os.path.join(sys.argv[1], "BargraphDMM.xaml"), strip("BargraphDMM", 20))
    write_if_changed(os.path.join(sys.argv[1], "Page_DMM.xaml"), basic_page())
    write_if_changed(os.path.join(sys.argv[1], "BargraphDMM10Channels.xaml"), strip("BargraphDMM10Channels", 10))
    write_if_changed(sys.argv[2], header())
    return 0


if __name__ == "__main__":
    sys.exit(main())
