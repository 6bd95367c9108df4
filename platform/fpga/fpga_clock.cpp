#include <atomic>
#include <chrono>

#include "platform/fpga/fpga_state.h"
#include "platform/fpga/fpga_test_hooks.h"

namespace {

using Clock = std::chrono::steady_clock;

// Atomic: tests step the manual clock from their own thread.
std::atomic<bool> gManual{false};
std::atomic<int64_t> gManualUs{0};
std::atomic<int64_t> gOriginUs{0};

int64_t MonotonicMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t FpgaNowMicros() {
    if (gManual) return gManualUs;
    return MonotonicMicros() - gOriginUs;
}

void FpgaRestartClock() {
    gManualUs = 0;
    gOriginUs = MonotonicMicros();
}

void FpgaUseManualClockForTest(bool manual) { gManual = manual; }

void FpgaAdvanceClockForTest(int64_t microseconds) { gManualUs += microseconds; }
