#include "core/channel_scale.h"

// Placeholder until the channel scales are built: the raw code is already
// in the 16-bit scale.
uint16_t ToRaw16(int, uint16_t raw) { return raw; }
