#!/usr/bin/env python3
"""Writes resources/xaml/Wnd_Periode.xaml (the recording period: twenty
radios placed column by column, seven a column, then the exit button) and
resources/xaml/Wnd_SamplingPeriod.xaml (one input's averaging period: seven
radios in one column, then the exit button). The windows' code finds each
radio by its position among the grid's children, so the order below binds.
With --check it only tells whether the files in the tree are what it would
write."""
import os
import sys

RADIO = ('            <RadioButton x:Name="%s" Grid.Row="%d" Grid.Column="%d" GroupName="%s" '
         'Style="{StaticResource RadioButtonGros}" MinHeight="44" FontSize="16" FontWeight="Bold" '
         'Margin="8,0,4,0" Content="%s"/>\n')
EXIT = ('            <Button x:Name="%s" Grid.Row="%d" Grid.Column="0" Grid.ColumnSpan="%d" '
        'Style="{StaticResource Button_DarkTheme}" Width="185" Height="59" HorizontalAlignment="Center">\n'
        '                <Image Source="Images/dialogs/check.png" Width="48" Height="48"/>\n'
        '            </Button>\n')
PERIODS = ["1 ms (1kHz)", "2 ms (500 Hz)", "5 ms (200 Hz)", "10 ms (100 Hz)", "20 ms (50 Hz)", "50 ms (20 Hz)",
           "100 ms (10 Hz)", "200 ms (5 Hz)", "500 ms (2 Hz)", "1 s (1 Hz)", "2 s (0.5 Hz)", "5 s (0.2 Hz)",
           "10 s (0.1 Hz)", "20 s (50 mHz)", "30 s (33,3 mHz)", "1 min (16.6 mHz)", "2 min (8.3 mHz)",
           "5 min (3.3 mHz)", "10 min (1.67 mHz)", "20 min (0.8 mHz)"]
AVERAGING = [1, 2, 5, 10, 20, 50, 100]


def window(cls, grid, comment, columns, width, rows, radios, exit_name):
    out = ['<!-- %s -->\n' % comment,
           '<UserControl x:Class="QES.%s"\n' % cls,
           '    xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"\n',
           '    xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">\n',
           '    <Border BorderBrush="{StaticResource WindowBorderBrush}" BorderThickness="2">\n',
           '        <Grid x:Name="%s" Background="#FF2A3037">\n' % grid,
           '            <Grid.ColumnDefinitions>\n']
    out += ['                <ColumnDefinition Width="%d"/>\n' % width] * columns
    out.append('            </Grid.ColumnDefinitions>\n            <Grid.RowDefinitions>\n')
    out += ['                <RowDefinition Height="52"/>\n'] * rows
    out.append('                <RowDefinition Height="72"/>\n            </Grid.RowDefinitions>\n')
    out += radios
    out.append(EXIT % (exit_name, rows, columns))
    out.append('        </Grid>\n    </Border>\n</UserControl>\n')
    return ''.join(out)


def periode():
    radios = [RADIO % ('rbtgrdPeriode_%d' % (k + 10), k % 7, k // 7, 'grpPeriode', PERIODS[k]) for k in range(20)]
    return window('Wnd_Periode', 'grdPeriode',
                  'The recording period. grdPeriode: children 0-19 the periods of indexes 19-38, '
                  'seven a column; 20 exit.', 3, 230, 7, radios, 'btnPeriodeExit')


def sampling():
    radios = [RADIO % ('rbtgrdSampPeriode_%d' % (k + 10), k, 0, 'grpSampPeriode', '%d ms ' % AVERAGING[k])
              for k in range(7)]
    return window('Wnd_SamplingPeriod', 'grdSamplingPeriode',
                  "One input's averaging period. grdSamplingPeriode: children 0-6 the codes 0-6, 7 exit.",
                  1, 300, 7, radios, 'btnSamplingPeriodeExit')


def main():
    check = '--check' in sys.argv
    args = [a for a in sys.argv[1:] if a != '--check']
    folder = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'xaml')
    stale = []
    for name, text in (('Wnd_Periode.xaml', periode()), ('Wnd_SamplingPeriod.xaml', sampling())):
        path = os.path.join(folder, name)
        if check:
            try:
                with open(path, encoding='utf-8') as f:
                    if f.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
        else:
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
    if stale:
        print('not what tools/generate_period_windows.py writes: ' + ', '.join(stale))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
