// The per-record conversion of the heaviest channel types, against the 5 ms
// tick at the highest record rate (1000 records a second, 5 a tick; a pass
// that catches up reads at most 200): a type K thermocouple with its cold
// junction, and a three-wire PT100 with its filter, whose lead measurement
// is a record of its own. Then the per-frame special inputs and the forty
// function channels of a slow pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "acquisition/channel_conversion.h"
#include "bench/tick_share.h"
#include "acquisition/channel_programming.h"
#include "acquisition/function_channels.h"
#include "acquisition/module_temperature.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/sensor_linearisation.h"
#include "acquisition/pulse_inputs.h"
#include "core/channel_scale.h"
#include "core/device_files.h"
#include "core/input_ranges.h"
#include "core/module_record.h"
#include "core/setup_record.h"

namespace {

using Clock = BenchClock;

constexpr int kThermocouple = 0;
constexpr int kPt100 = 1;

// Codes that sweep the channel's range, so no table segment is favoured.
uint16_t SweepCode(int64_t i, uint16_t low, uint16_t high) {
    return static_cast<uint16_t>(low + (i * 7919) % (high - low));
}

void PrepareThermocouple() {
    memset(&gSetup, 0, sizeof gSetup);
    gSetup.ChannelType[kThermocouple] = 3;
    gSetup.thermocouple[kThermocouple] = 1;  // K
    gModuleTemperature[0] = 25.0f;
    gModuleRecords[0].coldJunctionOffset = 12;
    gInputZeroCode[kThermocouple] = 32768.0f;
    gInputVoltsPerCode[kThermocouple] = 0.02f / 52429.0f;
    gCodeScale[kThermocouple] = 1000.0f / 65536.0f;
    gCodeOffset[kThermocouple] = 32768.0f;
}

void PreparePt100() {
    memset(&gSetup, 0, sizeof gSetup);
    gSetup.ChannelType[kPt100] = 2;
    gSetup.ptWires[kPt100] = 1;
    gSetup.filtreEnable[kPt100] = 1;
    gSetup.filter[kPt100] = 5.0f;
    gSampleFrequency = 200.0;
    const uint16_t references[4] = {48000, 51000, 50000, 50000};
    for (int k = 0; k < 4; ++k) gCalibration.referenceWords[k] = references[k];
    gResistanceRange[kPt100] = 0;
    gCodeScale[kPt100] = 1000.0f / 65536.0f;
    gCodeOffset[kPt100] = 32768.0f;
    gFilterControl[kPt100] = 1 | kFilterRestart;
    ResetLeadResistance(kPt100);
}

void BM_ThermocoupleRecord(benchmark::State& state) {
    PrepareThermocouple();
    int64_t i = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        gFifoValues[kThermocouple] = SweepCode(i++, 30000, 45000);
        ConvertChannelSample(kThermocouple);
        benchmark::DoNotOptimize(gRawFrame[kThermocouple]);
    }
    ReportTickShare(state, i, start);
}

// Two records a sample: the lead measurement, then the main one, filtered.
void BM_Pt100ThreeWireFilteredRecordPair(benchmark::State& state) {
    PreparePt100();
    int64_t i = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        const uint16_t code = SweepCode(i++, 31000, 42000);
        UpdateLeadResistance(kPt100, static_cast<uint16_t>(code + 3));
        gFifoValues[kPt100] = code;
        ConvertChannelSample(kPt100);
        benchmark::DoNotOptimize(gRawFrame[kPt100]);
    }
    ReportTickShare(state, 2 * i, start);
}

void BM_SpecialInputsFrame(benchmark::State& state) {
    memset(&gSetup, 0, sizeof gSetup);
    const uint8_t types[kSpecialInputs] = {4, 6, 9, 4};
    for (int k = 0; k < kSpecialInputs; ++k) {
        gSetup.ChannelType[200 + k] = types[k];
        gCodeScale[200 + k] = 1.0f;
    }
    gDemoMode = 0;
    int64_t i = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        for (int k = 0; k < kSpecialInputs; ++k) gSpecialWords[k] = static_cast<uint16_t>(i * (k + 3));
        ProcessSpecialChannels();
        ++i;
        benchmark::DoNotOptimize(gRawFrame[200]);
    }
    ReportTickShare(state, i, start);
}

void BM_FunctionChannelsSlowPass(benchmark::State& state) {
    memset(&gSetup, 0, sizeof gSetup);
    uint16_t frame[kFunctionFrameWords] = {};
    for (int c = 0; c < 244; ++c) {
        gScaleBottom[c] = -10.0f;
        gScaleTop[c] = 10.0f;
        frame[c] = static_cast<uint16_t>(c * 251);
    }
    for (int k = 0; k < kFunctionChannelCount; ++k) {
        gSetup.func_chX[k] = static_cast<uint8_t>(k);
        gSetup.func_chY[k] = static_cast<uint8_t>(k > 0 ? 203 + k : 100);
        gSetup.func_operation[k] = static_cast<uint8_t>(k % 4);
        gSetup.coeffFoncA[204 + k] = 1.5f;
        gSetup.coeffFoncC[204 + k] = 0.5f;
    }
    int64_t i = 0;
    for (auto _ : state) {
        ComputeFunctionChannels(frame);
        ++i;
        benchmark::DoNotOptimize(frame[243]);
    }
    state.SetItemsProcessed(i);
}

}  // namespace

BENCHMARK(BM_ThermocoupleRecord);
BENCHMARK(BM_Pt100ThreeWireFilteredRecordPair);
BENCHMARK(BM_SpecialInputsFrame);
BENCHMARK(BM_FunctionChannelsSlowPass);
