// The steps of the setup's defaults, validation and application that belong
// above the core: the chart's label order, the power analysis, the speed
// checks and the run's programming.
#pragma once

// Registers them with core/setup_applied_hook.h; start-up calls it first.
void RegisterSetupStepHandlers();
