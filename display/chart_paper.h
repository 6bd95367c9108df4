// The paper chart drive and its font (this instrument has no paper output).
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

extern uint32_t* gPrinterFont;
extern SharedWord<uint16_t> gLegacyRefreshCountdown;

void PollPaperPrintoutEnd();
void ApplyPendingPaperDrive();
void StopPaperDrive();
uint8_t LoadPrinterFont();
void InitReadoutRowMetrics();
void InitPaperDriveDefaults();
void ClearPaperStepConfig();
