// What the chart pages tell the trace drawing about their plot: the band
// of each channel and the plot width.
//
// Stand-in until the chart pages are built: the plot is the trace view's
// (at most 1024 x 600) and its chart screens are equal bands stacked over
// the analog area.
#pragma once

struct TraceBand {
    int top;      // first row
    int height;   // rows
};

// Width in pixels of the F(t) page's plot area.
extern float gFtPlotWidth;

// The band of the channel on the chart pages (10 and 17).
TraceBand GetChannelBand(int channel);
