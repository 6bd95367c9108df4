// The 5 ms hardware tick and the per-frame chain with its slow pass.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

struct OsEvent;

extern OsEvent* gTickEvent;
extern SharedWord<uint64_t> gFrameCounter;
extern SharedWord<uint32_t> gTraceFrameCount;
extern SharedWord<uint32_t> gSlowPassCounter;
extern SharedWord<uint8_t> gSlowPassPhase;
extern SharedWord<uint16_t> gUsageTickDivider;
extern uint16_t gChannelValues[245];
extern uint16_t gChannelMaxima[244];
extern uint16_t gChannelMinima[244];
// Passes of the tick thread since start (a pass per tick, or per 12 ms
// when no tick comes).
extern SharedWord<uint64_t> gTickPassCount;
// 1 while the frame chain's time-code input is synchronised. The board has
// no time-code input, so it stays 0 and the clock shows no milliseconds.
extern SharedWord<uint8_t> gClockMillisecondsValid;

void StartHardwareTick();
uint32_t HardwareTickThread(void* arg);
void OnHardwareTick();
void OnMultimediaTimer(void* context);
void OnAcquisitionFrame();
void OnTickDivider();
void UpdateChannelExtremes();
void ResetChannelExtremes();
// Asks the tick to start the running extremes over at its next frame: the
// arrays stay the tick's own, and no frame sees them half reset.
void RequestChannelExtremesReset();
// Keeps the auto-dim countdown inside its range (reloaded from the setting).
void SanitizeBacklightCountdown();
void RequestMainLoopPass();
void RequestMainLoopHousekeeping();

// Latest converted raw code of every channel 0..244 (0 and 65535 out of
// range), rebuilt by the slow pass.
extern uint16_t gConvertedFrame[245];
