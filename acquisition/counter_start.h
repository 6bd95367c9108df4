// The start delay of the counter inputs among channels 200..203.
#pragma once
#include <cstdint>

constexpr int kSpecialInputs = 4;

// Records a counter skips before it counts.
extern uint8_t gCounterStartDelay[kSpecialInputs];
// Passes a counter input through its start delay again (channel programmed).
void DelayCounterStart(int input);
