// The power key, the battery monitor and the shutdown.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

extern SharedWord<uint8_t> gBatteryCallCount;

void StartPowerKeyThread();
void StartPowerMonitorThread();
void CheckBattery();
void BeginShutdown();
// The whole WM_CLOSE handling: shutdown, power-off pulse, end of the process.
// The host window reaches it through its close hook, registered at start-up.
[[noreturn]] void ShutDownInstrument();
