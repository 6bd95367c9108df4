// The 5 ms hardware tick and the per-frame chain with its slow pass.
#pragma once
#include <cstdint>

#include "acquisition/frame_records.h"
#include "platform/os/os_shared_word.h"

struct OsEvent;

extern OsEvent* gTickEvent;
extern SharedWord<uint8_t> gSlowPassPhase;
extern SharedWord<uint16_t> gUsageTickDivider;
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
// Keeps the auto-dim countdown inside its range (reloaded from the setting).
void SanitizeBacklightCountdown();
void RequestMainLoopPass();
void RequestMainLoopHousekeeping();

