#include "power_analysis/epa_engine.h"

SharedWord<uint8_t> gEpaViewRefresh = 0;

// Placeholders until the FFT, the harmonics export and the analysis screen
// views are built.
void StepEpaFft() {}
void WriteHarmonicsTextLine() {}
void ShowEpaChannelsScreen() {}
