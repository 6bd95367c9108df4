// The calculation window (pop-up 37): how many of the chart page's five
// calculations are in use, the channel and the measurement kind of each,
// and, when they all share one channel, a step of all of them to the
// previous or next recorded channel. Every change is stored at once.
#pragma once
#include <cstdint>

#include "core/channel_set.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kCalculationWindow = 37;
constexpr int kCalculationRows = 5;

// The row whose channel or kind is being chosen.
extern int32_t gCalcRow;

// The step of the common channel c0 to the nearest recorded channel below
// (direction -1) or above (+1): the channel it moves to, or -1 when no
// recorded channel lies that way. Below, channel 0 is the last one tried.
int NearestRecordedChannel(int c0, int direction, const ChannelSet& recorded);
// True when rows 1 to count - 1 use the channel of row 0 (always with one).
bool CalculationsShareChannel(const uint8_t channels[kCalculationRows], int count);

CustomUserControl* MakeWndCalcul(const UserControlClass& type);
