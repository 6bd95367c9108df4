// What the setup validation asks of the acquisition engine.
#pragma once
#include <cstdint>

#include "acquisition/acq_descriptor.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/template_test.h"

// The speed index below which runs are stored by the memory controller.
extern int32_t gSpeedLimitIndex;

// Re-checks the configured sampling speed against the recording limits.
void ApplyConfiguredSpeedCheck();
// Restarts the peak-hold history of the slope conditions.
void ResetPeakHoldHistory();
// Rebuilds the description of the current run (the record-header channel block).
