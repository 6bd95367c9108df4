// State of the F(t) chart page that the core reads and counts down.
#pragma once
#include <cstdint>

// Loaded by the page's timer, decremented every slow pass.
extern volatile uint8_t gFtRefreshCountdown;
