#include "acquisition/counter_start.h"

namespace {
constexpr uint8_t kCounterStartRecords = 10;
}  // namespace

// Placeholder until the special inputs are built: the delay is kept for the
// counter step, which does not exist yet.
uint8_t gCounterStartDelay[kSpecialInputs] = {};

void DelayCounterStart(int input) {
    if (input < 0 || input >= kSpecialInputs) return;
    gCounterStartDelay[input] = kCounterStartRecords;
}
