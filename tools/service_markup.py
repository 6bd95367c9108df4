#!/usr/bin/env python3
"""Writes the markup of the adjustment page (resources/xaml/Page_Ajustage.xaml):
its grids hold many cells whose order the code addresses by index, so they
are listed here once. Run it again after changing the layout."""
import os

HEAD = """<UserControl x:Class="QES.{name}"
    xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
    xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"
    Width="1024" Height="600">
"""
RANGES = ["1 mV", "2 mV", "5 mV", "10 mV", "20 mV", "50 mV", "100 mV", "200 mV", "500 mV",
          "1 V", "2 V", "5 V", "10 V", "20 V", "50 V", "100 V", "200 V"]
FG = 'Foreground="#FFF2F4F6"'


def text(row, col, value="", size=13, span=1, extra=""):
    cs = f' Grid.ColumnSpan="{span}"' if span > 1 else ""
    return (f'            <TextBlock Grid.Row="{row}" Grid.Column="{col}"{cs} Text="{value}" FontSize="{size}" {FG} '
            f'HorizontalAlignment="Center" VerticalAlignment="Center"{extra}/>\n')


def voies_a():
    out = ['        <Grid x:Name="grdVoiesA" Grid.Column="0" Grid.RowSpan="9" Width="656" Height="592" Margin="4,4,4,4" '
           'Background="#FF2A2E33" HorizontalAlignment="Left" VerticalAlignment="Top">\n',
           '            <Grid.RowDefinitions>\n']
    out += ['                <RowDefinition Height="*"/>\n'] * 19
    out += ['            </Grid.RowDefinitions>\n', '            <Grid.ColumnDefinitions>\n']
    for w in (84, 70, 96, 56, 350):
        out.append(f'                <ColumnDefinition Width="{w}"/>\n')
    out.append('            </Grid.ColumnDefinitions>\n')
    # 0, 1: channel 0 in use and selected, bottom row.
    out.append('            <CheckBox x:Name="chkgrdVoiesA_0" Grid.Row="18" Grid.Column="0" Style="{StaticResource CheckBoxGrandeDark}" '
               'Content="1" FontSize="13" VerticalAlignment="Center"/>\n')
    out.append('            <RadioButton x:Name="rbtgrdVoiesA_4" Grid.Row="18" Grid.Column="1" GroupName="grpVoiesA" '
               'Style="{StaticResource RadioButtonGros}" MinHeight="28" FontSize="13" Content="A1"/>\n')
    out.append(text(18, 2, "?", 13, 2))          # 2 "Voie Universelle"
    out.append(text(18, 4, "?", 13))             # 3 "Soudure froide"
    out.append(text(0, 1, "?", 13, extra=' FontWeight="Bold"'))  # 4 "Offset"
    out.append(text(0, 2, "?", 13, extra=' FontWeight="Bold"'))  # 5 "Gain"
    out.append(text(0, 0, "?", 13, extra=' FontWeight="Bold"'))  # 6 "Calibre"
    for i, r in enumerate(RANGES):                # 7..23
        out.append(text(i + 1, 0, r))
    for i in range(17):                           # 24..40 offsets
        out.append(text(i + 1, 1, " "))
    for i in range(17):                           # 41..57 gains
        out.append(text(i + 1, 2, " "))
    out.append(text(0, 3, "?", 13, extra=' FontWeight="Bold"'))  # 58 "Tiroir"
    for i in range(10):                           # 59..68
        out.append(text(i + 1, 3, str(i + 1)))
    out.append(text(0, 4, "?", 13, extra=' FontWeight="Bold"'))  # 69 "Valeur"
    for i in range(10):                           # 70..79
        out.append(f'            <TextBlock Grid.Row="{i + 1}" Grid.Column="4" Text=" " FontSize="12" {FG} '
                   'HorizontalAlignment="Left" VerticalAlignment="Center" Margin="6,0,0,0"/>\n')
    for c in range(1, 5):
        out.append(f'            <Rectangle Grid.Column="{c}" Grid.RowSpan="19" Width="1" Fill="#FF6A7078" HorizontalAlignment="Left"/>\n')
    out.append('        </Grid>\n')
    return "".join(out)


def voies_pt():
    out = ['        <Grid x:Name="grdVoiesPt" Grid.Column="0" Grid.RowSpan="9" Width="656" Height="592" Margin="4,4,4,4" '
           'Background="#FF2A2E33" Visibility="Collapsed" HorizontalAlignment="Left" VerticalAlignment="Top">\n',
           '            <Grid.RowDefinitions>\n']
    out += ['                <RowDefinition Height="*"/>\n'] * 9
    out += ['            </Grid.RowDefinitions>\n', '            <Grid.ColumnDefinitions>\n',
            '                <ColumnDefinition Width="300"/>\n', '                <ColumnDefinition Width="*"/>\n',
            '            </Grid.ColumnDefinitions>\n']
    for i, ohm in enumerate(["10", "20", "100", "200", "1000", "2000", "10000", "20000"]):
        out.append(f'            <RadioButton x:Name="rbtgrdVoies{ohm}" Grid.Row="{i + 1}" Grid.Column="0" GroupName="grpVoiesPt" '
                   f'Style="{{StaticResource RadioButtonGros}}" FontSize="16" Margin="12,0,0,0" Content="{ohm}"/>\n')
    out.append(text(0, 0, "Resistance 4 fils", 15, extra=' FontWeight="Bold"'))  # 8
    out.append(text(0, 1, "Voie Pt1", 15, extra=' FontWeight="Bold"'))           # 9
    for i in range(8):                                            # 10..17
        out.append(text(i + 1, 1, " ", 16))
    out.append('            <Rectangle Grid.Column="1" Grid.RowSpan="9" Width="1" Fill="#FF6A7078" HorizontalAlignment="Left"/>\n')
    out.append('        </Grid>\n')
    return "".join(out)


def controls():
    b = 'Style="{StaticResource Button_DarkTheme}" FontSize="13" Margin="3,3,3,3"'
    r = 'Style="{StaticResource RadioButtonGros}" FontSize="13" Margin="3,0,0,0"'
    rep = 'Style="{StaticResource RepeatButtonStyleDark}" Width="72" Height="56" FontSize="20"'
    t = f'FontSize="13" {FG} HorizontalAlignment="Center" VerticalAlignment="Center" TextAlignment="Center"'
    rows = [
        f'<RadioButton x:Name="rbtgrdAjust_0" Grid.Row="0" Grid.Column="1" GroupName="grpVoies" {r} Content="?"/>',
        f'<RadioButton x:Name="rbtgrdAjust_1" Grid.Row="0" Grid.Column="2" GroupName="grpVoies" {r} Content="?"/>',
        f'<RadioButton x:Name="rbtgrdAjust_2" Grid.Row="1" Grid.Column="1" GroupName="grpEtape" {r} Content="?"/>',
        f'<RadioButton x:Name="rbtgrdAjust_3" Grid.Row="1" Grid.Column="2" GroupName="grpEtape" {r} Content="?"/>',
        f'<RadioButton x:Name="rbtgrdAjust_4" Grid.Row="1" Grid.Column="3" GroupName="grpEtape" {r} Content="?"/>',
        f'<RadioButton x:Name="rbtgrdAjust_5" Grid.Row="2" Grid.Column="1" GroupName="grpEtape" {r} Content="?"/>',
        f'<CheckBox x:Name="chkgrdAjust_6" Grid.Row="7" Grid.Column="1" Style="{{StaticResource CheckBoxGrandeDark}}" FontSize="13" Content="?" Margin="3,0,0,0" VerticalAlignment="Center"/>',
        f'<Button x:Name="btngrdAjust_7" Grid.Row="7" Grid.Column="2" {b} Content="?"/>',
        f'<Button x:Name="btngrdAjust_8" Grid.Row="7" Grid.Column="3" {b} Content="?"/>',
        f'<Button x:Name="btngrdAjust_9" Grid.Row="8" Grid.Column="1" {b} Content="?"/>',
        f'<Button x:Name="btngrdAjust_10" Grid.Row="8" Grid.Column="2" {b} Content="?"/>',
        f'<Button x:Name="btngrdAjust_11" Grid.Row="2" Grid.Column="2" {b} Content="?"/>',
        f'<Button x:Name="btngrdAjust_12" Grid.Row="2" Grid.Column="3" {b} Content="?"/>',
        f'<RepeatButton x:Name="rbtngrdAjust_13" Grid.Row="3" Grid.Column="1" {rep} Content="&#x25BC;"/>',
        f'<RepeatButton x:Name="rbtngrdAjust_14" Grid.Row="3" Grid.Column="3" {rep} Content="&#x25B2;"/>',
        f'<TextBlock Grid.Row="3" Grid.Column="2" Text=" " {t}/>',
        f'<TextBlock Grid.Row="4" Grid.Column="1" Grid.ColumnSpan="3" Text=" " {t}/>',
        f'<Button x:Name="btngrdAjust_17" Grid.Row="6" Grid.Column="1" Grid.ColumnSpan="2" {b} FontWeight="Bold" Content="?"/>',
        f'<Button x:Name="btngrdAjust_18" Grid.Row="6" Grid.Column="3" {b}><Image Source="Images/dialogs/info.png" Width="40" Height="40"/></Button>',
        f'<Button x:Name="btngrdAjust_19" Grid.Row="0" Grid.Column="3" {b}><Image Source="Images/dialogs/door.png" Width="40" Height="40"/></Button>',
        f'<RepeatButton x:Name="rbtngrdAjust_20" Grid.Row="5" Grid.Column="1" {rep} Content="&#x25BC;"/>',
        f'<RepeatButton x:Name="rbtngrdAjust_21" Grid.Row="5" Grid.Column="3" {rep} Content="&#x25B2;"/>',
        f'<Button x:Name="btngrdAjust_22" Grid.Row="8" Grid.Column="3" {b} Content="?"/>',
        f'<TextBlock Grid.Row="5" Grid.Column="2" Text=" " {t}/>',
    ]
    return "".join("        " + line + "\n" for line in rows)


def page_ajustage():
    out = [HEAD.format(name="Page_Ajustage")]
    out.append("    <!-- grdAjust's children 0 to 23 are the controls in the order the code addresses them; "
               "24 and 25 are the two tables. -->\n")
    out.append('    <Grid x:Name="grdAjust" Background="{StaticResource BackGroundBrush}">\n')
    out.append('        <Grid.ColumnDefinitions>\n            <ColumnDefinition Width="664"/>\n')
    out += ['            <ColumnDefinition Width="120"/>\n'] * 3
    out.append('        </Grid.ColumnDefinitions>\n        <Grid.RowDefinitions>\n')
    out += ['            <RowDefinition Height="*"/>\n'] * 9
    out.append('        </Grid.RowDefinitions>\n')
    out.append(controls())
    out.append(voies_a())
    out.append(voies_pt())
    out.append('    </Grid>\n</UserControl>\n')
    return "".join(out)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "xaml")
    with open(os.path.join(folder, "Page_Ajustage.xaml"), "w", encoding="utf-8") as f:
        f.write(page_ajustage())


if __name__ == "__main__":
    main()
