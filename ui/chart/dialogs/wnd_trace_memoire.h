// The memory-trace window (pop-up 34): the traced channels and the points a
// channel holds, the paper grid, the trace title and the channel bounds, and
// the start of the paper trace. Also the recorded-channel list text.
#pragma once
#include <cstddef>
#include <cstdint>

class CustomUserControl;
struct UserControlClass;

// The points text reads gStoredSampleCount (the record reader's) and
// gRunChannelCount (the run set-up's and the record reader's).

// "<count> points/voie" of samples over channels; "-" without channels.
void FormatPointsPerChannel(char* text, size_t size, uint64_t samples, uint8_t channels);

CustomUserControl* MakeWndTraceMemoire(const UserControlClass& type);
