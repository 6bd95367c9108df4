// The menu state and the setting actions shared by every front end. The
// runs, the printouts, the setup's validation and the value texts read which
// menu screen is shown and advance the chart's elapsed clock, so these sit
// with the setup record rather than with the menus that draw them.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

extern uint8_t gModeMenuFlags[2];
// The drawn menu screen shown (11 = the drawn trace screen).
extern uint8_t gMenuScreen;
// State of the drawn menu layer (10 = busy).
extern uint16_t gMenuUiState;
// Loaded by the menu code, decremented every 5 ms by the hardware tick.
extern SharedWord<int16_t> gHardwareTickCountdown;

// External chart clock pulses per millimetre of paper: the setup's tenths
// (PulsesPerMm) divided by 10, set on every application of the setup.
extern float gPulsesPerMm;
void ApplyPulsesPerMm();
// Raises a six-byte date {second, minute, hour, day, month 0-11, year - 2000}
// to the current date when its day lies before it.
void ClampDateToMinimum(uint8_t* date);
// The elapsed-time clock of a running chart's header: the time since the run
// started, shown by a chart header set to relative time (setup byte 18,916 =
// 1), advanced by the tick under gDataMutex: slow passes of the current
// second (0..199), then seconds, minutes and hours.
extern uint8_t gElapsedTicks;
enum ElapsedClockField : int { kElapsedSeconds = 0, kElapsedMinutes = 1, kElapsedHours = 2 };
extern uint8_t gElapsedClock[3];
void TickElapsedClock();
// Zeroes the counters when a run is prepared.
void ResetElapsedClock();
// 1 when any of the eight bitmap words differ; the function-channel flag
// takes no part.
struct ChannelSet;
int ChannelSetsDiffer(const ChannelSet& a, const ChannelSet& b);
