// Time: a millisecond tick count from a monotonic clock, sleeps, and the
// periodic timer that backs the hardware tick.
#pragma once
#include <cstdint>

// Milliseconds since an arbitrary start, wrapping at 2^32 like the
// original kernel's tick count.
uint32_t OsGetTickCount();
// Milliseconds since the start of the process, not wrapping.
uint64_t OsUptimeMs();
void OsSleep(uint32_t ms);

// A periodic timer calls `callback` every periodMs on a thread of its own
// named `name`, at fixed instants (a late call does not shift the next).
struct OsPeriodicTimer;
using OsTimerCallback = void (*)(void* context);
OsPeriodicTimer* OsStartPeriodicTimer(const char* name, uint32_t periodMs, OsTimerCallback callback,
                                      void* context);
void OsStopPeriodicTimer(OsPeriodicTimer* timer);

// The high-resolution counter and its ticks a second. Only it can be moved
// ahead (the board socket's `perfcounter advance`), so that a screen test
// hours long is seen through in seconds; the tick count stays as it is.
uint64_t OsQueryPerformanceCounter();
uint64_t OsQueryPerformanceFrequency();
void OsAdvancePerformanceCounter(uint64_t seconds);
