// What the chart pages tell the trace drawing about their plot: the band
// of each channel, from the F(t) page's chart screens.
#pragma once
#include <cstdint>

#include "core/setup_record.h"
#include "platform/os/os_shared_word.h"

struct TraceBand {
    int top;      // first row
    int height;   // rows
};

// The F(t) page divides its trace area into 1 to 10 screens.
constexpr int kMaxChartScreens = 10;
int ClampChartScreens(int screens);

// The trace zones as the page's trace step last took them
// (TakeZoneSettings): the screen of every channel and the settings the
// geometry needs. The drawing reads these words only.
struct ZoneSettings {
    SharedWord<int8_t> screenOf[kChannelSlots];
    SharedWord<uint8_t> screens{1};
    SharedWord<uint8_t> logicAbove{0};
};
extern ZoneSettings gZoneSettings;

// Height (screen height less 2) and centre (y of the middle of the
// channel's screen) in trace-area pixels, from gZoneSettings and the trace
// area's size. No page object, no element, no allocation, no lock: the
// drawing thread calls it for every drawn channel of every row.
void GetChartTraceZone(int channel, float* height, float* centre);

// The band of the channel on the chart pages (10 and 17): its screen of
// the F(t) page less a row above and below (GetChartTraceZone), with
// top = centre - height / 2.
TraceBand GetChannelBand(int channel);
