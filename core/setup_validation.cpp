#include "core/setup_validation.h"

// Placeholders until the setup record and its range tables are built: the
// setup stays all zero and is never applied to the hardware, so the tick
// processes no frame.
uint8_t gVariantCode = 0;

void SetVariantLimits() {}
void ResetSetupToDefaults() {}
void ValidateSetup() {}
void ApplySetup() {}
