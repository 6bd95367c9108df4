// The chart slots of the paper layout, which the channels' scales and the
// printed labels both read.
#pragma once
#include <cstdint>

// The chart slot of each channel (1-based, 0 when it is not on the paper)
// and, per slot, its top and bottom rows in units of 8 dots of the print
// line. Nothing lays the paper out in this system: every slot stays 0.
struct ChartSlotTable {
    uint8_t slotOfChannel[245];
    uint8_t topRow[246];
    uint8_t bottomRow[246];
};
extern ChartSlotTable gChartSlots;
