// The module bus: module detection and module temperature.
#pragma once
#include <cstdint>

extern volatile uint16_t gTemperatureCountdown;

void DetectInputModules();
void ResetModuleTemperatures();
void MeasureModuleTemperature();
