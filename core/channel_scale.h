// Channel display scale and user scaling.
#pragma once
#include <cstdint>

// A channel's raw value clamped into the 16-bit scale.
uint16_t ToRaw16(int channel, uint16_t raw);
