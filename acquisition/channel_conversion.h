// Conversion of a module channel's FIFO code into its raw frame code.
#pragma once
#include <cstdint>

// Per module channel: 0 filter off; non-zero on; bit 7 re-initialise the
// filter with the next sample.
extern uint8_t gFilterControl[204];
constexpr uint8_t kFilterRestart = 0x80;

// Converts entry `channel` of gFifoValues into entry `channel` of gRawFrame.
void ConvertChannelSample(int channel);
