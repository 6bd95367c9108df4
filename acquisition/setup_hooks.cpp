#include "acquisition/setup_hooks.h"

#include "acquisition/acquisition_states.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"

int32_t gSpeedLimitIndex = 19;

// A run keeps the speed it was started with; the checked setting is taken
// by the next run, which applies it again.
void ApplyConfiguredSpeedCheck() {
    if (gAcquisitionState == kAcqIdle) ApplySpeedSetting();
}
