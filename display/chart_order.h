// The order in which the chart labels its plotted channels, the channels a
// chart prints, the chart slots of the paper layout and the height of one
// logic trace.
#pragma once
#include <cstdint>

#include "core/channel_set.h"

constexpr uint8_t kNoPlottedChannel = 0xFF;
constexpr int kPlottedChannelSlots = 246;
extern uint8_t gPlottedChannelCount;
extern uint8_t gPlottedChannels[kPlottedChannelSlots];
extern ChannelSet gChartChannelSet;

// The chart slot of each channel (1-based, 0 when it is not on the paper)
// and, per slot, its top and bottom rows in units of 8 dots of the print
// line. Nothing lays the paper out in this system: every slot stays 0.
struct ChartSlotTable {
    uint8_t slotOfChannel[245];
    uint8_t topRow[246];
    uint8_t bottomRow[246];
};
extern ChartSlotTable gChartSlots;

// The channels in use; while a record-key run plots the chart, only those
// its memory stores; at 200 mm/s the first 8 in channel order (4 with the
// logic word).
ChannelSet BuildChartChannelSet();

// Number of logic traces shown: the setup's logic channel count, lowered
// when the band cannot give each trace 3 pixels.
extern uint16_t gLogicTraceCount;
// Height in pixels of one logic trace, at least 3.
int ComputeLogicTraceHeight();
