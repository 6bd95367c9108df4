// Special inputs 200..203 (frequency, counter, duty cycle).
#pragma once
#include <cstdint>

constexpr int kSpecialInputs = 4;

// Records a counter skips before it counts.
extern uint8_t gCounterStartDelay[kSpecialInputs];
// Passes a counter input through its start delay again (channel programmed).
void DelayCounterStart(int input);
