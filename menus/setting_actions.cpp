#include "menus/setting_actions.h"

uint8_t gModeMenuFlags[2] = {0, 0};
uint8_t gMenuScreen = 0;
volatile int16_t gHardwareTickCountdown = 0;

// Placeholders until the settings menus are built.
void LoadMathFile() {}
void LoadToolbarBitmap() {}
