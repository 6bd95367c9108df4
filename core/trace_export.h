// Export of traces to a recording file.
#pragma once
#include <cstdint>

// 1 while an export step fills its buffer from the channel values.
extern volatile uint8_t gExportRunning;

void StepTraceExport();
