#include "display/chart_paper.h"

// Placeholders until the chart recorder, the paper printouts and the
// read-out rows are built.
SharedWord<uint16_t> gLegacyRefreshCountdown = 0;

void PollPaperPrintoutEnd() {}
void InitReadoutRowMetrics() {}
void ClearPaperStepConfig() {}
