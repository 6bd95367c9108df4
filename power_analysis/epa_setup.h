// The power-analysis block of the setup: its defaults, the availability of
// the mode, and the apply step that checks the fields and derives the input
// ranges, full scales, input scales and item table the engine works with.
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
// power of 1000 (-4..4, the prefixes "pnµm kMGT") and the decimals its values
// are printed with.
struct EpaFullScale {
    float fullScale;
    int8_t unitExponent;
    uint8_t decimals;
};

// Analysis inputs 0..7: 2p the voltage and 2p + 1 the current of phase p;
// 6 and 7 the total. Input n is analog channel n.
constexpr int kEpaInputCount = 8;
constexpr int kEpaRangeCount = 19;
constexpr int kEpaUnitTextSize = 6;

extern EpaFullScale gEpaFullScales[kEpaFullScaleCount];
// Prefix + "V", prefix + "A" of the phase and of the total current.
extern char gEpaVoltageUnit[kEpaUnitTextSize];
extern char gEpaPhaseCurrentUnit[kEpaUnitTextSize];
extern char gEpaTotalCurrentUnit[kEpaUnitTextSize];
// Input range index 1..19 of the voltage and of the current inputs.
extern uint8_t gEpaVoltageRange;
extern uint8_t gEpaCurrentRange;
// Physical value of one raw step of each analysis input.
extern float gEpaInputScale[kEpaInputCount];
// 1: three-phase with two measured currents, the third computed.
extern uint8_t gEpaTwoCurrents;
// Analog channels left beside the analysis inputs for plain-channel items.
extern uint8_t gEpaFreeChannels;
// Periods counted per frequency measurement.
extern uint8_t gEpaFrequencyPeriods;

inline int EpaVoltageInput(int phase) { return 2 * phase; }
inline int EpaCurrentInput(int phase) { return 2 * phase + 1; }

// 10^n.
float PowerOfTen(int n);
// Rounds a full scale up to 1, 2, 4, 5, 8 or 10 times a power of ten and
// gives its unit exponent and decimals; value is replaced by the rounded
// value in that unit.
void RoundFullScale(float& value, int8_t& unitExponent, uint8_t& decimals);
// The seven full scales and the three unit texts from the nominal values.
void ComputeEpaFullScales();
// The voltage and current input ranges (1..19) for four times the nominal
// values, and the full scales at the inputs' terminals; first
// ComputeEpaFullScales.
void SelectEpaRanges(uint8_t& voltageRange, uint8_t& currentRange, float& voltageFullScale, float& currentFullScale);

void SetEpaDefaults();
void LoadDefaultEpaItems();
void ResetEpaSetup();
// The availability step: answers 0 (the mode is not available) and clears
// the analysis-on byte.
uint8_t DisableEpaMode();
void ApplyEpaSetup();
void ApplyEpaSetupDeferred();
void ApplyEpaSetupAndSetup();
void ResetAndApplyEpaSetup();

// Inputs the analysis measures: 0 while it is off, else two per phase, one
// fewer with two measured currents.
uint8_t CountEpaInputChannels();
// Items below the item count that the analysis view shows.
uint8_t CountEpaChannels();
// The display and record code keeps the ordinary channel names and colours.
uint8_t EpaUsesChannelTables();
void CopyEpaItemsFromSetup();
// The chart slot count from the items, and the drawn analysis inputs
// limited to installed inputs 0..2.
void RestrictEpaInputSet();

