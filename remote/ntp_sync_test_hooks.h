// For the time synchronisation's own tests only.
#pragma once
#include <cstdint>

// The pause of the periodic thread between two exchanges.
void SetNtpPeriodForTest(uint32_t periodMs);
bool NtpPausedForTest();
