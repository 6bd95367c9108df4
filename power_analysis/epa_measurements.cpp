#include "power_analysis/epa_measurements.h"

float gEpaFrequency = 0.0f;
uint16_t gEpaMean[8] = {};
uint16_t gEpaPeak[8] = {};
uint16_t gEpaRms[8] = {};
uint16_t gEpaFundamental[8] = {};
int16_t gEpaThd[8] = {};
int16_t gEpaHarmonics[kEpaHarmonicInputs][kEpaHarmonicRanks] = {};
float gEpaActivePower[4] = {};
float gEpaReactivePower[4] = {};
float gEpaApparentPower[4] = {};
float gEpaPowerFactor[4] = {};
float gEpaEnergy[4] = {};
uint16_t gEpaTotalVoltage = 0;
uint16_t gEpaTotalCurrent = 0;
