// The shutdown on a low battery: its latch, and the mark it leaves on the
// flash disk for the next start to report.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// 1 from the low-battery shutdown until the battery recovers.
extern SharedWord<uint8_t> gLowBatteryLatched;

void MarkLowBatteryShutdown();
// 1 once after a low-battery shutdown: the mark is cleared as it is taken.
int TakeLowBatteryShutdownMark();
