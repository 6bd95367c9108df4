// The paper chart drive and its font (this instrument has no paper output).
#pragma once
#include <cstdint>

#include "display/paper_drive.h"
#include "platform/os/os_shared_word.h"

extern SharedWord<uint16_t> gLegacyRefreshCountdown;

void PollPaperPrintoutEnd();
void InitReadoutRowMetrics();
