// The four run keys of the remote key commands: the chart run, the
// acquisition, the display hold and the chart recording. Mode 1 stops only,
// 2 toggles; for the display key 0 releases the hold.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// 1 when the channel list and banners are to be redrawn.
extern SharedWord<uint8_t> gLegendRefresh;

// Sets gKeyFromPanel; 1 when the paper chart is idle.
uint8_t KeyOperationAllowed();
void ChartRunKey(uint8_t mode);
void AcquisitionKey(uint8_t mode);
void DisplayHoldKey(uint8_t mode);
void ChartStartKey(uint8_t mode);
