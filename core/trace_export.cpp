#include "core/trace_export.h"

// Placeholder until the trace export is built: no export ever runs.
SharedWord<uint8_t> gExportRunning = 0;

void StepTraceExport() {}
