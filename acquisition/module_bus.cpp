#include "acquisition/module_bus.h"

// Placeholders until module detection is built: no module is found.
volatile uint16_t gTemperatureCountdown = 0;

void DetectInputModules() {}
void ResetModuleTemperatures() {}
void MeasureModuleTemperature() {}
