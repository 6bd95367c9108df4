#!/usr/bin/env python3
"""Writes the markup of the power-analysis live view
(Page_VisualisationEPA.xaml) and of its strip (BargraphEPA.xaml). The two
phasor diagrams, the two value grids, the two item tables, the six scope
graticules and the 196 histogram bars come from one template each, so that
the copies stay alike.

    epa_page_markup.py OUT_DIR

The tree, the child order, the names, the point lists and the sample texts
bind the classes' code (children are addressed by index); sizes, colours
and fonts are ours.
"""
import os
import sys

from ft_page_markup import write_if_changed

FONT = "Segoe UI Semibold"
TEXT = "#FFF2F4F6"
LINE = "#FF8A929A"
HEAD = ('<UserControl x:Class="QES.{cls}"\n'
        '    xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"\n'
        '    xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"\n'
        '    xmlns:QES="clr-namespace:QES"\n'
        '    Width="{w}" Height="{h}">\n')

SMALL = {"size": 230, "circles": (225, 175, 125, 75, 25), "axis": 112.5,
         "voltage": "0,0 100,0 100,3 106,0 100,-3 100,0", "current": "0,0 90,0 90,3 96,0 90,-3 90,0"}
LARGE = {"size": 510, "circles": (500, 400, 300, 200, 100), "axis": 250,
         "voltage": "0,0 225,0 225,6 240,0 225,-6 225,0", "current": "0,0 200,0 200,6 215,0 200,-6 200,0"}
# Samples of the value texts: U1, I1, U2, I2, U3, I3, the frequency, inputs 3 to 6.
VALUE_SAMPLES = ("U1", "I1", "U2", "I2", "U3", "I3", "Fr", "A3", "A4", "P1", "P2")


def definitions(kind, sizes):
    tag = "RowDefinition" if kind == "Row" else "ColumnDefinition"
    attr = "Height" if kind == "Row" else "Width"
    out = [f"<Grid.{kind}Definitions>"]
    out += [f'    <{tag} {attr}="{s}"/>' for s in sizes]
    out.append(f"</Grid.{kind}Definitions>")
    return out


def indent(lines, n):
    return [" " * n + line for line in lines]


def phasor_grid(name, button, geometry, attrs):
    """Children 0-4 circles, 5-7 axes (0, -120, +120 degrees), 8-13 the
    arrows of U1, I1, U2, I2, U3, I3 from the centre along x, 14 the button."""
    s = geometry["size"]
    c = s / 2
    out = [f'<Grid x:Name="{name}" Width="{s}" Height="{s}" {attrs}>']
    for d in geometry["circles"]:
        out.append(f'    <Ellipse Width="{d}" Height="{d}" Stroke="{LINE}" StrokeThickness="1"/>')
    for angle in (0, -120, 120):
        out.append(f'    <Polyline Points="0,0 {geometry["axis"]},0" Stroke="{LINE}" StrokeThickness="2" '
                   f'HorizontalAlignment="Left" VerticalAlignment="Top" Margin="{c},{c},0,0">')
        if angle:
            out.append("        <Polyline.RenderTransform>")
            out.append(f'            <RotateTransform Angle="{angle}"/>')
            out.append("        </Polyline.RenderTransform>")
        out.append("    </Polyline>")
    for k in range(6):
        points = geometry["voltage"] if k % 2 == 0 else geometry["current"]
        out.append(f'    <Polyline Points="{points}" Stroke="#FFFFFF00" Fill="#FFFFFF00" StrokeThickness="2" '
                   f'HorizontalAlignment="Left" VerticalAlignment="Top" Margin="{c},{c},0,0"/>')
    out.append(f'    <Button x:Name="{button}" Opacity="0"/>')
    out.append("</Grid>")
    return out


def value_grid(name, button, attrs, width, font):
    """Eleven texts, one a row, then the button over them."""
    out = [f'<Grid x:Name="{name}" {attrs}>']
    out += indent(definitions("Row", ["26"] * 11), 4)
    for r, sample in enumerate(VALUE_SAMPLES):
        out.append(f'    <TextBlock Grid.Row="{r}" Text="{sample}" Width="{width}" FontFamily="{FONT}" FontSize="{font}" '
                   f'Foreground="{TEXT}" VerticalAlignment="Center" Margin="6,0,0,0"/>')
    out.append(f'    <Button x:Name="{button}" Grid.RowSpan="11" Opacity="0"/>')
    out.append("</Grid>")
    return out


def logic_box(name, attrs, font):
    out = [f'<Grid x:Name="{name}" {attrs}>']
    out += indent(definitions("Column", ["*"] * 16), 4)
    for i in range(16):
        out.append(f'    <TextBlock Grid.Column="{i}" Text="0" FontFamily="{FONT}" FontSize="{font}" '
                   f'Foreground="{TEXT}" HorizontalAlignment="Center" VerticalAlignment="Center"/>')
    out.append("</Grid>")
    return out


def item_table(name, box, button, top):
    """Cell k: child 2k its background, 2k + 1 its text; 28 the logic box's
    background, 29 the box, 30 the button over the table."""
    if top:
        out = [f'<Grid x:Name="{name}" Grid.Row="0">']
        out += indent(definitions("Row", ["Auto"] * 5), 4)
        out += indent(definitions("Column", ["*"] * 3), 4)
        place = [(k // 3, k % 3) for k in range(14)] + [(4, 2)]
    else:
        out = [f'<Grid x:Name="{name}" Grid.Row="1" Grid.ColumnSpan="2">']
        out += indent(definitions("Row", ["Auto"] * 15), 4)
        place = [(k, 0) for k in range(15)]
    for k in range(14):
        r, c = place[k]
        out.append(f'    <Rectangle Grid.Row="{r}" Grid.Column="{c}" Fill="#FF202428" Stroke="{LINE}" StrokeThickness="1"/>')
        out.append(f'    <TextBlock Grid.Row="{r}" Grid.Column="{c}" Text="P{k + 1}" Height="17" FontFamily="{FONT}" '
                   f'FontSize="12" Foreground="{TEXT}" VerticalAlignment="Center" Margin="4,1,4,1"/>')
    r, c = place[14]
    out.append(f'    <Rectangle Grid.Row="{r}" Grid.Column="{c}" Fill="#FF202428" Stroke="{LINE}" StrokeThickness="1"/>')
    out += indent(logic_box(box, f'Grid.Row="{r}" Grid.Column="{c}" Height="19" Margin="2,0,2,0"', 12), 4)
    span = 'Grid.RowSpan="5" Grid.ColumnSpan="3"' if top else 'Grid.RowSpan="15"'
    out.append(f'    <Button x:Name="{button}" {span} Opacity="0"/>')
    out.append("</Grid>")
    return out


def graticule(bands):
    """One rectangle a band, then the nine inner vertical lines."""
    out = [f'<Grid x:Name="grd{bands}ReticuleScope" Visibility="Collapsed">']
    out += indent(definitions("Row", ["*"] * bands), 4)
    out += indent(definitions("Column", ["*"] * 10), 4)
    for b in range(bands):
        out.append(f'    <Rectangle Grid.Row="{b}" Grid.ColumnSpan="10" Stroke="{LINE}" StrokeThickness="1"/>')
    for j in range(1, 10):
        out.append(f'    <Rectangle Grid.Column="{j}" Grid.RowSpan="{bands}" Width="1" HorizontalAlignment="Left" '
                   f'Fill="{LINE}" Stroke="{LINE}" StrokeThickness="1"/>')
    out.append("</Grid>")
    return out


def scope():
    out = ['<Grid x:Name="grdScope" Grid.Row="1" Margin="2">']
    out += indent(definitions("Column", ["44", "*"]), 4)
    out.append('    <Rectangle x:Name="recgrdScope" Grid.ColumnSpan="2" Fill="#FF000000"/>')
    out.append('    <Image x:Name="imgScope" Grid.Column="1" HorizontalAlignment="Left" VerticalAlignment="Top" '
               'Stretch="None"/>')
    out.append('    <Grid x:Name="grdReticuleScope" Grid.Column="1">')
    for bands in range(1, 7):
        out += indent(graticule(bands), 8)
    out.append("    </Grid>")
    out.append('    <Grid x:Name="grdVoieScope" Grid.Column="1"/>')
    out.append('    <Grid x:Name="grdLegendeScope" Grid.Column="0" Background="#FF000000">')
    out += indent(definitions("Row", ["Auto"] * 6 + ["*"]), 8)
    for r, sample in enumerate(("U1", "I1", "U2", "I2", "Pt1", "Pt2")):
        out.append(f'        <TextBlock Grid.Row="{r}" Text="{sample}" FontFamily="{FONT}" FontSize="14" '
                   f'Foreground="{TEXT}" Margin="4,2,0,2"/>')
    out.append("    </Grid>")
    out.append("</Grid>")
    return out


RANK_LABELS = [2, 5] + list(range(10, 51, 5))


def harmonics():
    out = ['<Grid x:Name="grdHarmonique" Grid.Row="2" Margin="2">']
    out += indent(definitions("Row", ["24", "*", "18"]), 4)
    out.append('    <Rectangle x:Name="recgrdHarmonique" Grid.RowSpan="3" Fill="#FF000000"/>')
    out.append('    <Grid x:Name="grdLegendeHarmonique" Grid.Row="0" Margin="40,0,4,0">')
    out += indent(definitions("Column", ["Auto", "*"]), 8)
    out.append(f'        <TextBlock Grid.Column="0" Text="U" FontFamily="{FONT}" FontSize="13" Foreground="{TEXT}" '
               'VerticalAlignment="Center"/>')
    out.append(f'        <TextBlock Grid.Column="1" Text="harmonique 5" FontFamily="{FONT}" FontSize="13" '
               f'Foreground="{TEXT}" VerticalAlignment="Center" Margin="8,0,0,0"/>')
    out.append("    </Grid>")
    # Lines 0-7, labels 8-13 bottom to top, 14 the histogram; column 0
    # holds the labels, so the bars begin 34 pixels into the graticule.
    out.append('    <Grid x:Name="grdReticuleHarmonique" Grid.Row="1" Margin="6,4,8,0">')
    out += indent(definitions("Row", ["*"] * 5), 8)
    out += indent(definitions("Column", ["34", "*"]), 8)
    for r in range(5):
        out.append(f'        <Rectangle Grid.Row="{r}" Grid.Column="1" Height="1" VerticalAlignment="Top" '
                   f'Stroke="{LINE}" StrokeThickness="1"/>')
    out.append(f'        <Rectangle Grid.Row="4" Grid.Column="1" Height="1" VerticalAlignment="Bottom" '
               f'Stroke="{LINE}" StrokeThickness="1"/>')
    out.append(f'        <Rectangle Grid.Column="1" Grid.RowSpan="5" Width="1" HorizontalAlignment="Left" '
               f'Stroke="{LINE}" StrokeThickness="1"/>')
    out.append(f'        <Rectangle Grid.Column="1" Grid.RowSpan="5" Width="1" HorizontalAlignment="Right" '
               f'Stroke="{LINE}" StrokeThickness="1"/>')
    for n in range(6):
        row, align = (4, "Bottom") if n == 0 else (5 - n, "Top")
        out.append(f'        <TextBlock Grid.Row="{row}" Grid.Column="0" Text="{20 * n}" FontFamily="{FONT}" '
                   f'FontSize="11" Foreground="{TEXT}" HorizontalAlignment="Right" VerticalAlignment="{align}" '
                   'Margin="0,0,4,0"/>')
    out.append('        <Grid x:Name="grdHistogramme" Grid.Column="1" Grid.RowSpan="5">')
    out += indent(definitions("Column", ["*"] * 49), 12)
    colours = ("#FFFF4040", "#FF40C0FF", "#FFFFC040", "#FF40FF80")
    for c in range(4):
        for j in range(49):
            out.append(f'            <Rectangle Grid.Column="{j}" Height="0" Width="2" HorizontalAlignment="Left" '
                       f'VerticalAlignment="Bottom" Margin="{2 * c + 1},0,0,0" Fill="{colours[c]}"/>')
    # The cursor is a 1 px line: a finger pressing on it reaches the
    # histogram behind, whose press picks the rank under it just the same.
    out.append('            <Path x:Name="plnCurseurHarmonique" Grid.Column="3" Width="1" HorizontalAlignment="Center" '
               'Data="M 0,0 L 0,100" Stretch="Fill" Stroke="#FFFFFFFF" StrokeThickness="1" IsHitTestVisible="False"/>')
    out.append("        </Grid>")
    out.append("    </Grid>")
    out.append('    <Grid x:Name="grdEchelleXHarmonique" Grid.Row="2" Margin="40,0,8,0">')
    out += indent(definitions("Column", ["*"] * 49), 8)
    for rank in RANK_LABELS:
        column, align = (rank - 4, "Right") if rank == 50 else (rank - 2, "Left")
        out.append(f'        <TextBlock Grid.Column="{column}" Grid.ColumnSpan="3" Text="{rank}" FontFamily="{FONT}" '
                   f'FontSize="11" Foreground="{TEXT}" HorizontalAlignment="{align}"/>')
    out.append("    </Grid>")
    out.append("</Grid>")
    return out


def live_view():
    out = [HEAD.format(cls="Page_VisualisationEPA", w=1024, h=600).rstrip("\n")]
    out.append('    <Grid x:Name="grdVisuEPA" Background="{StaticResource BackGroundBrush}">')
    body = []
    body += definitions("Row", ["Auto", "*"])
    body += definitions("Column", ["Auto", "*"])
    body.append('<QES:Status x:Name="usrStatusVisuEPA" Grid.Row="0" Grid.ColumnSpan="2" Height="59"/>')
    body.append('<Grid x:Name="grdVisuGauche" Grid.Row="1" Grid.Column="0" VerticalAlignment="Top">')
    left = definitions("Row", ["Auto", "Auto"]) + definitions("Column", ["Auto", "Auto"])
    left += phasor_grid("grdFresnelEPA", "btngrdFresnel_14", SMALL, 'Grid.Row="0" Grid.Column="0" VerticalAlignment="Top"')
    left += phasor_grid("grdGdFresnelEPA", "btngrdGrdFresnel_14", LARGE,
                        'Grid.Row="0" Grid.Column="0" Visibility="Collapsed" Margin="8,8,8,8"')
    left += value_grid("grdFresnelRight", "btngrdFresnelRight_7", 'Grid.Row="0" Grid.Column="1" Grid.RowSpan="3" '
                       'VerticalAlignment="Top" Margin="0,8,0,0"', 244, 17)
    left += value_grid("grdFresnelBottom", "btngrdFresnelBottom_7", 'Grid.Row="1" Grid.ColumnSpan="2"', 224, 15)
    left += item_table("grdParametresLeft", "grdValeurLogiqueEPALeft", "btngrdParametreLeft_30", False)
    body += indent(left, 4)
    body.append("</Grid>")
    body.append('<Grid x:Name="grdVisuDroite" Grid.Row="1" Grid.Column="1">')
    right = definitions("Row", ["Auto", "*", "*"])
    right += item_table("grdParametresTop", "grdValeurLogiqueEPATop", "btngrdParametreTop_30", True)
    right += scope()
    right += harmonics()
    body += indent(right, 4)
    body.append("</Grid>")
    body.append('<Button x:Name="btnPleinEcranVisuEPA" Grid.RowSpan="2" Grid.ColumnSpan="2" Opacity="0" '
                'Visibility="Collapsed"/>')
    out += indent(body, 8)
    out.append("    </Grid>")
    out.append("</UserControl>")
    return "\n".join(out) + "\n"


def strip():
    out = [HEAD.format(cls="BargraphEPA", w=261, h=541).rstrip("\n")]
    out.append('    <Grid x:Name="grdBargraphEPA" Width="261" Height="541" '
               'Background="{StaticResource BackGroundBrush}">')
    body = definitions("Row", ["Auto", "Auto", "*"])
    body += phasor_grid("grdFresnel", "btngrdFresnel_14", SMALL, 'Grid.Row="0"')
    # Texts 0-10 (U1, I1, U2, I2, U3, I3, F, inputs 3 to 6) on rows 0, 3,
    # 1, 4, 2, 5, 6, 7-10; boxes 11-14 and buttons 16-19 on rows 7-10.
    body.append('<Grid x:Name="grdValeursEPA" Grid.Row="1" Margin="0,2,0,0">')
    values = definitions("Row", ["24"] * 11) + definitions("Column", ["32", "*"])
    rows = (0, 3, 1, 4, 2, 5, 6, 7, 8, 9, 10)
    for child, sample in enumerate(VALUE_SAMPLES):
        r = rows[child]
        where = f'Grid.Row="{r}" Grid.Column="1"' if child >= 7 else f'Grid.Row="{r}" Grid.ColumnSpan="2" Margin="6,0,0,0"'
        values.append(f'<TextBlock {where} Text="{sample}" FontFamily="{FONT}" FontSize="15" Foreground="{TEXT}" '
                      'VerticalAlignment="Center"/>')
    for k in range(4):
        values.append(f'<CheckBox x:Name="chkgrdValeursFresnel_{11 + k}" Grid.Row="{7 + k}" Grid.Column="0" '
                      'HorizontalAlignment="Center" VerticalAlignment="Center"/>')
    values.append('<Button x:Name="btngrdValeursFresnel_15" Grid.RowSpan="7" Grid.ColumnSpan="2" Opacity="0"/>')
    for k in range(4):
        values.append(f'<Button x:Name="btngrdValeursFresnel_{16 + k}" Grid.Row="{7 + k}" Grid.Column="1" Width="225" '
                      'HorizontalAlignment="Left" Opacity="0"/>')
    body += indent(values, 4)
    body.append("</Grid>")
    body.append('<Grid x:Name="grdLogiqueEPA" Grid.Row="2" VerticalAlignment="Top" Margin="0,2,0,0">')
    # Sixteen two-digit numbers do not fit side by side over 14 px lamps:
    # odd inputs on the upper line, even ones on the lower, each over its lamp.
    logic = definitions("Row", ["24", "18"]) + definitions("Column", ["32", "*"])
    logic.append('<Grid Grid.Row="0" Grid.Column="1">')
    logic += indent(definitions("Row", ["*", "*"]) + definitions("Column", ["*"] * 16), 4)
    for i in range(16):
        logic.append(f'    <TextBlock Grid.Row="{i % 2}" Grid.Column="{i}" Text="{i + 1}" FontFamily="{FONT}" '
                     f'FontSize="10" Foreground="{TEXT}" HorizontalAlignment="Center" VerticalAlignment="Center"/>')
    logic.append("</Grid>")
    logic += logic_box("grdValeurLogiqueEPA", 'Grid.Row="1" Grid.Column="1"', 12)
    logic.append('<Button x:Name="btngrdLogiqueEPA_3" Grid.RowSpan="2" Grid.Column="1" Opacity="0"/>')
    logic.append('<CheckBox x:Name="chkgrdLogiqueEPA_4" Grid.RowSpan="2" Grid.Column="0" HorizontalAlignment="Center" '
                 'VerticalAlignment="Center"/>')
    body += indent(logic, 4)
    body.append("</Grid>")
    out += indent(body, 8)
    out.append("    </Grid>")
    out.append("</UserControl>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: epa_page_markup.py OUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_if_changed(os.path.join(out, "Page_VisualisationEPA.xaml"), live_view())
    write_if_changed(os.path.join(out, "BargraphEPA.xaml"), strip())


if __name__ == "__main__":
    main()
