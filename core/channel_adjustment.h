#pragma once
#include <cstdint>

// Adjustment procedure selected; 255 = none.
extern uint8_t gAdjustMode;
