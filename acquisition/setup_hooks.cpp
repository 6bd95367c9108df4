#include "acquisition/setup_hooks.h"

int32_t gSpeedLimitIndex = 19;

// Placeholders until run control, the template test and the peak-hold
// history are built: there is no run to check.
void ApplyConfiguredSpeedCheck() {}
void ClampReviewWindow() {}
void ApplyTemplateSwitch() {}
