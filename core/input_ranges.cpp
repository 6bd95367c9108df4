#include "core/input_ranges.h"

// Placeholder until the range selection is built: no calibre is chosen, so
// every channel is programmed with an empty range switch pattern and the
// low resistance range.
uint8_t gRangeIndex[204] = {};
uint8_t gResistanceRange[204] = {};
