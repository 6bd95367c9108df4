// For the simulated FPGA's own tests only: the time base that paces the
// scan list, stopped and stepped by hand so that record counts are exact.
#pragma once
#include <cstdint>

// true: the clock stands still until advanced; false: the monotonic clock.
// Either way FpgaPowerOn sets the time back to 0.
void FpgaUseManualClockForTest(bool manual);
void FpgaAdvanceClockForTest(int64_t microseconds);
