// The memory-trace window (pop-up 34): the traced channels and the points a
// channel holds, the paper grid, the trace title and the channel bounds, and
// the start of the paper trace. Also the recorded-channel list text.
#pragma once
#include <cstddef>
#include <cstdint>

class CustomUserControl;
struct UserControlClass;

// Samples of the record file last read for review, and channels per sample
// of the run set up or reviewed: PLACEHOLDERS until the file review and the
// run set-up keep them (both 0 until then).
extern uint64_t gStoredSampleCount;
extern uint8_t gRunChannelCount;

// "<count> points/voie" of samples over channels; "-" without channels.
void FormatPointsPerChannel(char* text, size_t size, uint64_t samples, uint8_t channels);

CustomUserControl* MakeWndTraceMemoire(const UserControlClass& type);
