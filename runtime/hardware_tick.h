// The 5 ms hardware tick and the per-frame chain with its slow pass.
#pragma once
#include <cstdint>

#include "acquisition/frame_records.h"
#include "acquisition/tick_hook.h"
#include "platform/os/os_shared_word.h"

struct OsEvent;

extern OsEvent* gTickEvent;
extern SharedWord<uint8_t> gSlowPassPhase;
extern SharedWord<uint16_t> gUsageTickDivider;
// Passes of the tick thread since start (a pass per tick, or per 12 ms
// when no tick comes).
extern SharedWord<uint64_t> gTickPassCount;

void StartHardwareTick();
uint32_t HardwareTickThread(void* arg);
void OnHardwareTick();
void OnTickDivider();
// One second of the usage counters: powered on, and what ran during it.
void UpdateUsageCounters();
// The per-frame chain, and the main loop's next pass asked for at once: what
// the acquisition reaches through its hook header once they are registered.
void RunFrameChain();
void WakeMainLoop();
// Start-up, before any thread runs: the acquisition's calls up into the tick
// reach these from now on.
void RegisterTickHandlers();
// Keeps the auto-dim countdown inside its range (reloaded from the setting).
void SanitizeBacklightCountdown();
void RequestMainLoopHousekeeping();

