// Defaults, range tables, validation and the application of the setup to
// the hardware.
#pragma once
#include <cstdint>

extern uint8_t gVariantCode;

void SetVariantLimits();
void ResetSetupToDefaults();
void ValidateSetup();
// Validates the setup and propagates it to the hardware and derived values.
void ApplySetup();
