// The budget of the acquisition path: recorded channels times samples per
// second must stay within a maximum.
#pragma once
#include <cstdint>

#include "core/channel_set.h"

// The channel budget of the acquisition memory path, channels x samples/s.
constexpr uint32_t kAcquisitionRateBudget = 37000000;

// The channels to record at the recording's period, trimmed to the maximum
// rate: the logic word goes first, then analog channels from 203 down. The
// setup itself is not changed.
void TrimChannelSetToRate(ChannelSet* set, uint8_t* logicFlag, uint32_t maximumRate);
// 1 when the current recorded channels at that period stay within the
// maximum rate, 0 when they exceed it.
uint8_t IsRateWithinLimit(uint8_t periodIndex, uint32_t maximumRate);
