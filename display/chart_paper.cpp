#include "display/chart_paper.h"

// Placeholders until the trace display engine is built.
uint32_t* gPrinterFont = nullptr;
SharedWord<uint16_t> gLegacyRefreshCountdown = 0;

void PollPaperPrintoutEnd() {}
void ApplyPendingPaperDrive() {}
void StopPaperDrive() {}
uint8_t LoadPrinterFont() { return 0; }
void InitReadoutRowMetrics() {}
void InitPaperDriveDefaults() {}
void ClearPaperStepConfig() {}
