#!/usr/bin/env python3
"""Writes the markup of the start, stop and alarm condition windows and of
their threshold and slope windows into resources/xaml: Wnd_Start, Wnd_Stop,
Wnd_Alarme, Wnd_Seuil, Wnd_SeuilAlarme and Wnd_Pente. The windows' code
finds most elements by their position among their grid's children, so the
order of every grid below binds; the channel tables (115, 55 and 83
children) come from one function. Run it again after a change; with
--check DIR it only tells whether the files in DIR are what it would write."""
import os
import sys

TEXT = "#FFF2F4F6"
BACK = "#FF2A3037"
PANEL = "#FF333A42"
LINE = "#FF4A535E"
RADIO = 'Style="{StaticResource RadioButtonGros}" FontSize="16" MinHeight="0"'
CHECK = 'Style="{StaticResource CheckBoxGrandeDark}" FontSize="16" MinHeight="0"'
BUTTON = 'Style="{StaticResource Button_DarkTheme}" MinHeight="0"'
REPEAT = 'Style="{StaticResource RepeatButtonStyleDark}" MinHeight="0" MinWidth="0"'
ROWS = 10


def at(row=None, col=None, rowspan=None, colspan=None):
    out = ""
    if row is not None:
        out += ' Grid.Row="%d"' % row
    if col is not None:
        out += ' Grid.Column="%d"' % col
    if rowspan:
        out += ' Grid.RowSpan="%d"' % rowspan
    if colspan:
        out += ' Grid.ColumnSpan="%d"' % colspan
    return out


def defs(rows, cols):
    out = ""
    if cols:
        out += "<Grid.ColumnDefinitions>" + "".join('<ColumnDefinition Width="%s"/>' % c for c in cols)
        out += "</Grid.ColumnDefinitions>"
    if rows:
        out += "<Grid.RowDefinitions>" + "".join('<RowDefinition Height="%s"/>' % r for r in rows)
        out += "</Grid.RowDefinitions>"
    return out


def grid(name, place, rows, cols, children, extra=""):
    named = ' x:Name="%s"' % name if name else ""
    return "<Grid%s%s%s>%s%s</Grid>" % (named, place, extra, defs(rows, cols), "".join(children))


def text(place="", value="", size=16, extra=""):
    margin = "" if "Margin=" in extra else ' Margin="4,0,4,0"'
    return ('<TextBlock%s FontSize="%d" FontWeight="Bold" Foreground="%s" VerticalAlignment="Center"%s%s '
            'Text="%s"/>' % (place, size, TEXT, margin, extra, value))


def radio(name, place, group, caption="", extra=""):
    return '<RadioButton x:Name="%s"%s %s GroupName="%s"%s Content="%s"/>' % (name, place, RADIO, group, extra,
                                                                            caption)


def check(name, place, caption=""):
    return '<CheckBox x:Name="%s"%s %s Content="%s"/>' % (name, place, CHECK, caption)


def button(name, place, caption="", extra=""):
    named = ' x:Name="%s"' % name if name else ""
    margin = "" if "Margin=" in extra else ' Margin="3"'
    margin += "" if "FontSize=" in extra else ' FontSize="16"'
    return '<Button%s%s %s%s%s Content="%s"/>' % (named, place, BUTTON, margin, extra, caption)


def image_button(name, place, image, width=48):
    return ('<Button x:Name="%s"%s %s Margin="3"><Image Source="Images/dialogs/%s.png" Width="%d" Height="%d"/>'
            '</Button>' % (name, place, BUTTON, image, width, width))


def repeat(name, place, caption):
    return '<RepeatButton x:Name="%s"%s %s Margin="2" FontSize="22" Content="%s"/>' % (name, place, REPEAT, caption)


def warning(place, size=28):
    return ('<Image%s Source="Images/dialogs/warning.png" Width="%d" Height="%d" Visibility="Collapsed"/>'
            % (place, size, size))


def edge(place, rising):
    # A step drawn as the edge it waits for.
    points = "0,16 8,16 8,2 16,2" if rising else "0,2 8,2 8,16 16,16"
    return ('<Polyline%s Points="%s" Stroke="%s" StrokeThickness="2" Width="18" Height="18" '
            'HorizontalAlignment="Center" VerticalAlignment="Center" Visibility="Collapsed"/>' % (place, points, TEXT))


def separator(row, span):
    return ('<Rectangle%s Height="1" Fill="%s" VerticalAlignment="Bottom"/>' % (at(row, 0, None, span), LINE))


def table(name, kind, button_name, first_button):
    """The channel tables. kind "threshold": 115 children (label, S1 sign,
    rising, falling, value, the same for S2, the row button, ten lines);
    "slope": 55 (label, slope value, period, button, ten lines); "alarm":
    83 (label, S1 sign and value, S2 sign and value, button, eighteen lines)."""
    # Rows of 44 px: a finger's row button.
    rows = ["20"] + ["44"] * ROWS
    children = ['<Rectangle%s Fill="%s"/>' % (at(0, 0, None, 9), PANEL),
                '<Rectangle%s Width="1" Fill="%s" HorizontalAlignment="Right"/>' % (at(0, 0, 11), LINE)]
    small = 14
    if kind == "threshold":
        cols = ["84", "22", "22", "160", "22", "22", "160", "60"]
        children += [text(at(0, 0), "Voie", small), text(at(0, 1, None, 3), "Seuil S1", small),
                     text(at(0, 4, None, 3), "Seuil S2 ", small)]
        children += [text(at(r + 1, 0), "", small) for r in range(ROWS)]
        for col in (1, 4):
            children += [text(at(r + 1, col), "", small, ' HorizontalAlignment="Center"') for r in range(ROWS)]
            children += [edge(at(r + 1, col + 1), True) for r in range(ROWS)]
            children += [edge(at(r + 1, col + 1), False) for r in range(ROWS)]
            children += [text(at(r + 1, col + 2), "", small) for r in range(ROWS)]
        span = 8
    elif kind == "slope":
        cols = ["84", "180", "180", "60"]
        children += [text(at(0, 0), "Voie", small), text(at(0, 1), "Pente (ou)", small),
                     text(at(0, 2), "P\u00e9riode", small)]
        children += [text(at(r + 1, 0), "", small) for r in range(ROWS)]
        children += [text(at(r + 1, 1), "", small) for r in range(ROWS)]
        children += [text(at(r + 1, 2), "", small) for r in range(ROWS)]
        span = 4
    else:
        cols = ["84", "30", "150", "30", "150", "60"]
        children += [text(at(0, 0), "Voie", small), text(at(0, 1, None, 2), "Seuil S1", small),
                     text(at(0, 3, None, 2), "Seuil S2 ", small)]
        children += [text(at(r + 1, 0), "", small) for r in range(ROWS)]
        for col in (1, 3):
            children += [text(at(r + 1, col), "", small, ' HorizontalAlignment="Center"') for r in range(ROWS)]
            children += [text(at(r + 1, col + 1), "", small) for r in range(ROWS)]
        span = 6
    children += [button("%s_%d" % (button_name, first_button + r), at(r + 1, len(cols) - 1), "...",
                        ' Padding="0" Margin="0"') for r in range(ROWS)]
    children += [separator(r + 1, span) for r in range(ROWS)]
    if kind == "alarm":
        children += ['<Rectangle%s Width="1" Fill="%s" HorizontalAlignment="Right"/>' % (at(r + 1, 2), LINE)
                     for r in range(ROWS - 2)]
    expected = {"threshold": 115, "slope": 55, "alarm": 83}[kind]
    assert len(children) == expected, (kind, len(children))
    return grid(name, "", rows, cols, children)


def page_tab(place):
    # Beside the table, arrows above and below the page label.
    return grid("grdTab", place, ["56", "40", "56"], ["*"],
                [image_button("btngrdLeft", at(0), "left", 36),
                 text(at(1), "A1-A10", 18, ' HorizontalAlignment="Center"'),
                 image_button("btngrdRight", at(2), "right", 36)], ' VerticalAlignment="Top"')


def single_threshold(name, status, names, group_s):
    """The one-threshold panel: the summary line, the channel button, S1 and
    S2, the four directions, the value button, the warning."""
    channel, s1, s2, d0, d1, d2, d3, value = names
    summary = grid(status, at(0, 0, None, 4), None, ["Auto", "Auto", "Auto", "Auto", "Auto"],
                   [text(at(None, 0), "", 18), text(at(None, 1), "", 18, ' Visibility="Collapsed"'),
                    text(at(None, 2), "", 18), edge(at(None, 3), True), edge(at(None, 4), False)])
    return grid(name, "", ["50", "56", "56", "56", "50"], ["240", "240", "48", "*"], [
        summary, button(channel, at(1, 0), "Voie A1"),
        radio(s1, at(1, 1), group_s, "Seuil S1"), radio(s2, at(1, 2, None, 2), group_s, "Seuil S2 "),
        radio(d0, at(2, 0), "grpSens", "&gt; sup\u00e9rieur"), radio(d1, at(2, 1), "grpSens", "&lt; inf\u00e9rieur"),
        radio(d2, at(3, 0), "grpSens", "Front montant"), radio(d3, at(3, 1, None, 3), "grpSens", "Front descendant"),
        button(value, at(2, 2, 2, 2), ""),
        warning(at(4, 0) + ' HorizontalAlignment="Left"'),
        text(at(4, 0, None, 4), "", 16, ' Margin="40,0,4,0" Visibility="Collapsed"')],
        ' Visibility="Collapsed"')


def logic_panel(name, prefix, radios_groups):
    states = grid("grdTrigLogique", "", None, ["40"] * 12,
                  [text(at(None, i), "X", 22, ' HorizontalAlignment="Center"') for i in range(12)])
    children = [text(at(0, 0, None, 5), "", 20),
                '<Border x:Name="brdLogique"%s BorderBrush="%s" BorderThickness="2" Margin="4">%s</Border>'
                % (at(1, 0, None, 5), LINE, states),
                image_button("%s_2" % prefix, at(2, 0), "left", 36), image_button("%s_3" % prefix, at(2, 1), "right", 36),
                button("%s_4" % prefix, at(2, 2), "0", ' FontSize="22"'),
                button("%s_5" % prefix, at(2, 3), "1", ' FontSize="22"'),
                button("%s_6" % prefix, at(2, 4), "X", ' FontSize="22"')]
    radio_prefix, groups = radios_groups
    captions = ["ET logique", "OU logique", "Sur front", "Sur niveau"]
    for k, group in enumerate(groups):
        children.append(radio("%s_%d" % (radio_prefix, 7 + k), at(3 + k // 2, (k % 2) * 2, None, 2 + (k % 2)), group,
                              captions[k]))
    return grid(name, "", ["44", "56", "60", "50", "50"], ["100", "100", "100", "100", "100"], children,
                ' Visibility="Collapsed" HorizontalAlignment="Left"')


def wait_panels(prefix, with_warning):
    """The wait kind and the time and date fields, each a value between its
    minus and plus repeat buttons."""
    kind = grid("grd%sAttente" % prefix, at(0), None, ["*", "*"],
                [radio("rbtgrd%sAttente_0" % prefix, at(None, 0), "grpAttente", "Attente d\u00e9lai"),
                 radio("rbtgrd%sAttente_1" % prefix, at(None, 1), "grpAttente", "Attente date")],
                ' Visibility="Collapsed" Height="56"')

    def fields(name, values, widths):
        children = []
        for k in range(3):
            children += [text(at(None, 3 * k), values[k], 18, ' HorizontalAlignment="Center"'),
                         repeat("rbtngrd%s_%d" % (name[3:], 3 * k + 1), at(None, 3 * k + 1), "-"),
                         repeat("rbtngrd%s_%d" % (name[3:], 3 * k + 2), at(None, 3 * k + 2), "+")]
        cols = []
        for w in widths:
            cols += [w, "52", "52"]
        return grid(name, "", ["60"], cols, children)

    hour = fields("grd%sHeure" % prefix, ["00 h", "00 min", "00 s"], ["100", "100", "100"])
    date = fields("grd%sDate" % prefix, ["01", "janvier", "2024"], ["150", "150", "150"])
    children = ['<StackPanel>', hour, date]
    if with_warning:
        children.append(grid("grd%sDatebefore" % prefix, "", None, ["40", "*"],
                             [warning(at(None, 0)).replace(' Visibility="Collapsed"', ''),
                              text(at(None, 1), "", 18)], ' Visibility="Collapsed"'))
    children.append('</StackPanel>')
    holder = grid("grd%sHeureDate" % prefix, at(1), None, None, children, ' Visibility="Collapsed"')
    return kind, holder


def window(cls, comment, body):
    return ('<!-- %s -->\n<UserControl x:Class="QES.%s"\n'
            '    xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"\n'
            '    xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">\n'
            '    <Border BorderBrush="{StaticResource WindowBorderBrush}" BorderThickness="2">\n        %s\n'
            '    </Border>\n</UserControl>\n' % (comment, cls, body))


def combination(name, pair_grid, pair_radios, threshold_table, slope_table):
    pair = grid(pair_grid, at(0, 1), ["60", "60"], None,
                [radio(pair_radios[0], at(0), "grpSeuil", "Un des seuils&#10;(ou)"),
                 radio(pair_radios[1], at(1), "grpSeuil", "Tous les seuils&#10;(et)")])
    table_place = '<Grid Grid.RowSpan="2" VerticalAlignment="Top" HorizontalAlignment="Left" x:Name'
    return grid(name, "", ["130", "*"], ["554", "*"],
                [pair, page_tab(at(1, 1)), threshold_table.replace("<Grid x:Name", table_place, 1),
                 slope_table.replace("<Grid x:Name", table_place.replace("<Grid ", '<Grid Visibility="Collapsed" '),
                                     1)],
                ' Visibility="Collapsed"')


def start_window():
    kinds = grid("grdStart", at(0, 0, 3), ["90", "90", "90", "90", "*"], None,
                 [radio("rbtgrdStart_%d" % k, at(k), "grpStart", c) for k, c in
                  enumerate(["Manuel", "D\u00e9clencheur", "Attente", "Automatique"])] +
                 [image_button("btnStartExit", at(4), "door")])
    pre = grid("grdPreDecl", at(0, 1), None, ["300", "*"],
               [check("chkgrdPreDecl_0", at(None, 0), "Inhibition d\u00e9clenchement"),
                button("btngrdPreDecl_1", at(None, 1), "Pr\u00e9-d\u00e9clenchement 0 %")])
    source = grid("grdStartVoie", at(1, 1), None, ["*", "*", "*"],
                  [radio("rbtgrdStartVoie_0", at(None, 0), "grpVoieStart", "Voie analogique"),
                   radio("rbtgrdStartVoie_1", at(None, 1), "grpVoieStart", "Combinaison&#10;voies analogiques"),
                   radio("rbtgrdStartVoie_2", at(None, 2), "grpVoieStart", "Voies logiques ")],
                  ' Visibility="Collapsed"')
    single = single_threshold("grdStartUnSeuil", "grdStartStatusSeuil",
                              ["btngrdStartUnSeuil_1"] + ["rbtgrdStartUnSeuil_%d" % k for k in range(2, 8)] +
                              ["btngrdStartUnSeuil_8"], "grpSeuilStart")
    combo = combination("grdStartCombinaison", "grdStartSeuilPente",
                        ["rbtgrdStartSeuilPente_0", "rbtgrdStartSeuilPente_1"],
                        table("grdStartTableauSeuil", "threshold", "btngrdStartTableauSeuil", 95),
                        table("grdStartTableauPente", "slope", "btngrdStartTableauPente", 35))
    logic = logic_panel("grdStartLogique", "btngrdStartLogique",
                        ("rbtgrdStartLogique", ["grpLogique", "grpLogique", "grpFrontNiveau", "grpFrontNiveau"]))
    parasite = grid("grdStartParasite", "", None, None, [text("", "")], ' Visibility="Collapsed"')
    wait_kind, wait = wait_panels("Start", True)
    area = grid("", at(2, 1), ["56", "*"], None,
                [single.replace("<Grid x:Name", '<Grid Grid.RowSpan="2" x:Name', 1),
                 combo.replace("<Grid x:Name", '<Grid Grid.RowSpan="2" x:Name', 1),
                 logic.replace("<Grid x:Name", '<Grid Grid.RowSpan="2" x:Name', 1),
                 parasite, wait_kind, wait])
    body = grid("grdDepart", "", ["56", "56", "476"], ["190", "790"], [kinds, pre, source, area],
                ' Background="%s"' % BACK)
    return window("Wnd_Start", "The start condition window: the start kinds on the left, the pre-trigger, the "
                  "source and one of the condition panels on the right. Child orders bind: the code finds "
                  "elements by position.", body)


def stop_window():
    kinds = grid("grdStop", at(0, 0, 2), ["90", "90", "90", "90", "*"], None,
                 [radio("rbtgrdStop_%d" % k, at(k), "grpStart", c) for k, c in
                  enumerate(["Manuel", "D\u00e9clencheur ", "Attente ", "Automatique"])])
    exit_button = image_button("btnStopExit", at(2, 0), "door")
    source = grid("grdStopVoie", at(0, 1), None, ["210", "350", "230", "Auto"],
                  [radio("rbtgrdStopVoie_0", at(None, 0), "grpVoieStop", "Voie analogique"),
                   radio("rbtgrdStopVoie_1", at(None, 1), "grpVoieStop", "Combinaison voie analogique"),
                   radio("rbtgrdStopVoie_2", at(None, 2), "grpVoieStop", "Voies logiques"),
                   radio("rbtgrdStopVoie_3", at(None, 3), "grpVoieStop", "Parasite", ' Visibility="Collapsed"')],
                  ' Visibility="Collapsed"')
    paper = grid("grdStopPapier", at(0, 1), None, ["160", "70", "70", "*"],
                 [text(at(None, 0), "10 mm", 22, ' HorizontalAlignment="Center"'),
                  repeat("rbtngrdStopPapier_1", at(None, 1), "-"), repeat("rbtngrdStopPapier_2", at(None, 2), "+")],
                 ' Visibility="Collapsed"')
    single = single_threshold("grdStopUnSeuil", "grdStopStatusSeuil",
                              ["btngrdStopUnSeuil_0"] + ["rbtgrdStopUnSeuil_%d" % k for k in range(1, 7)] +
                              ["btngrdStopUnSeuil_7"], "grpSeuilStop")
    parasite = grid("grdStopParasite", "", None, ["300"], [button("btngrdStopParasite_0", "", "Voie A1")],
                    ' Visibility="Collapsed" HorizontalAlignment="Left" VerticalAlignment="Top" Height="60"')
    logic = logic_panel("grdStopLogique", "btngrdStoptLogique",
                        ("rbtgrdStoptLogique", ["grpLogique", "grpLogique", "grpFrontNiveau", "grpFrontNiveau"]))
    combo = combination("grdStopCombinaison", "grdStopSeuilPente",
                        ["rbtgrdStartSeuilPente_0", "rbtgrdStartSeuilPente_1"],
                        table("grdStopTableauSeuil", "threshold", "btngrdStopTableauSeuil", 95),
                        table("grdStopTableauPente", "slope", "btngrdStopTableauPente", 35))
    wait_kind, wait = wait_panels("Stop", False)
    area = grid("", at(1, 1, 2), ["56", "*"], None,
                [single.replace("<Grid x:Name", '<Grid Grid.RowSpan="2" x:Name', 1),
                 parasite.replace("<Grid x:Name", '<Grid Grid.RowSpan="2" x:Name', 1),
                 logic.replace("<Grid x:Name", '<Grid Grid.RowSpan="2" x:Name', 1),
                 combo.replace("<Grid x:Name", '<Grid Grid.RowSpan="2" x:Name', 1), wait_kind, wait])
    body = grid("grdArret", "", ["64", "440", "64"], ["190", "790"], [kinds, source, paper, area, exit_button],
                ' Background="%s"' % BACK)
    return window("Wnd_Stop", "The stop condition window: the stop kinds on the left, the source or the paper "
                  "length, and one of the condition panels. Child orders bind.", body)


def alarm_window():
    kinds = grid("grdAlarmeType", at(0, 0, 3), ["90", "90", "90", "90"], None,
                 [radio("rbtgrdAlarmeType_%d" % k, at(k), "grpAlarme", c) for k, c in
                  enumerate(["Sans alarme", "D\u00e9clencheur ", "D\u00e9clenchement acquisition", "Erreur papier"])])
    source = grid("grdAlarmeVoie", at(0, 1), None, ["190", "320", "210"],
                  [radio("rbtgrdAlarmeVoie_0", at(None, 0), "grpTypeVoieAlarme", "Voie analogique"),
                   radio("rbtgrdAlarmeVoie_1", at(None, 1), "grpTypeVoieAlarme", "Combinaison voie analogique"),
                   radio("rbtgrdAlarmeVoie_2", at(None, 2), "grpTypeVoieAlarme", "Voies logiques")],
                  ' Visibility="Collapsed"')
    single = grid("grdAlarmeSeuil", at(1, 1), ["56", "56", "56", "56", "*"], ["250", "250", "*"], [
        text(at(0, 0, None, 3), "", 18),
        button("btngrdAlarmeSeuil_1", at(1, 0), "Voie A1"),
        radio("rbtgrdAlarmeSeuil_2", at(1, 1), "grpSeuilAlarme", "Seuil S1"),
        radio("rbtgrdAlarmeSeuil_3", at(1, 2), "grpSeuilAlarme", "Seuil S2 "),
        radio("rbtgrdAlarmeSeuil_4", at(2, 0), "grpSensAlarme", "&gt; sup\u00e9rieur"),
        radio("rbtgrdAlarmeSeuil_5", at(2, 1), "grpSensAlarme", "&lt; inf\u00e9rieur"),
        button("btngrdAlarmeSeuil_6", at(3, 0, None, 2), ""),
        warning(at(4, 0) + ' HorizontalAlignment="Left"'),
        text(at(4, 0, None, 3), "", 16, ' Margin="40,0,4,0" TextWrapping="Wrap"')], ' Visibility="Collapsed"')
    pair = grid("grdStartSeuilPente", at(0, 1), ["60", "60"], None,
                [radio("rbtgrdAlarmeCombinaison_0", at(0), "grpCombinaisonAlarme", "Un des seuils&#10;(ou)"),
                 radio("rbtgrdAlarmeCombinaison_1", at(1), "grpCombinaisonAlarme", "Tous les seuils&#10;(et)")])
    deco = ['<Rectangle%s Height="1" Fill="%s" VerticalAlignment="Bottom"/>' % (at(0, 1), LINE) for k in range(4)]
    combo = grid("grdAlarmeCombinaison", at(1, 1, 2), ["130", "*"], ["506", "*"],
                 [pair] + deco + [page_tab(at(1, 1)),
                                  table("grdStartTableauSeuil", "alarm", "btngrdAlarmeCombinaison", 57)
                                  .replace("<Grid x:Name", '<Grid Grid.RowSpan="2" VerticalAlignment="Top" '
                                                           'HorizontalAlignment="Left" x:Name', 1)],
                 ' Visibility="Collapsed"')
    logic = logic_panel("grdAlarmeLogique", "btngrdAlarmeLogique",
                        ("rbtgrdAlarmeLogique", ["grpLogiqueAlarme", "grpLogiqueAlarme"]))
    logic = logic.replace("<Grid x:Name", '<Grid Grid.Row="1" Grid.Column="1" x:Name', 1)
    exit_button = image_button("btnAlarmeExit", at(2, 0), "door")
    body = grid("grdAlarme", "", ["60", "430", "64"], ["260", "720"],
                [kinds, source, single, combo, logic, exit_button], ' Background="%s"' % BACK)
    return window("Wnd_Alarme", "The alarm set-up window of one output: the kinds on the left, the source and "
                  "one condition panel. grdAlarme's children 0 to 5 and every panel's child order bind.", body)


def threshold_panels(root, panel_names, with_edges):
    panels = []
    for s in (1, 2):
        name, chk, btn, rbt = panel_names(s)
        caption = "Seuil S1" if s == 1 else "Seuil S2 "
        group = "grpSensS%d" % s
        if with_edges:
            children = [check(chk, at(0, 0), caption), button(btn, at(0, 1), ""),
                        radio("%s_2" % rbt, at(1, 0), group, "&gt; sup\u00e9rieur"),
                        radio("%s_3" % rbt, at(1, 1), group, "&lt; inf\u00e9rieur"),
                        radio("%s_4" % rbt, at(2, 0), group, "Front montant"),
                        radio("%s_5" % rbt, at(2, 1), group, "Front descendant"),
                        warning(at(3, 0) + ' HorizontalAlignment="Left"'),
                        text(at(3, 0, None, 2), "", 16, ' Margin="40,0,4,0"')]
            rows = ["52", "50", "50", "40"]
        else:
            children = [check(chk, at(0, 0), caption), button(btn, at(0, 1), ""),
                        radio("%s_2" % rbt, at(1, 0), group, "&lt; inf\u00e9rieur"),
                        radio("%s_3" % rbt, at(1, 1), group, "&gt; sup\u00e9rieur"),
                        warning(at(2, 0) + ' HorizontalAlignment="Left"'),
                        text(at(2, 0, None, 2), "", 16, ' Margin="40,0,4,0" TextWrapping="Wrap"')]
            rows = ["60", "56", "60"]
        panels.append(grid(name, at(s - 1), rows, ["280", "420"], children, ' Margin="4"'))
    return panels


def seuil_window():
    panels = threshold_panels("grdSeuil", lambda s: ("grdSeuilS%d" % s, "chkgrdSeuilS%d_0" % s,
                                                      "btngrdSeuilS%d_1" % s, "rbtgrdSeuilS%d" % s), True)
    # Clear of the status bar: a centred window is at most 482 high.
    body = grid("grdSeuil", "", ["200", "200", "70"], None,
                panels + [image_button("btngrdSeuil_2", at(2) + ' HorizontalAlignment="Center" Width="180"', "door")],
                ' Background="%s"' % BACK)
    return window("Wnd_Seuil", "The threshold window of one channel of a trigger combination: S1 and S2, "
                  "each with its part, value and direction. Panel child orders bind.", body)


def seuil_alarme_window():
    panels = threshold_panels("grdSeuilAlarme", lambda s: ("grdAlarmeS%d" % s, "chkgrdAlarmeS%d_0" % s,
                                                            "btngrdAlarmeS%d_1" % s, "rbtgrdAlarmeS%d" % s), False)
    body = grid("grdSeuilAlarme", "", ["190", "190", "70"], None,
                panels + [image_button("btngrdSeuilAlarme_2", at(2) + ' HorizontalAlignment="Center" Width="180"',
                                       "door")], ' Background="%s"' % BACK)
    return window("Wnd_SeuilAlarme", "The alarm threshold window of one channel of an alarm combination: S1 and "
                  "S2, each watched or not, its value and whether below or above. Panel child orders bind.", body)


def pente_window():
    children = ['<Rectangle%s Fill="%s"/>' % (at(0, 0, None, 6), PANEL),
                check("chkgrdPente_1", at(0, 0, None, 3), "Pente (ou) active"),
                button("btngrdPente_2", at(0, 3, None, 3), ""),
                '<Rectangle%s Height="1" Fill="%s" VerticalAlignment="Bottom"/>' % (at(0, 0, None, 6), LINE),
                grid("grdEtiquettePeriode", at(1, 0, None, 6), None, ["*"],
                     ['<Rectangle Fill="%s"/>' % PANEL, text("", "P\u00e9riode", 18)])]
    for k in range(5, 23):
        i = k - 5
        children.append(radio("rbtgrdPente_%d" % k, at(2 + i // 3, i % 3 * 2, None, 2), "grpPeriode", ""))
    children.append(image_button("btngrdPente_22", at(8, 0, None, 6) + ' HorizontalAlignment="Center" Width="180"',
                                 "door"))
    assert len(children) == 24
    body = grid("grdPente", "", ["64", "40"] + ["50"] * 6 + ["66"], ["125"] * 6, children,
                ' Background="%s"' % BACK)
    return window("Wnd_Pente", "The slope window of one channel: its part in the slope condition, the slope "
                  "amplitude and the eighteen periods. grdPente's child order binds.", body)


FILES = {
    "Wnd_Start.xaml": start_window,
    "Wnd_Stop.xaml": stop_window,
    "Wnd_Alarme.xaml": alarm_window,
    "Wnd_Seuil.xaml": seuil_window,
    "Wnd_SeuilAlarme.xaml": seuil_alarme_window,
    "Wnd_Pente.xaml": pente_window,
}


def main(argv):
    checking = len(argv) == 3 and argv[1] == "--check"
    if not checking and len(argv) != 2:
        sys.stderr.write("usage: condition_windows_markup.py [--check] DIR\n")
        return 2
    folder = argv[-1]
    stale = []
    for name, make in FILES.items():
        content = make()
        path = os.path.join(folder, name)
        if checking:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != content:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(content)
    if stale:
        sys.stderr.write("not what the generator writes: %s\n" % ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
