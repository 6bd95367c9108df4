// Results of the network measurements and of the harmonics stage, in raw
// steps of the analysis inputs unless stated. Written by the measurement
// pass (hardware tick) and the FFT stages (main loop), read by the views on
// the user-interface thread without a lock: every value is a shared word.
#pragma once
#include <cstdint>

#include "acquisition/frame_records.h"
#include "platform/os/os_shared_word.h"

constexpr int kEpaHarmonicInputs = 4;   // U1, I1, U2, I2
constexpr int kEpaHarmonicRanks = 50;

// The one sample period of the analysis: the measurement pass runs once a
// record of the analysis inputs, 5,000 times a second. Windows, delays,
// frequency, phase shifts, harmonic spacing and the energy factor all
// derive from it (the 50 ranks exist at 50 Hz only at this rate).
constexpr double kEpaSamplePeriodS = 0.0002;
constexpr uint8_t kEpaNoSyncStatus = 111;

// The measured network frequency, gEpaFrequency, is a frame record of the
// acquisition (acquisition/frame_records.h): the sweep reads it.

// 111 while no frequency could be measured in range, else 0.
extern SharedWord<uint8_t> gEpaSyncStatus;
// Per analysis input 0..7, samples centred on the input's raw zero. The
// mean is signed: an offset below zero stays negative.
extern SharedWord<int16_t> gEpaMean[8];
extern SharedWord<uint16_t> gEpaPeak[8];
extern SharedWord<uint16_t> gEpaRms[8];
extern SharedWord<uint16_t> gEpaFundamental[8];
// THD of each input in 0.1 % units.
extern SharedWord<int16_t> gEpaThd[8];
// Row b is input b, column r - 1 rank r: rank 1 the fundamental x 10, the
// others the level relative to it in 0.1 % units.
extern SharedWord<int16_t> gEpaHarmonics[kEpaHarmonicInputs][kEpaHarmonicRanks];
// Phases 1..3 and the total: raw-step products, -1..1 for the power factor.
extern SharedWord<float> gEpaActivePower[4];
extern SharedWord<float> gEpaReactivePower[4];
extern SharedWord<float> gEpaApparentPower[4];
extern SharedWord<float> gEpaPowerFactor[4];
// Wh of phases 1..3 and their sum, summed in double: a day of windows'
// increments would vanish in a float's mantissa.
extern SharedWord<double> gEpaEnergy[4];
extern SharedWord<int32_t> gEpaEnergySamples;
// Window means whose signs orient Q (negative for a current lagging its
// voltage) and the three-wire angle.
extern SharedWord<float> gEpaReactiveSign[3];
extern SharedWord<float> gEpaAronSign[3];
// Quadratic mean voltage (steps of input 0) and mean current (steps of input 1).
extern SharedWord<uint16_t> gEpaTotalVoltage;
extern SharedWord<uint16_t> gEpaTotalCurrent;
// Phase of U1 (0), U2, U3 and phasor angle of I1, I2, I3, in radians.
extern SharedWord<float> gEpaPhaseShift[3];
extern SharedWord<float> gEpaCurrentAngle[3];

// Zeroes every result and the measurement state: a new analysis starts
// from nothing.
void ResetEpaMeasurements();

// One pass a record: zero crossings, frequency, window, FFT fill. Returns
// at once while the analysis is off.
void MeasureEpaPass();
void DetectZeroCrossings();
void MeasureNetworkFrequency();
void CloseEpaWindow();
void ComputeEpaTotals();
// Adds `samples` passes of the last window's active powers to the energies.
void AccumulateEpaEnergy(int samples);
// Called by the phasor views on their timer.
void ComputePhaseShifts();
void ComputePhaseAngles();
void ClearEpaAccumulators();

// Samples of the window being summed, and its length in samples.
int EpaWindowSamples();
float EpaWindowLength();
