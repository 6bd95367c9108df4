// The power-network analysis engine's calls from the runtime.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

extern SharedWord<uint8_t> gEpaViewRefresh;

void StepEpaFft();
void WriteHarmonicsTextLine();
