// Input range selection: the hardware calibre chosen per channel and the
// resistance range, read by the channel programming.
#pragma once
#include <cstdint>

// Calibre index 1..17 of channels 0..203 (0 until a range is chosen).
extern uint8_t gRangeIndex[204];
// Resistance range of channels 0..203: 0 low, 1 high.
extern uint8_t gResistanceRange[204];
