/*
 * Records the clock scaling state and eight clock targets in atomics, so each value can be written
 * and read from different threads without a lock.
 */
#include <atomic>

#include "platform/board/board.h"
#include "platform/board/board_internal.h"

namespace {

constexpr int kClockCount = 8;

std::atomic<int> gClockScalingState{0};
std::atomic<uint32_t> gClockTargets[kClockCount];

bool ValidClock(int clock) { return clock >= 0 && clock < kClockCount; }

}  // namespace

void BoardResetClocks() {
    gClockScalingState = 0;
    for (std::atomic<uint32_t>& target : gClockTargets) target = 0;
}

void BoardSetClockScalingState(int state) { gClockScalingState = state; }

int BoardClockScalingState() { return gClockScalingState; }

// Clocks outside 0 to 7 are ignored here and read back as 0.
void BoardSetClockTarget(int clock, uint32_t value) {
    if (ValidClock(clock)) gClockTargets[clock] = value;
}

uint32_t BoardClockTarget(int clock) { return ValidClock(clock) ? gClockTargets[clock].load() : 0; }
