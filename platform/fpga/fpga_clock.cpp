/*
 * Gives the simulated FPGA its time in microseconds, from the steady clock or from a manual
 * counter that tests step, and translates sampling period codes. A restart puts both clocks at
 * zero.
 */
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

// The sampling periods by code, as the program numbers them.
constexpr double kTimeBasePeriodsUs[] = {
    0.1,  0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,  0.2,  0.5,   1,     2,     5,   10,
    20,   50,    100,   200,   500,  1000, 2000, 5000, 1e4,  2e4,   5e4,   1e5,   2e5, 5e5,
    1e6,  2e6,   5e6,   1e7,   2e7,  3e7,  6e7,  1.2e8, 3e8, 6e8,   1.2e9, 1.8e9};

int64_t MonotonicMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

// Switching between the clocks can make the time jump, as neither takes over the other's reading.
int64_t FpgaNowMicros() {
    if (gManual) return gManualUs;
    return MonotonicMicros() - gOriginUs;
}

void FpgaRestartClock() {
    gManualUs = 0;
    gOriginUs = MonotonicMicros();
}

double FpgaTimeBasePeriodUs(uint16_t code) {
    // Code 19 gives 1000 us; a code past the table's last, 39, gives 0.
    return code < sizeof kTimeBasePeriodsUs / sizeof kTimeBasePeriodsUs[0] ? kTimeBasePeriodsUs[code] : 0;
}

void FpgaUseManualClockForTest(bool manual) { gManual = manual; }

void FpgaAdvanceClockForTest(int64_t microseconds) { gManualUs += microseconds; }
