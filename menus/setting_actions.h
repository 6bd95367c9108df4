// Settings menus and the setting actions shared by every front end.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

extern uint8_t gModeMenuFlags[2];
// The drawn menu screen shown (11 = the drawn trace screen).
extern uint8_t gMenuScreen;
// Loaded by the menu code, decremented every 5 ms by the hardware tick.
extern SharedWord<int16_t> gHardwareTickCountdown;

void LoadToolbarBitmap();

// The paper drive's working pulse count per 0.1 mm, from PulsesPerMm.
extern float gPaperPulseStep;
void UpdatePaperPulseStep();
// Raises a six-byte date {second, minute, hour, day, month 0-11, year - 2000}
// to the current date when its day lies before it.
void ClampDateToMinimum(uint8_t* date);
// The time annotations of a running chart: the periodic value annotation of a
// text chart, and the elapsed-time clock of the chart header.
void TickPaperAnnotation();
void TickElapsedClock();
