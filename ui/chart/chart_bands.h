// What the chart pages tell the trace drawing about their plot: the band
// of each channel, from the F(t) page's chart screens.
#pragma once

struct TraceBand {
    int top;      // first row
    int height;   // rows
};

// The band of the channel on the chart pages (10 and 17): its screen of
// the F(t) page less a row above and below (Page_Ft::GetTraceZone), with
// top = centre - height / 2.
TraceBand GetChannelBand(int channel);
