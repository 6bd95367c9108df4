#include "power_analysis/epa_engine.h"

volatile uint8_t gEpaViewRefresh = 0;

// Placeholders until power analysis is built.
void StepEpaFft() {}
void WriteHarmonicsTextLine() {}
