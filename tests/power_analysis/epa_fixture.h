// The smallest analysis state: a zeroed setup with the analysis on, the
// measurement results and the FFT reset, and samples handed in as records of
// the analysis inputs at the analysis rate.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "acquisition/sample_fifo.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "power_analysis/epa_fft.h"
#include "power_analysis/epa_harmonics.h"
#include "power_analysis/epa_measurements.h"
#include "power_analysis/epa_setup.h"

// The code of input `input` at sample k, raw zero at 32768.
using EpaSignal = std::function<double(int input, long k)>;

class EpaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        state_ = gSavedState;
        memcpy(scales_, gEpaInputScale, sizeof scales_);
        twoCurrents_ = gEpaTwoCurrents;
        memset(&gSetup, 0, sizeof gSetup);
        memset(&gSavedState, 0, sizeof gSavedState);
        gSetup.AnalysisMode = 1;
        gSetup.NominalFrequency = 50;
        gSetup.PeriodsPerWindow = 2;
        for (float& s : gEpaInputScale) s = 1.0f;
        gEpaTwoCurrents = 0;
        gEpaFrequencyPeriods = 10;
        ResetFft();
        ResetEpaMeasurements();
    }
    void TearDown() override {
        ResetFft();
        ResetEpaMeasurements();
        gSetup = setup_;
        gSavedState = state_;
        memcpy(gEpaInputScale, scales_, sizeof scales_);
        gEpaTwoCurrents = twoCurrents_;
        memset(gRawFrame, 0, sizeof gRawFrame);
        memset(gFifoValues, 0, sizeof gFifoValues);
    }
    static void ResetFft() {
        gEpaFftState.store(kEpaFftIdle);
        gEpaFftSlot = 0;
        gEpaFftFillIndex = 0;
        gEpaHarmonicsReady = 0;
        gEpaFftRestartRequest = 0;
        memset(gEpaFftBuffers, 0, sizeof gEpaFftBuffers);
        for (int& step : gEpaHarmonicScaleRing) step = 0;
        gEpaHarmonicScaleRingPosition = 0;
    }
    static uint16_t Code(double value) {
        return static_cast<uint16_t>(std::lround(std::fmin(std::fmax(value, 0.0), 65535.0)));
    }
    // Sets the record of sample k on the eight analysis inputs.
    static void SetRecord(const EpaSignal& signal, long k) {
        for (int i = 0; i < 8; ++i) gRawFrame[i] = Code(signal(i, k));
        gFifoValues[0] = gRawFrame[0];
    }
    // Runs the measurement pass over samples [from, to).
    static void Measure(const EpaSignal& signal, long from, long to) {
        for (long k = from; k < to; ++k) {
            SetRecord(signal, k);
            MeasureEpaPass();
        }
    }
    // One whole FFT fill: the first call only starts it, then one sample of
    // the four inputs a call.
    static void FillFft(const std::function<double(int, int)>& code) {
        FillEpaFftSample();
        for (int k = 0; k < kEpaFftPoints; ++k) {
            for (int b = 0; b < kEpaFftInputs; ++b) gRawFrame[b] = Code(code(b, k));
            FillEpaFftSample();
        }
    }
    // A sine of `amplitude` steps at f Hz, phase in degrees, on the analysis clock.
    static double Sine(double amplitude, double f, double degrees, long k) {
        return 32768.0 + amplitude * std::sin(2.0 * M_PI * f * k * kEpaSamplePeriodS + degrees * M_PI / 180.0);
    }

private:
    SetupRecord setup_;
    SavedState state_;
    float scales_[kEpaInputCount];
    uint8_t twoCurrents_ = 0;
};
