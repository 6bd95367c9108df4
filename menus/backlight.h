// The screen's backlight: its level, restored to the configured one on a
// touch and dimmed after the configured idle time.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

extern SharedWord<uint32_t> gBacklightLevel;
// Slow passes left until the screen dims; -1 when auto-dim is off or done.
extern SharedWord<int32_t> gBacklightCountdown;

void SetBacklightLevel(uint32_t level);
// What SetBacklightLevel writes to the backlight register for level.
uint16_t BacklightRegisterValue(uint32_t level);
void RestoreBacklight();
void DimBacklightWhenIdle();
