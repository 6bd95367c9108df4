// Measurements of one channel's last screenful of the trace ring: a level
// histogram gives the top and base levels and the 10, 50 and 90 % levels,
// from which the read-outs take minimum, maximum, overshoots, period, edges,
// widths, duty cycles, mean, standard deviation and RMS, over the whole
// screen or between the time cursors.
#pragma once
#include <cstdint>

#include "core/unit_texts.h"

constexpr int kMeasureBufferSize = 1024;
constexpr int kLevelHistogramBins = 512;
constexpr int kCrossingListSize = 1024;

struct WaveformLevels {
    int32_t maximum, minimum;
    int32_t top, base, middle, level10, level90;
    uint8_t topFound, baseFound;
    int32_t topPeak, basePeak;
};

// Results: -1 where there is no value. Widths, period and edges in seconds,
// duty cycles and overshoots in percent, the mean a raw code, deviation and
// RMS physical values.
struct WaveformResults {
    float widthPositive, dutyPositive, widthNegative, dutyNegative;
    float period, riseTime, fallTime;
    float mean, stdDeviation, rms;
    char rmsText[kValueTextSize];
    float overshootPositive, overshootNegative;
};

extern uint16_t gMeasureBuffer[kMeasureBufferSize];
// The samples the buffer holds, and the window [start, end) measured.
extern int32_t gMeasureSamples;
extern int32_t gMeasureStart;
extern int32_t gMeasureEnd;
extern uint8_t gMeasureSigned;
extern uint8_t gMeasureBetweenCursors;
extern uint16_t gLevelHistogram[kLevelHistogramBins];
extern WaveformLevels gWaveformLevels;
extern uint16_t gRisingCrossings[kCrossingListSize];
extern uint16_t gFallingCrossings[kCrossingListSize];
extern int32_t gRisingCount;
extern int32_t gFallingCount;
extern WaveformResults gWaveformResults;

// What read-out row `row` needs, over the whole screen or between cursors.
// Callers hold the read-out lock (readout_rows.h) from here until the row
// is formatted.
void ComputeReadoutStatistic(int row, uint8_t betweenCursors);
void CollectTraceSamples(int channel);
int32_t GetMeasureSample(int index);
void ComputeTopBaseLevels();
void FindMidLevelCrossings();
void ComputePeriodAndFrequency();
void ComputeTransitionTime(int falling);
void ComputeMean(int start, int end);
void ComputeMeanBetweenCursors();
void ComputeStdDeviation(int start, int end, int channel);
void ComputeStdDeviationBetweenCursors(int channel);
void ComputeRms(int channel, int first, int last);
void ComputeRmsBetweenCursors(int channel);
void ComputeOvershoot(int positive);
