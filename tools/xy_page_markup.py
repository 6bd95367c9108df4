#!/usr/bin/env python3
"""Writes the markup of the XY page (Page_XY.xaml) and the page's binding
table (xy_page_elements.h: one enumerator and one {name, kind} row per named
element, in binding order). The tile panels come from the F(t) page's
generator, so that both pages' tiles stay alike.

    xy_page_markup.py OUT_XAML OUT_HEADER

The tree, the child order, the names and the texts bind the page's code
(children are addressed by index); sizes, colours and fonts are ours.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ft_page_markup as ft  # noqa: E402

STATUS_HEIGHT = 59
BAR_WIDTH = 185
BAR_BUTTON_HEIGHT = 50
# The X scale's row above the square plot and the plot's left margin.
SCALE_X_HEIGHT = 22
PLOT_LEFT = 10
# Captions the set-up does not write.
TOOL_TEXTS = {4: "?Voies Y", 6: "?Configuration\ntrac\u00e9", 7: "|  |"}
MEASURE_LINES = ["Voie A1 125.12 mV", "Voie A2 125.12 mV", "Voie A3 125.12 mV", "Voie A4 125.12 mV",
                 "Voie A5 125.12 mV", "Voie A6 125.12 mV", "Voie FA1 125.12 mV", "Voie FA2 125.12 mV",
                 "Voie FA3 125.12 mV", "Voie FA4 125.12 mV"]

leaf, open_, close, rows, columns, line = ft.leaf, ft.open_, ft.close, ft.rows, ft.columns, ft.line


def bind(name, kind):
    if name:
        ft.bindings.append((name, kind))


def reticule(depth):
    # 11 vertical and 11 horizontal lines over a 10 x 10 grid: the 22 line
    # children the page strokes with the grid brush.
    open_(depth, "Grid", "grdReticule", Grid__Row=1, Margin="%d,0,0,0" % PLOT_LEFT, HorizontalAlignment="Left",
          VerticalAlignment="Top", Width=519, Height=519, IsHitTestVisible="False")
    columns(depth + 1, ["*"] * 10)
    rows(depth + 1, ["*"] * 10)
    for i in range(11):
        leaf(depth + 1, "Rectangle", None, Grid__Column=min(i, 9), Grid__RowSpan=10, Width=1,
             HorizontalAlignment="Right" if i == 10 else "Left", Stroke="#FF606060", StrokeThickness=1)
    for i in range(11):
        leaf(depth + 1, "Rectangle", None, Grid__Row=min(i, 9), Grid__ColumnSpan=10, Height=1,
             VerticalAlignment="Bottom" if i == 10 else "Top", Stroke="#FF606060", StrokeThickness=1)
    close(depth, "Grid")


def scale_x(depth):
    open_(depth, "Grid", "grdEchelleX", Grid__Row=0, HorizontalAlignment="Left", Margin="%d,0,0,0" % (PLOT_LEFT - 26),
          Width=571, IsHitTestVisible="False")
    columns(depth + 1, ["*"] * 11)
    for i in range(11):
        leaf(depth + 1, "TextBlock", None, Grid__Column=i, Text=str(i), FontSize=10, Foreground="#FFF2F4F6",
             FontFamily="Tahoma", HorizontalAlignment="Center", VerticalAlignment="Center")
    close(depth, "Grid")
    leaf(depth, "TextBlock", "txtEchelleX", Grid__Row=1, Text="X : Voie A3 [Unit\u00e9]", FontSize=11,
         FontFamily="Tahoma", Foreground="#FFF2F4F6", HorizontalAlignment="Left",
         VerticalAlignment="Bottom", Margin="%d,0,0,2" % (PLOT_LEFT + 4), IsHitTestVisible="False")


def scale_y(depth):
    """Ten groups of axis line, 11 labels and title; the page uses the first."""
    open_(depth, "Grid", "grdEchelleY", Grid__Row=1, HorizontalAlignment="Left", VerticalAlignment="Top",
          Margin="%d,0,0,0" % (PLOT_LEFT + 521), Width=45, Height=519, IsHitTestVisible="False",
          Visibility="Collapsed")
    columns(depth + 1, ["Auto", "*", "14"])
    for k in range(10):
        leaf(depth + 1, "Rectangle", None, Width=2, Fill="#FFF2F4F6", Stroke="#FFF2F4F6", HorizontalAlignment="Left",
             Visibility=None if k == 0 else "Collapsed")
        # Twenty half steps of the plot: label j stands centred on the
        # boundary of rows 2j - 1 and 2j, where the plot draws its value;
        # the two end labels stay inside, their edge on the plot's edge.
        open_(depth + 1, "Grid", None, Grid__Column=1, Visibility=None if k == 0 else "Collapsed")
        rows(depth + 2, ["*"] * 20)
        for j in range(11):
            place = {0: (0, 1, "Top"), 10: (19, 1, "Bottom")}.get(j, (2 * j - 1, 2, "Center"))
            leaf(depth + 2, "TextBlock", None, Grid__Row=place[0], Grid__RowSpan=place[1], Text=str(10 - j),
                 FontSize=10, Foreground="#FFF2F4F6", FontFamily="Tahoma", HorizontalAlignment="Left",
                 VerticalAlignment=place[2], Margin="2,0,0,0")
        close(depth + 1, "Grid")
        name = "txtgrdEchelleY_%d" % (3 * k + 2)
        # Laid out across, then turned about its centre: a box wide enough
        # for the longest title, centred on its narrow column.
        open_(depth + 1, "TextBlock", name, Grid__Column=2, Text="", FontSize=11, Foreground="#FFF2F4F6",
              FontFamily="Tahoma", HorizontalAlignment="Center", VerticalAlignment="Center", Width=400,
              TextAlignment="Center", Margin="-193,0,-193,0", RenderTransformOrigin="0.5,0.5",
              Visibility="Collapsed")
        line(depth + 2, "<TextBlock.RenderTransform>")
        line(depth + 3, '<RotateTransform Angle="90"/>')
        line(depth + 2, "</TextBlock.RenderTransform>")
        close(depth + 1, "TextBlock")
    close(depth, "Grid")


def limits(depth, name, align):
    open_(depth, "Grid", name, Grid__Row=1, HorizontalAlignment="Left", VerticalAlignment=align,
          Margin="%d,0,0,0" % (PLOT_LEFT + 521), IsHitTestVisible="False", Visibility="Collapsed")
    rows(depth + 1, ["Auto"] * 10)
    for i in range(10):
        leaf(depth + 1, "TextBlock", None, Grid__Row=i, Text="", FontSize=9, Foreground="#FFF2F4F6",
             FontFamily="Tahoma", Visibility="Collapsed")
    close(depth, "Grid")


def plot(depth):
    open_(depth, "Grid", "grdXY", Grid__Row=1, Grid__Column=1)
    rows(depth + 1, [SCALE_X_HEIGHT, "*"])
    bind("grdXY", "Grid")
    leaf(depth + 1, "Rectangle", "recgrdXY_0", Grid__RowSpan=2, Fill="#FF000000")
    bind("recgrdXY_0", "Rectangle")
    # The grid lies over the points, as on the F(t) page: the chart bitmap
    # is opaque.
    images = []
    for name, visible in (("imgXYBMP", False), ("imgXY", True)):
        images.append(name)
    for name in images:
        leaf(depth + 1, "Image", name, Grid__Row=1, Margin="%d,0,0,0" % PLOT_LEFT, HorizontalAlignment="Left",
             VerticalAlignment="Top", Stretch="Fill" if name == "imgXYBMP" else "None",
             Visibility=None if name == "imgXY" else "Collapsed")
    reticule(depth + 1)
    bind("grdReticule", "Grid")
    for name in images:
        bind(name, "Image")
    leaf(depth + 1, "Grid", "grdVoieXY", Grid__Row=1, Margin="%d,0,0,0" % PLOT_LEFT, HorizontalAlignment="Left",
         VerticalAlignment="Top", Width=519, Height=519, IsHitTestVisible="False")
    bind("grdVoieXY", "Grid")
    scale_x(depth + 1)
    bind("grdEchelleX", "Grid")
    bind("txtEchelleX", "TextBlock")
    scale_y(depth + 1)
    bind("grdEchelleY", "Grid")
    for k in range(10):
        bind("txtgrdEchelleY_%d" % (3 * k + 2), "TextBlock")
    limits(depth + 1, "grdMaxY", "Top")
    limits(depth + 1, "grdMinY", "Bottom")
    bind("grdMaxY", "Grid")
    bind("grdMinY", "Grid")
    open_(depth + 1, "Grid", "grdMesureXY", Grid__RowSpan=2, HorizontalAlignment="Left", VerticalAlignment="Top",
          Background="#FF1E2328", Opacity="0.745", Visibility="Collapsed")
    rows(depth + 2, ["Auto"] * 10)
    for i, text in enumerate(MEASURE_LINES):
        leaf(depth + 2, "TextBlock", None, Grid__Row=i, Text=text, FontSize=12, FontWeight="Bold",
             Foreground="#FFF2F4F6", FontFamily="Tahoma", Margin="4,0,4,0")
    close(depth + 1, "Grid")
    bind("grdMesureXY", "Grid")
    open_(depth + 1, "Grid", "grdPlay", Grid__Row=1, HorizontalAlignment="Center", VerticalAlignment="Center",
          Background="#FF1E2328", Visibility="Collapsed")
    columns(depth + 2, ["Auto", "Auto"])
    leaf(depth + 2, "TextBlock", None, Text="?Calcul en cours :", FontSize=18, Foreground="#FFF2F4F6", Margin="8")
    leaf(depth + 2, "TextBlock", None, Grid__Column=1, Text="22%", FontSize=18, Foreground="#FFF2F4F6", Margin="8")
    close(depth + 1, "Grid")
    bind("grdPlay", "Grid")
    for name in ("plnCurseur1", "plnCurseur2", "plnMesure"):
        leaf(depth + 1, "Polyline", name, Grid__RowSpan=2, StrokeThickness=2, Opacity="0.75", Visibility="Collapsed")
        bind(name, "Polyline")
    leaf(depth + 1, "TextBlock", "txtCurseurXY", Grid__RowSpan=2, Text="Curseur", FontSize=12, FontWeight="Bold",
         Foreground="#FFF2F4F6", FontFamily="Tahoma", HorizontalAlignment="Left",
         VerticalAlignment="Top", Visibility="Collapsed")
    bind("txtCurseurXY", "TextBlock")
    close(depth, "Grid")


def tool_bar(depth):
    open_(depth, "Grid", "grdBoutonsXY", Grid__Row=1, Grid__Column=2, Width=BAR_WIDTH, Height=541,
          VerticalAlignment="Top", Background="#FF1E2328")
    rows(depth + 1, ["Auto"] * 13)
    bind("grdBoutonsXY", "Grid")
    for i in range(13):
        name = "btngrdBoutonsXY_%d" % i
        hidden = i in (5, 6, 7, 8, 9, 10, 12)
        leaf(depth + 1, "Button", name, Grid__Row=i, Style="{StaticResource Button_DarkTheme_Menu}",
             Content=TOOL_TEXTS.get(i, ""), FontSize=14,
             Height=BAR_BUTTON_HEIGHT, MinHeight=44, Margin="2", Padding="6,1,2,1",
             Visibility="Collapsed" if hidden else None)
        bind(name, "Button")
    close(depth, "Grid")


def slider(depth):
    open_(depth, "Grid", "grdSlider", Grid__Row=1, Grid__Column=1, VerticalAlignment="Bottom", Height=52,
          Background="#FF2A3037", Visibility="Collapsed")
    columns(depth + 1, ["52", "*", "52", "Auto", "Auto", "Auto"])
    leaf(depth + 1, "RepeatButton", "rbtngrdSlider_0", Style="{StaticResource RepeatButtonStyleDark}",
         Content="\u25C0", Margin="2")
    leaf(depth + 1, "Slider", "sldgrdSlider_1", Grid__Column=1, Style="{StaticResource SliderGrand}", Minimum=0,
         Maximum=1000, VerticalAlignment="Center", Margin="4,0,4,0")
    leaf(depth + 1, "RepeatButton", "rbtngrdSlider_2", Grid__Column=2, Style="{StaticResource RepeatButtonStyleDark}",
         Content="\u25B6", Margin="2")
    for k, sign in ((3, "\u2194"), (4, "\u2630"), (5, "\u21BA")):
        leaf(depth + 1, "Button", "btngrdSlider_%d" % k, Grid__Column=k, Style="{StaticResource Button_DarkTheme}",
             Content=sign, Width=56, Margin="2", MinHeight=44)
    close(depth, "Grid")
    for name, kind in (("grdSlider", "Grid"), ("rbtngrdSlider_0", "RepeatButton"), ("sldgrdSlider_1", "Slider"),
                       ("rbtngrdSlider_2", "RepeatButton"), ("btngrdSlider_3", "Button"),
                       ("btngrdSlider_4", "Button"), ("btngrdSlider_5", "Button")):
        bind(name, kind)


def page():
    ft.out.clear()
    ft.bindings.clear()
    line(0, "<!-- Generated by tools/xy_page_markup.py: edit the script, not this file. -->")
    line(0, '<UserControl x:Class="QES.Page_XY"')
    line(1, 'xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"')
    line(1, 'xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"')
    line(1, 'xmlns:QES="clr-namespace:QES"')
    line(1, 'Width="1024" Height="600">')
    open_(1, "Grid", "grdPgXY", Background="{StaticResource BackGroundBrush}")
    rows(2, [STATUS_HEIGHT, "*"])
    columns(2, ["Auto", "*", "Auto"])
    bind("grdPgXY", "Grid")
    open_(2, "Grid", "grdBargraphCollapsed", Grid__Row=1, Width=ft.STRIP_WIDTH, Background="#FF2A3037",
          Visibility="Collapsed")
    leaf(3, "Button", "btngrdDisplayDMM", Style="{StaticResource Button_DarkTheme}", Content="\u25B6", FontSize=16,
         MinHeight=44, Height=88, Padding="0", Margin="4", VerticalAlignment="Top")
    close(2, "Grid")
    bind("grdBargraphCollapsed", "Grid")
    bind("btngrdDisplayDMM", "Button")
    ft.panel(2, "grdBargraph", "btngrdHideDMM", "grdPageNavigation_0", "btngrdLeft", "LabelTitle_0", "btngrdRight",
             ft.pairs24(), ("grdLogique_13", None, "grdValeurLogiqueDMM", "btngrdLogique_3"), (0, 1), 5,
             ("___Rectangle__0", "___TextBlock__1", "TextBlock_3", "___TextBlock__2"), 15, True)
    ft.panel(2, "grdBargraph10", "btngrdHideDMM_2", "grdPageNavigation_1", "btngrdLeft1", "LabelTitle_1",
             "btngrdRight1", ft.pairs14(), ("grdLogique_14", "grdNumeroLogique", "grdValeurLogique", "btngrdLogique_4"),
             (1, 2), 6, ("___Rectangle__1", "___TextBlock__3", "TextBlock_4", "___TextBlock__4"), 11, False)
    # The F(t) generator binds every name it writes; the 20-input panel's
    # numbers grid is not one of this page's names.
    ft.bindings[:] = [(name, kind) for name, kind in ft.bindings if name]
    leaf(2, "Rectangle", "backgroundDMM", Grid__RowSpan=2, Grid__ColumnSpan=3, Fill="{StaticResource BackGroundBrush}",
         Visibility="Collapsed")
    bind("backgroundDMM", "Rectangle")
    plot(2)
    leaf(2, "Button", "btnPleinEcran", Grid__RowSpan=2, Grid__ColumnSpan=3, Opacity=0, Visibility="Collapsed")
    bind("btnPleinEcran", "Button")
    tool_bar(2)
    slider(2)
    leaf(2, "QES:Status", "usrStatusXY", Grid__ColumnSpan=3, Height=STATUS_HEIGHT)
    bind("usrStatusXY", "Status")
    close(1, "Grid")
    line(0, "</UserControl>")


def header():
    lines = ["// Generated by tools/xy_page_markup.py with Page_XY.xaml: the page's named",
             "// elements in binding order, each with the kind it is bound as.",
             "#pragma once", "", "enum XyElement : int {"]
    seen = set()
    for index, (name, _) in enumerate(ft.bindings):
        ident = "kXy_" + name
        assert ident not in seen, name
        seen.add(ident)
        lines.append("    %s = %d," % (ident, index))
    lines.append("    kXyElementCount = %d" % len(ft.bindings))
    lines.append("};")
    lines.append("")
    lines.append("struct XyElementRow {")
    lines.append("    const char* name;")
    lines.append("    const char* kind;")
    lines.append("};")
    lines.append("inline constexpr XyElementRow kXyElementRows[kXyElementCount] = {")
    for name, kind in ft.bindings:
        lines.append('    {"%s", "%s"},' % (name, kind))
    lines.append("};")
    lines.extend(ft.strip_tables("kXy", "XyElement"))
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: xy_page_markup.py OUT_XAML OUT_HEADER\n")
        return 2
    page()
    if len(ft.bindings) != 176:
        sys.stderr.write("xy_page_markup.py: %d bound names, the page binds 176\n" % len(ft.bindings))
        return 1
    ft.write_if_changed(sys.argv[1], "\n".join(ft.out) + "\n")
    ft.write_if_changed(sys.argv[2], header())
    return 0


if __name__ == "__main__":
    sys.exit(main())
