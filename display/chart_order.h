// The order in which the chart labels its plotted channels, the channels a
// chart prints and the height of one logic trace.
#pragma once
#include <cstdint>

#include "core/channel_set.h"
#include "core/chart_slots.h"

constexpr uint8_t kNoPlottedChannel = 0xFF;
constexpr int kPlottedChannelSlots = 246;
extern uint8_t gPlottedChannelCount;
extern uint8_t gPlottedChannels[kPlottedChannelSlots];
extern ChannelSet gChartChannelSet;

// The channels in use; while a record-key run plots the chart, only those
// its memory stores; at 200 mm/s the first 8 in channel order (4 with the
// logic word).
ChannelSet BuildChartChannelSet();

// Number of logic traces shown: the setup's logic channel count, lowered
// when the band cannot give each trace 3 pixels.
extern uint16_t gLogicTraceCount;
// Height in pixels of one logic trace, at least 3.
int ComputeLogicTraceHeight();
