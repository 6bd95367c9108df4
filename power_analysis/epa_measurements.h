// Results of the network measurements and of the harmonics stage, in raw
// steps of the analysis inputs unless stated. Zero until a measurement pass
// writes them.
#pragma once
#include <cstdint>

constexpr int kEpaHarmonicInputs = 4;   // U1, I1, U2, I2
constexpr int kEpaHarmonicRanks = 50;

// Network frequency in Hz.
extern float gEpaFrequency;
// Per analysis input 0..7.
extern uint16_t gEpaMean[8];
extern uint16_t gEpaPeak[8];
extern uint16_t gEpaRms[8];
extern uint16_t gEpaFundamental[8];
// THD of each input in 0.1 % units.
extern int16_t gEpaThd[8];
// Row b is input b, column r - 1 rank r: rank 1 the fundamental x 10, the
// others the level relative to it in 0.1 % units.
extern int16_t gEpaHarmonics[kEpaHarmonicInputs][kEpaHarmonicRanks];
// Phases 1..3 and the total: raw-step products, -1..1 for the power factor,
// Wh for the energy.
extern float gEpaActivePower[4];
extern float gEpaReactivePower[4];
extern float gEpaApparentPower[4];
extern float gEpaPowerFactor[4];
extern float gEpaEnergy[4];
// Quadratic mean voltage (steps of input 0) and mean current (steps of input 1).
extern uint16_t gEpaTotalVoltage;
extern uint16_t gEpaTotalCurrent;
