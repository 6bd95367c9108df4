// Settings menus and the setting actions shared by every front end.
#pragma once
#include <cstdint>

extern uint8_t gModeMenuFlags[2];
// The drawn menu screen shown (11 = the drawn trace screen).
extern uint8_t gMenuScreen;
// Loaded by the menu code, decremented every 5 ms by the hardware tick.
extern volatile int16_t gHardwareTickCountdown;

void LoadMathFile();
void LoadToolbarBitmap();
