// The power-analysis part of the setup: its defaults and its validation.
#pragma once
#include <cstdint>

// Rows of the full-scale table.
enum EpaFullScaleEntry : int {
    kEpaScaleVoltage = 0,
    kEpaScalePhaseCurrent = 1,
    kEpaScaleTotalCurrent = 2,
    kEpaScalePhasePower = 3,
    kEpaScaleTotalPower = 4,
    kEpaScalePhaseEnergy = 5,
    kEpaScaleTotalEnergy = 6,
    kEpaFullScaleCount = 7,
};

// One full scale of the analysis: the rounded value in its unit, the unit's
// power of 1000 (-4..4) and the decimals its values are printed with.
struct EpaFullScale {
    float fullScale;
    int8_t unitExponent;
    uint8_t decimals;
};

// Derived from the nominal voltage and current by the apply step.
extern EpaFullScale gEpaFullScales[kEpaFullScaleCount];

void ResetEpaSetup();
void SetEpaDefaults();
void DisableEpaMode();
void ApplyEpaSetup();
// The default measurement items of power analysis.
void LoadDefaultEpaItems();
