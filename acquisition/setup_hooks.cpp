#include "acquisition/setup_hooks.h"

int32_t gSpeedLimitIndex = 19;

// Placeholder until run control re-checks the speed: there is no run to check.
void ApplyConfiguredSpeedCheck() {}
