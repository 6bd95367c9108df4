#!/usr/bin/env python3
"""Writes the markup of the F(t) chart page (Page_Ft.xaml) and the page's
binding table (ft_page_elements.h: one enumerator and one {name, kind} row
per named element, in binding order) from the tables below, so that the
markup and the code that binds it cannot drift apart.

    ft_page_markup.py OUT_XAML OUT_HEADER

The tree, the child order, the names and the texts bind the page's code
(children are addressed by index); sizes, colours and fonts are ours.
"""
import sys

# Chart screens: columns of a value scale and rows of the top/bottom value
# panel, by the number of screens 1..10.
SCALE_COLUMNS = [14, 7, 5, 4, 3, 3, 2, 2, 2, 2]
MINMAX_ROWS = [14, 7, 5, 4, 3, 3, 2, 2, 2, 2]

# Geometry (pixels): status bar, value panel, button bar, scale column and
# time axis. The trace area is 512 rows high, a whole number of the trace
# view's 8-row steps.
STATUS_HEIGHT = 59
PANEL_WIDTH = 263
STRIP_WIDTH = 52
BAR_WIDTH = 185
SCALE_WIDTH = 72
AXIS_HEIGHT = 29
BAR_BUTTON_HEIGHT = 50

# The tool bar: the grid row of each child (children sharing a row are
# never both shown, or stand side by side), and its markup caption.
TOOL_ROWS = {
    0: (0, 0, 2), 1: (1, 0, 2), 2: (2, 0, 2), 3: (3, 0, 2), 4: (3, 0, 2), 5: (4, 0, 2), 6: (5, 0, 2),
    7: (6, 0, 2), 8: (7, 0, 1), 9: (7, 1, 1), 10: (8, 0, 2), 11: (9, 0, 2), 12: (10, 0, 2),
    13: (11, 0, 1), 14: (11, 1, 1), 15: (12, 0, 2), 16: (13, 0, 2), 17: (14, 0, 2), 18: (15, 0, 1),
    19: (15, 1, 1), 20: (16, 0, 1), 21: (16, 1, 1), 22: (17, 0, 1), 23: (17, 1, 1), 24: (17, 0, 1),
    25: (17, 1, 1), 26: (18, 0, 1), 27: (18, 1, 1), 28: (19, 0, 2),
}
TOOL_ROW_COUNT = 20
# Captions the set-up and the refreshers do not write: signs that read the
# same in every language.
TOOL_SYMBOLS = {8: "|  |", 9: "=", 10: "A1", 13: "-", 14: "+", 17: "A1", 18: "\u25B2", 19: "\u25BC",
                20: "\u25C0", 21: "\u25B6", 22: "\u2191", 23: "\u2193", 26: "Max.", 27: "Min.", 28: "\u21BA"}

out = []
bindings = []  # (name, kind) in binding order
strips = []  # (tile names, button names) of each value panel, slot by slot


def esc(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
            .replace("\n", "&#10;"))


def attrs(**values):
    parts = []
    for key, value in values.items():
        if value is None:
            continue
        key = key.replace("__", ".").rstrip("_")
        parts.append('%s="%s"' % (key, esc(str(value))))
    return (" " + " ".join(parts)) if parts else ""


def line(depth, text):
    out.append("    " * depth + text)


def leaf(depth, tag, name=None, **values):
    line(depth, "<%s%s%s/>" % (tag, (' x:Name="%s"' % name) if name else "", attrs(**values)))


def open_(depth, tag, name=None, **values):
    line(depth, "<%s%s%s>" % (tag, (' x:Name="%s"' % name) if name else "", attrs(**values)))


def close(depth, tag):
    line(depth, "</%s>" % tag)


def rows(depth, heights, tag="Grid"):
    line(depth, "<%s.RowDefinitions>" % tag)
    for h in heights:
        line(depth + 1, '<RowDefinition Height="%s"/>' % h)
    line(depth, "</%s.RowDefinitions>" % tag)


def columns(depth, widths, tag="Grid"):
    line(depth, "<%s.ColumnDefinitions>" % tag)
    for w in widths:
        line(depth + 1, '<ColumnDefinition Width="%s"/>' % w)
    line(depth, "</%s.ColumnDefinitions>" % tag)


def bind(name, kind):
    bindings.append((name, kind))


# ------------------------------------------------------------ value panel
def tile(depth, name, first_named, names, row, column):
    """A tile: colour rectangle, label, value, unit (children 0-3)."""
    open_(depth, "Grid", name, Grid__Row=row, Grid__Column=column, Margin="1")
    columns(depth + 1, ["4", "*"])
    rows(depth + 1, ["*", "*"])
    rect, label, value, unit = names if first_named else (None, None, None, None)
    leaf(depth + 1, "Rectangle", rect, Grid__RowSpan=2, Fill="#FF3C9FFF")
    leaf(depth + 1, "TextBlock", label, Grid__Column=1, Text="A2 ", FontSize=12, FontWeight="Bold",
         Foreground="#FFF2F4F6", HorizontalAlignment="Left", VerticalAlignment="Center", Margin="3,0,0,0")
    leaf(depth + 1, "TextBlock", value, Grid__Column=1, Text="= 0", FontSize=12,
         Foreground="#FFF2F4F6", HorizontalAlignment="Right", VerticalAlignment="Center", Margin="0,0,2,0")
    leaf(depth + 1, "TextBlock", unit, Grid__Column=1, Grid__Row=1, Text="V", FontSize=11,
         Foreground="#FFAEB6BF", HorizontalAlignment="Right", VerticalAlignment="Center", Margin="0,0,2,0")
    close(depth, "Grid")
    bind(name, "Grid")
    if first_named:
        bind(rect, "Rectangle")
        bind(label, "TextBlock")
        bind(value, "TextBlock")
        bind(unit, "TextBlock")


def panel(depth, name, hide_name, nav, left, title, right, pairs, logic, tile_suffixes, button_suffix,
          first_names, borders, visible):
    count = len(pairs)
    open_(depth, "Grid", name, Grid__Row=1, Grid__Column=0, Width=PANEL_WIDTH, Background="#FF2A3037",
          Visibility=None if visible else "Collapsed")
    rows(depth + 1, ["44"] + ["*"] * count + ["44"])
    bind(name, "Grid")
    leaf(depth + 1, "Button", hide_name, Grid__Row=count + 1, Style="{StaticResource Button_DarkTheme}",
         Content="\u25C0", FontSize=16, MinHeight=44, Width=44, Padding="0", HorizontalAlignment="Right",
         Margin="0,0,2,0")
    bind(hide_name, "Button")
    for i in range(borders):
        leaf(depth + 1, "Border", None, Grid__Row=min(i + 1, count), BorderBrush="#FF3A414A",
             BorderThickness="0,0,0,1", IsHitTestVisible="False")
    open_(depth + 1, "Grid", nav, Grid__Row=0)
    columns(depth + 2, ["48", "*", "48"])
    leaf(depth + 2, "Button", left, Style="{StaticResource Button_DarkTheme}", Content="\u25C0", FontSize=16,
         MinHeight=44, Padding="0", Margin="2")
    leaf(depth + 2, "TextBlock", title, Grid__Column=1, Text="1-20", FontSize=14, FontWeight="Bold",
         Foreground="#FFF2F4F6", HorizontalAlignment="Center", VerticalAlignment="Center")
    leaf(depth + 2, "Button", right, Grid__Column=2, Style="{StaticResource Button_DarkTheme}", Content="\u25B6",
         FontSize=16, MinHeight=44, Padding="0", Margin="2")
    close(depth + 1, "Grid")
    bind(nav, "Grid")
    bind(left, "Button")
    bind(title, "TextBlock")
    bind(right, "Button")
    tiles, buttons = [], []
    strips.append((tiles, buttons))
    for index, (pair, a, b) in enumerate(pairs):
        open_(depth + 1, "Grid", pair, Grid__Row=index + 1)
        columns(depth + 2, ["*", "*"])
        bind(pair, "Grid")
        leaf(depth + 2, "Border", None, Grid__ColumnSpan=2, BorderBrush="#FF3A414A", BorderThickness="0",
             IsHitTestVisible="False")
        for column, channel in enumerate((a, b)):
            tile_name = "grd%s_%d" % (channel, tile_suffixes[column])
            button_name = "btngrd%s_%d" % (channel, button_suffix)
            tile(depth + 2, tile_name, index == 0 and column == 0, first_names, 0, column)
            leaf(depth + 2, "Button", button_name, Grid__Column=column, Opacity=0, MinHeight=0)
            bind(button_name, "Button")
            tiles.append(tile_name)
            buttons.append(button_name)
        close(depth + 1, "Grid")
    lgrid, numbers, lamps, lbutton = logic
    open_(depth + 1, "Grid", lgrid, Grid__Row=count + 1, Margin="0,0,48,0")
    rows(depth + 2, ["*", "*"])
    open_(depth + 2, "Grid", numbers, Grid__Row=0)
    columns(depth + 3, ["*"] * 12)
    for k in range(4):
        leaf(depth + 3, "Border", None, Grid__Column=k * 3, Grid__ColumnSpan=3, BorderBrush="#FF3A414A",
             BorderThickness="0,0,1,0")
    for k in range(12):
        leaf(depth + 3, "TextBlock", None, Grid__Column=k, Text=str(k + 1), FontSize=9, Foreground="#FFAEB6BF",
             HorizontalAlignment="Center")
    close(depth + 2, "Grid")
    open_(depth + 2, "Grid", lamps, Grid__Row=1)
    columns(depth + 3, ["*"] * 12)
    for k in range(12):
        leaf(depth + 3, "Rectangle", None, Grid__Column=k, Fill="#FF2DB500", Margin="2", Opacity="0.15")
    close(depth + 2, "Grid")
    leaf(depth + 2, "Button", lbutton, Grid__RowSpan=2, Opacity=0, MinHeight=0)
    close(depth + 1, "Grid")
    bind(lgrid, "Grid")
    bind(numbers, "Grid")
    bind(lamps, "Grid")
    bind(lbutton, "Button")
    close(depth, "Grid")


def pairs24():
    names = []
    for k in range(10):
        names.append(("grdA%dA%d_%d" % (2 * k + 1, 2 * k + 2, k + 1), "A%d" % (2 * k + 1), "A%d" % (2 * k + 2)))
    names.append(("grdFA1FA2_11", "FA1", "FA2"))
    names.append(("grdFA3FA4_12", "FA3", "FA4"))
    return names


def pairs14():
    names = []
    for k in range(5):
        names.append(("grdA%dA%d_%d" % (2 * k + 1, 2 * k + 2, k + 2), "A%d" % (2 * k + 1), "A%d" % (2 * k + 2)))
    names.append(("grdFA1FA2_12", "FA1", "FA2"))
    names.append(("grdFA3FA4_13", "FA3", "FA4"))
    return names


def scale_unit_name(k, n, j):
    if k == 4 and n == 8 and j == 0:
        return "txtgrdFt_4_8_2"
    return "txtgrdFt%d_%d_%d" % (k, n, 3 * j + 2)


# ------------------------------------------------------------------ chart
def chart(depth):
    open_(depth, "Grid", "grdFt", Grid__Row=1, Grid__Column=1, Margin="4,0,0,0")
    columns(depth + 1, [SCALE_WIDTH, "*"])
    rows(depth + 1, ["*", AXIS_HEIGHT])
    leaf(depth + 1, "Rectangle", "recgrdFt_1", Grid__RowSpan=2, Grid__ColumnSpan=2, Fill="#FF000000")
    leaf(depth + 1, "Image", "ImageVoies", Grid__Column=1, Width=1024, Height=600, Stretch="None",
         HorizontalAlignment="Left", VerticalAlignment="Top")
    for n in range(1, 11):
        open_(depth + 1, "Grid", "grd%dReticule" % n, Grid__Column=1, IsHitTestVisible="False",
              HorizontalAlignment="Left", Visibility=None if n == 1 else "Collapsed")
        columns(depth + 2, ["*"] * 10)
        rows(depth + 2, ["*"] * n)
        for c in range(10):
            leaf(depth + 2, "Border", None, Grid__Column=c, Grid__RowSpan=n, BorderBrush="#FF606060",
                 BorderThickness="1,0,0,0")
        for r in range(n):
            leaf(depth + 2, "Border", None, Grid__Row=r, Grid__ColumnSpan=10, BorderBrush="#FF606060",
                 BorderThickness="0,1,0,0")
        close(depth + 1, "Grid")
    # Masks the bitmap where it runs past the trace area.
    leaf(depth + 1, "Rectangle", None, Grid__Row=1, Grid__ColumnSpan=2, Fill="#FF000000")
    open_(depth + 1, "Grid", "grdEchelleXFt", Grid__Row=1, Grid__Column=1, Margin="0,0,-100,0",
          IsHitTestVisible="False")
    columns(depth + 2, ["*"] * 11)
    for i in range(11):
        span = 5 if i == 5 else 1
        leaf(depth + 2, "TextBlock", None, Grid__Column=3 if i == 5 else i, Grid__ColumnSpan=span,
             Text=str(10 * i), FontSize=12, Foreground="#FFF2F4F6", HorizontalAlignment="Center",
             VerticalAlignment="Center")
    close(depth + 1, "Grid")
    echelle_y(depth + 1)
    minmax(depth + 1)
    leaf(depth + 1, "Grid", "grdVoieFt", Grid__Column=1, IsHitTestVisible="False")
    for place, align in (("H", "Top"), ("M", "Top"), ("L", "Bottom")):
        leaf(depth + 1, "Grid", "grdVoieLogique" + place, Grid__Column=1, VerticalAlignment=align,
             Height=80, Visibility="Collapsed", IsHitTestVisible="False")
        open_(depth + 1, "Grid", "grdNomLogique" + place, Grid__Column=0, VerticalAlignment=align, Height=80,
              Visibility="Collapsed", IsHitTestVisible="False")
        for i in range(16):
            leaf(depth + 2, "TextBlock", None, Text="Log %d" % (i + 1), FontSize=9, Foreground="#FFF2F4F6",
                 Visibility="Collapsed")
        close(depth + 1, "Grid")
    mesure(depth + 1)
    open_(depth + 1, "Grid", "grdCalculFt", Grid__RowSpan=2, Grid__ColumnSpan=2, Margin="4,400,0,0",
          HorizontalAlignment="Left", VerticalAlignment="Top", Background="#C02A3037")
    rows(depth + 2, ["Auto"] * 5)
    for i in range(5):
        leaf(depth + 2, "TextBlock", None, Grid__Row=i, Text="", FontSize=13, Foreground="#FFF2F4F6",
             Margin="4,1,4,1")
    close(depth + 1, "Grid")
    open_(depth + 1, "Grid", "grdPlay", Grid__Column=1, HorizontalAlignment="Center", VerticalAlignment="Center",
          Background="#C02A3037")
    columns(depth + 2, ["Auto", "Auto"])
    leaf(depth + 2, "TextBlock", None, Text="Calcul en cours :", FontSize=18, Foreground="#FFF2F4F6",
         Margin="8")
    leaf(depth + 2, "TextBlock", None, Grid__Column=1, Text="0 %", FontSize=18, Foreground="#FFF2F4F6",
         Margin="8")
    close(depth + 1, "Grid")
    for name in ("plnCurseur1", "plnCurseur2", "plnMesure"):
        leaf(depth + 1, "Polyline", name, Grid__Column=1, StrokeThickness=2, Visibility="Collapsed")
    for name in ("txtCurseurFt", "txtCurseurV1", "txtCurseurV2"):
        leaf(depth + 1, "TextBlock", name, Grid__Column=1, Text="Curseur", FontSize=12, Foreground="#FFF2F4F6",
             HorizontalAlignment="Left", VerticalAlignment="Top", Visibility="Collapsed")
    leaf(depth + 1, "Polyline", "plnTrigger", Grid__Column=1, StrokeThickness=2, Stroke="#FFFF0000",
         Visibility="Collapsed")
    leaf(depth + 1, "Button", "btnPleinEcranFt", Grid__ColumnSpan=2, Style="{StaticResource Button_DarkTheme}",
         Content="\u2715", Width=56, Height=48, HorizontalAlignment="Right", VerticalAlignment="Top",
         Visibility="Collapsed")
    close(depth, "Grid")


def echelle_y(depth):
    open_(depth, "Grid", "grdEchelleYFt", Grid__ColumnSpan=2, IsHitTestVisible="False")
    for n in range(1, 11):
        open_(depth + 1, "Grid", None, Visibility=None if n == 1 else "Collapsed")
        rows(depth + 2, ["*"] * n)
        for k in range(1, n + 1):
            c = SCALE_COLUMNS[n - 1]
            open_(depth + 2, "Grid", "grdFt%d_%d" % (k, n), Grid__Row=k - 1)
            columns(depth + 3, ["Auto"] * c + ["*"])
            for j in range(c):
                leaf(depth + 3, "Rectangle", None, Grid__Column=j, Width=2, HorizontalAlignment="Right",
                     Fill="#FF606060", Visibility="Collapsed")
                # Twenty half steps: graduation t stands centred on the
                # boundary of rows 2t - 1 and 2t, the height where the trace
                # draws its value; the two end ones stay inside the screen,
                # their edge on the screen's edge. They end clear of the axis
                # line at the column's right.
                open_(depth + 3, "Grid", None, Grid__Column=j, Width=SCALE_WIDTH - 8, Margin="0,0,4,0",
                      Visibility="Collapsed")
                rows(depth + 4, ["*"] * 20)
                for t in range(11):
                    place = {0: (0, 1, "Top"), 10: (19, 1, "Bottom")}.get(t, (2 * t - 1, 2, "Center"))
                    leaf(depth + 4, "TextBlock", None, Grid__Row=place[0], Grid__RowSpan=place[1],
                         Text=str(500 - 100 * t), FontSize=10, Foreground="#FFF2F4F6", HorizontalAlignment="Right",
                         VerticalAlignment=place[2])
                close(depth + 3, "Grid")
                leaf(depth + 3, "TextBlock", scale_unit_name(k, n, j), Grid__Column=c, Text="", FontSize=11,
                     Foreground="#FFF2F4F6", HorizontalAlignment="Left", VerticalAlignment="Top",
                     Margin="4,2,0,0", Visibility="Collapsed")
            close(depth + 2, "Grid")
        close(depth + 1, "Grid")
    close(depth, "Grid")


def minmax(depth):
    open_(depth, "Grid", "grdMinMaxFt", Grid__Column=0, IsHitTestVisible="False", Visibility="Collapsed")
    for n in range(1, 11):
        open_(depth + 1, "Grid", None, Visibility=None if n == 1 else "Collapsed")
        rows(depth + 2, ["*"] * n)
        r = MINMAX_ROWS[n - 1]
        size = 10 if n < 5 else 9
        for k in range(1, n + 1):
            for name, align in (("grdMax%d_%d" % (k, n), "Top"), ("grdMin%d_%d" % (k, n), "Bottom")):
                open_(depth + 2, "Grid", name, Grid__Row=k - 1, VerticalAlignment=align)
                rows(depth + 3, ["Auto"] * r)
                for t in range(r):
                    leaf(depth + 3, "TextBlock", None, Grid__Row=t, Text="", FontSize=size,
                         Foreground="#FFF2F4F6", HorizontalAlignment="Right", Margin="0,0,4,0",
                         Visibility="Collapsed")
                close(depth + 2, "Grid")
        close(depth + 1, "Grid")
    close(depth, "Grid")


def mesure(depth):
    """Children c x 15 + r: the four columns of the power layout; children
    0-3 are also the header row of the channel layout."""
    open_(depth, "Grid", "grdMesureFt", Grid__Column=1, HorizontalAlignment="Left", VerticalAlignment="Top",
          Margin="8,8,0,0", Background="#E02A3037")
    rows(depth + 1, ["Auto"] * 26)
    columns(depth + 1, ["Auto"] * 4)
    headers = ["", "T1", "T2", "T2-T1"]
    for i in range(60):
        text = headers[i] if i < 4 else ""
        row, column = (0, i) if i < 4 else (i % 15, i // 15)
        leaf(depth + 1, "TextBlock", None, Grid__Row=row, Grid__Column=column, Text=text, FontSize=12,
             Foreground="#FFF2F4F6", Margin="4,1,4,1")
    close(depth, "Grid")


# ----------------------------------------------------------------- bars
def tool_bar(depth):
    open_(depth, "Grid", "grdBoutonsFt", Grid__Row=1, Grid__Column=2, Width=BAR_WIDTH, Background="#FF1E2328")
    rows(depth + 1, ["Auto"] * TOOL_ROW_COUNT)
    columns(depth + 1, ["*", "*"])
    for i in range(29):
        row, column, span = TOOL_ROWS[i]
        # Child 0 is shown from the markup; the situations show the others.
        common = dict(Grid__Row=row, Grid__Column=column, Grid__ColumnSpan=span, Height=BAR_BUTTON_HEIGHT,
                      Margin="2", Visibility=None if i == 0 else "Collapsed")
        caption = TOOL_SYMBOLS.get(i, "")
        if i <= 17 or i >= 26:
            leaf(depth + 1, "Button", "btngrdBoutonFt_%d" % i, Style="{StaticResource Button_DarkTheme_Menu}",
                 Content=caption, FontSize=14, MinHeight=44, Padding="6,1,2,1", **common)
        elif i <= 21:
            leaf(depth + 1, "RepeatButton", "rbtngrdBoutonFt_%d" % i, Style="{StaticResource RepeatButtonStyleDark}",
                 Content=caption, FontSize=18, MinHeight=44, MinWidth=44, **common)
        elif i <= 23:
            leaf(depth + 1, "RadioButton", "rbtgrdBoutonFt_%d" % i, Style="{StaticResource RadioButtonGros}",
                 GroupName="grpFront", Content=caption, MinHeight=44, Padding="36,0,0,0", **common)
        else:
            image = dict(common, Height=28, Margin="8,0,0,0")
            leaf(depth + 1, "Image", None, Width=28, HorizontalAlignment="Left", IsHitTestVisible="False", **image)
    close(depth, "Grid")
    bind("grdBoutonsFt", "Grid")
    for i in range(18):
        bind("btngrdBoutonFt_%d" % i, "Button")
    for i in range(18, 22):
        bind("rbtngrdBoutonFt_%d" % i, "RepeatButton")
    for i in (22, 23):
        bind("rbtgrdBoutonFt_%d" % i, "RadioButton")
    for i in (26, 27, 28):
        bind("btngrdBoutonFt_%d" % i, "Button")


TEMPLATE_REPEAT = (3, 4, 6, 7, 9, 10, 12, 13)
TEMPLATE_TEXT = {3: "\u25C0", 4: "\u25B6", 6: "\u25C0", 7: "\u25B6", 9: "\u25BC", 10: "\u25B2", 12: "\u25BC",
                 13: "\u25B2"}


def template_bar(depth):
    open_(depth, "Grid", "grdBoutonsGabarit", Grid__Row=1, Grid__Column=2, Width=BAR_WIDTH,
          Background="#FF1E2328", Visibility="Collapsed")
    rows(depth + 1, ["Auto"] * 10)
    columns(depth + 1, ["*", "*"])
    row = 0
    names = []
    for i in range(15):
        if i in TEMPLATE_REPEAT:
            first = i in (3, 6, 9, 12)
            name = "rbtngrdBoutonsGabarit_%d" % i
            leaf(depth + 1, "RepeatButton", name, Style="{StaticResource RepeatButtonStyleDark}",
                 Content=TEMPLATE_TEXT[i], Grid__Row=row, Grid__Column=0 if first else 1, Height=BAR_BUTTON_HEIGHT,
                 Margin="2", MinHeight=44)
            if not first:
                row += 1
            names.append((name, "RepeatButton"))
        else:
            name = "btngrdBoutonsGabarit_%d" % i
            leaf(depth + 1, "Button", name, Style="{StaticResource Button_DarkTheme_Menu}", Content="",
                 Grid__Row=row, Grid__ColumnSpan=2, Height=BAR_BUTTON_HEIGHT, Margin="2", FontSize=14,
                 MinHeight=44, Padding="6,1,2,1")
            row += 1
            names.append((name, "Button"))
    close(depth, "Grid")
    bind("grdBoutonsGabarit", "Grid")
    for name, kind in names:
        bind(name, kind)


def slider(depth):
    open_(depth, "Grid", "grdSlider", Grid__Row=1, Grid__Column=1, VerticalAlignment="Bottom", Height=52,
          Margin="%d,0,0,%d" % (SCALE_WIDTH + 4, AXIS_HEIGHT), Background="#FF2A3037", Visibility="Collapsed")
    columns(depth + 1, ["52", "*", "52", "Auto", "Auto"])
    leaf(depth + 1, "RepeatButton", "rbtngrdSlider_0", Style="{StaticResource RepeatButtonStyleDark}",
         Content="\u25C0", Margin="2")
    leaf(depth + 1, "Slider", "sldgrdSlider_1", Grid__Column=1, Style="{StaticResource SliderGrand}", Minimum=0,
         Maximum=1000, VerticalAlignment="Center", Margin="4,0,4,0")
    leaf(depth + 1, "RepeatButton", "rbtngrdSlider_2", Grid__Column=2, Style="{StaticResource RepeatButtonStyleDark}",
         Content="\u25B6", Margin="2")
    leaf(depth + 1, "Button", "btngrdSlider_3", Grid__Column=3, Style="{StaticResource Button_DarkTheme}",
         Content="\u2194", Width=56, Margin="2", MinHeight=44)
    leaf(depth + 1, "Button", "btngrdSlider_4", Grid__Column=4, Style="{StaticResource Button_DarkTheme}",
         Content="\u2630", Width=56, Margin="2", MinHeight=44)
    close(depth, "Grid")
    for name, kind in (("grdSlider", "Grid"), ("rbtngrdSlider_0", "RepeatButton"), ("sldgrdSlider_1", "Slider"),
                       ("rbtngrdSlider_2", "RepeatButton"), ("btngrdSlider_3", "Button"),
                       ("btngrdSlider_4", "Button")):
        bind(name, kind)


def page():
    line(0, "<!-- Generated by tools/ft_page_markup.py: edit the script, not this file. -->")
    line(0, '<UserControl x:Class="QES.Page_Ft"')
    line(1, 'xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"')
    line(1, 'xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"')
    line(1, 'xmlns:QES="clr-namespace:QES"')
    line(1, 'Width="1024" Height="600">')
    open_(1, "Grid", "grdPgFT", Background="{StaticResource BackGroundBrush}")
    rows(2, ["Auto", "*"])
    columns(2, ["Auto", "*", "Auto"])
    bind("grdPgFT", "Grid")
    # 0: the strip shown in place of the value panel.
    open_(2, "Grid", "grdBargraphCollapsed", Grid__Row=1, Width=STRIP_WIDTH, Background="#FF2A3037",
          Visibility="Collapsed")
    leaf(3, "Button", "btngrdDisplayDMM", Style="{StaticResource Button_DarkTheme}", Content="\u25B6", FontSize=16,
         MinHeight=44, Height=88, Padding="0", Margin="4", VerticalAlignment="Top")
    close(2, "Grid")
    bind("grdBargraphCollapsed", "Grid")
    bind("btngrdDisplayDMM", "Button")
    # 1 and 2: the value panels of 24 and 14 tiles.
    panel(2, "grdBargraph", "btngrdHideDMM", "grdPageNavigation_0", "btngrdLeft", "LabelTitle_0", "btngrdRight",
          pairs24(), ("grdLogique_13", "grdNumeroLogiqueDMM", "grdValeurLogiqueDMM", "btngrdLogique_3"), (0, 1), 5,
          ("___Rectangle__0", "___TextBlock__1", "TextBlock_3", "___TextBlock__2"), 15, True)
    panel(2, "grdBargraph10", "btngrdHideDMM2", "grdPageNavigation_1", "btngrdLeft1", "LabelTitle_1", "btngrdRight1",
          pairs14(), ("grdLogique_14", "grdNumeroLogique", "grdValeurLogique", "btngrdLogique_4"), (1, 2), 6,
          ("___Rectangle__1", "___TextBlock__3", "TextBlock_4", "___TextBlock__4"), 11, False)
    leaf(2, "Rectangle", "backgroundDMM", Grid__RowSpan=2, Grid__ColumnSpan=3, Fill="{StaticResource BackGroundBrush}",
         Visibility="Collapsed")
    bind("backgroundDMM", "Rectangle")
    chart(2)
    bind("grdFt", "Grid")
    bind("recgrdFt_1", "Rectangle")
    bind("ImageVoies", "Image")
    for n in range(1, 11):
        bind("grd%dReticule" % n, "Grid")
    bind("grdEchelleXFt", "Grid")
    bind("grdEchelleYFt", "Grid")
    for n in range(1, 11):
        for k in range(1, n + 1):
            bind("grdFt%d_%d" % (k, n), "Grid")
            for j in range(SCALE_COLUMNS[n - 1]):
                bind(scale_unit_name(k, n, j), "TextBlock")
    bind("grdMinMaxFt", "Grid")
    for n in range(1, 11):
        for k in range(1, n + 1):
            bind("grdMax%d_%d" % (k, n), "Grid")
            bind("grdMin%d_%d" % (k, n), "Grid")
    for name in ("grdVoieFt", "grdVoieLogiqueH", "grdNomLogiqueH", "grdVoieLogiqueM", "grdNomLogiqueM",
                 "grdVoieLogiqueL", "grdNomLogiqueL", "grdMesureFt", "grdCalculFt", "grdPlay"):
        bind(name, "Grid")
    for name, kind in (("plnCurseur1", "Polyline"), ("plnCurseur2", "Polyline"), ("plnMesure", "Polyline"),
                       ("txtCurseurFt", "TextBlock"), ("txtCurseurV1", "TextBlock"), ("txtCurseurV2", "TextBlock"),
                       ("plnTrigger", "Polyline"), ("btnPleinEcranFt", "Button")):
        bind(name, kind)
    tool_bar(2)
    template_bar(2)
    slider(2)
    leaf(2, "QES:Status", "usrStatusFt", Grid__ColumnSpan=3, Height=STATUS_HEIGHT)
    bind("usrStatusFt", "Status")
    close(1, "Grid")
    line(0, "</UserControl>")


def strip_tables(prefix, element):
    """The value panels' tiles and their buttons slot by slot, as element
    arrays named by the panel's tile count: the one table the chart pages
    that share the panels look their tiles up in."""
    lines = ["", "// The value panels' tiles and the buttons over them, slot by slot."]
    for tiles, buttons in strips:
        for what, names in (("Tiles", tiles), ("Buttons", buttons)):
            lines.append("inline constexpr %s %sStrip%s%d[%d] = {" % (element, prefix, what, len(names), len(names)))
            lines.extend("    %s_%s," % (prefix, name) for name in names)
            lines.append("};")
    return lines


def identifier(name):
    return "k" + name.strip("_").replace("__", "_")


def header():
    lines = ["// Generated by tools/ft_page_markup.py with Page_Ft.xaml: the page's named",
             "// elements in binding order, each with the kind it is bound as.",
             "#pragma once", "", "enum FtElement : int {"]
    seen = set()
    for index, (name, _) in enumerate(bindings):
        ident = "kFt_" + name
        assert ident not in seen, name
        seen.add(ident)
        lines.append("    %s = %d," % (ident, index))
    lines.append("    kFtElementCount = %d" % len(bindings))
    lines.append("};")
    lines.append("")
    lines.append("struct FtElementRow {")
    lines.append("    const char* name;")
    lines.append("    const char* kind;")
    lines.append("};")
    lines.append("inline constexpr FtElementRow kFtElementRows[kFtElementCount] = {")
    for name, kind in bindings:
        lines.append('    {"%s", "%s"},' % (name, kind))
    lines.append("};")
    lines.extend(strip_tables("kFt", "FtElement"))
    return "\n".join(lines) + "\n"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: ft_page_markup.py OUT_XAML OUT_HEADER\n")
        return 2
    page()
    if len(bindings) != 537:
        sys.stderr.write("ft_page_markup.py: %d bound names, the page binds 537\n" % len(bindings))
        return 1
    write_if_changed(sys.argv[1], "\n".join(out) + "\n")
    write_if_changed(sys.argv[2], header())
    return 0


if __name__ == "__main__":
    sys.exit(main())
