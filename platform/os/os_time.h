// Time: a millisecond tick count from a monotonic clock, sleeps, and the
// high-resolution counter (the periodic timer is an event's: os_sync.h).
#pragma once
#include <cstdint>

// Milliseconds since an arbitrary start, wrapping at 2^32 like the
// original kernel's tick count.
uint32_t OsGetTickCount();
// Milliseconds since the start of the process, not wrapping.
uint64_t OsUptimeMs();
void OsSleep(uint32_t ms);

// The high-resolution counter and its ticks a second. Only it can be moved
// ahead (the board socket's `perfcounter advance`), so that a screen test
// hours long is seen through in seconds; the tick count stays as it is.
uint64_t OsQueryPerformanceCounter();
uint64_t OsQueryPerformanceFrequency();
void OsAdvancePerformanceCounter(uint64_t seconds);
