// The paper annotation grid of the bench simulation: a text grid drawn over
// the chart paper. Nothing prints in this instrument; the grid keeps its
// state for the callers that fill and read it.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr int kAnnotationGridLines = 16;
constexpr int kAnnotationGridColumns = 28;

// 1 while the bench mode is SIMU.
extern SharedWord<uint8_t> gAnnotationGridOn;
extern char gAnnotationGrid[kAnnotationGridLines][kAnnotationGridColumns];

// The grid on and blank in bench mode 2 (SIMU), off otherwise.
void ApplyAnnotationMode();
