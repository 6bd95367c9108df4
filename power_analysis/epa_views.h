// What the analysis shows outside its pages: the refresh pass of the views
// (read-out list, phasors with their U/I/F read-outs, harmonics chart), the
// status lines, the key pages of the drawn analysis screen and the checks
// the set-up pages call. The legacy drawing layer draws nothing here, so of
// the views their computations and state changes take effect.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"
#include "power_analysis/epa_item_values.h"

constexpr int kEpaScreenVariants = 5;   // main keys, waveform, harmonics, phasors, read-outs
constexpr float kEpaArrowAngleLimit = 10.0f;
constexpr int kEpaUifLines = 7;          // U and I of three phases, then F
constexpr int kEpaUifTextSize = 48;
constexpr int kEpaReadoutItems = 14;

struct EpaArrow {
    int tipX, tipY;
    int headX[2], headY[2];
    bool markOnly;   // an angle at the limit draws a short mark, no arrow
};

extern uint8_t gEpaScreenVariant;
extern SharedWord<uint8_t> gEpaMenuPending;
extern uint8_t gEpaOverRange;
extern float gEpaDrawnVoltageAngle[3];
extern float gEpaDrawnCurrentAngle[3];
extern char gEpaUifTexts[kEpaUifLines][kEpaUifTextSize];
// The read-out list: one line an item, as FormatEpaReadout gives it.
extern char gEpaReadoutTexts[kEpaReadoutItems][kEpaReadoutTextSize];

// The tip and head strokes of an arrow from (cx, cy) at `angle` radians
// (limited to -10..10), `radius` pixels long.
EpaArrow ComputePhasorArrow(int cx, int cy, float radius, float angle);
void UpdateEpaViews();
void DrawEpaReadoutList();
void DrawPhasorView();
void DrawUifReadouts();
void BuildEpaStatusText();
int PollEpaAcquisitionState();
void ClearEpaPendingState();
void ResetEpaDisplayState();
void SelectEpaScreenVariant(uint8_t variant);
void ToggleEpaViewOption();
