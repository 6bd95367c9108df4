// Export of traces to a recording file.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// 1 while an export step fills its buffer from the channel values.
extern SharedWord<uint8_t> gExportRunning;

void StepTraceExport();
