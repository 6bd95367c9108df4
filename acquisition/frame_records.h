// The records the tick rebuilds from each frame: the frame counts, the
// channel values and their running extremes, the converted frame that the
// value texts read. The acquisition owns them; the tick (runtime) schedules
// the work that fills them.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

extern SharedWord<uint64_t> gFrameCounter;
extern SharedWord<uint32_t> gTraceFrameCount;
extern SharedWord<uint32_t> gSlowPassCounter;
extern uint16_t gChannelValues[245];
extern uint16_t gChannelMaxima[244];
extern uint16_t gChannelMinima[244];
// Latest converted raw code of every channel 0..244 (0 and 65535 out of
// range), refreshed by the slow pass.
extern uint16_t gConvertedFrame[245];
// The network frequency in Hz that power analysis measures from the frames,
// 10..500 once measured; the sweep of analysis mode is stretched by it.
extern SharedWord<float> gEpaFrequency;

void UpdateChannelExtremes();
void ResetChannelExtremes();
// Asks the tick to start the running extremes over at its next frame: the
// arrays stay the tick's own, and no frame sees them half reset.
void RequestChannelExtremesReset();
