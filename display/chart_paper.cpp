#include "display/chart_paper.h"

// Placeholders until the chart recorder and the read-out rows are built.
SharedWord<uint16_t> gLegacyRefreshCountdown = 0;

void InitReadoutRowMetrics() {}
void ClearPaperStepConfig() {}
