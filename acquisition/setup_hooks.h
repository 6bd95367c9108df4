// What the setup validation asks of the acquisition engine.
#pragma once
#include <cstdint>

#include "acquisition/acq_descriptor.h"

// The speed index below which runs are stored by the memory controller.
extern int32_t gSpeedLimitIndex;

// Re-checks the configured sampling speed against the recording limits.
void ApplyConfiguredSpeedCheck();
// Keeps the review window inside the stored run.
void ClampReviewWindow();
// Restarts the peak-hold history of the slope conditions.
void ResetPeakHoldHistory();
// Applies the template (GO/NO-GO) switch of the setup.
void ApplyTemplateSwitch();
// Rebuilds the description of the current run (the record-header channel block).
