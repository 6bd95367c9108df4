// The power-network analysis engine's calls from the runtime.
#pragma once
#include <cstdint>

extern volatile uint8_t gEpaViewRefresh;

void StepEpaFft();
void WriteHarmonicsTextLine();
// Shows the analysis channels on the analysis screen.
void ShowEpaChannelsScreen();
