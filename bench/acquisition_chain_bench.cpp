// The acquisition engine's share of the per-frame chain at the highest
// record rate (1000 records a second, 5 a 5 ms tick; a pass that catches up
// reads at most 200): each record converts one of 200 voltage channels,
// goes through the acquisition tick of a software memory run recording all
// 200 channels and the logic word, and rebuilds the three value blocks.
// Argument: frames per output sample; 1 is the 1 ms sampling period, 2 a
// 2 ms period with peak detection. The FIFO pass is measured on the
// simulated FPGA itself, its 200 slots programmed as the setup gives them,
// with the module temperature cycle rewriting the modules' first slots.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "acquisition/acq_memory.h"
#include "acquisition/alarm_outputs.h"
#include "acquisition/acquisition_tick.h"
#include "acquisition/channel_conversion.h"
#include "acquisition/channel_programming.h"
#include "acquisition/module_bus.h"
#include "acquisition/module_temperature.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/value_blocks.h"
#include "bench/tick_share.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/input_ranges.h"
#include "core/setup_record.h"
#include "platform/fpga/fpga_device.h"
#include "platform/fpga/fpga_test_hooks.h"
#include "runtime/hardware_tick.h"

namespace {

using Clock = BenchClock;

constexpr int kRecordedChannels = 200;
constexpr uint32_t kMemoryWords = 1u << 20;

void PrepareRun(int32_t framesPerSample) {
    memset(&gSetup, 0, sizeof gSetup);
    for (int c = 0; c < 244; ++c) {
        gScaleBottom[c] = -10.0f;
        gScaleTop[c] = 10.0f;
        gCodeScale[c] = 20.0f / 65536.0f;
        gCodeOffset[c] = 32768.0f;
    }
    ChannelSet recorded{};
    for (int c = 0; c < kRecordedChannels; ++c) ChannelSetAdd(&recorded, c);
    SetRunRecordedChannels(recorded, 0);
    gSetup.LogicEnabled = 1;
    const uint8_t specialTypes[4] = {4, 6, 9, 4};
    for (int k = 0; k < 4; ++k) gSetup.ChannelType[200 + k] = specialTypes[k];
    gAcqMemoryWords = kMemoryWords;
    AllocateAcqMemoryWindow();
    gFpgaMemoryRun = 0;
    gAcqStartPosition = 0;
    gAcqEndPosition = kMemoryWords / (kRecordedChannels + 1) * (kRecordedChannels + 1);
    gAcqWritePosition = 0;
    gAcquisitionState = 1;  // armed: every sample is stored
    gPeakMode = framesPerSample > 1 ? kPeakModeHysteresis : kPeakModeOff;
    gDecimationReload = framesPerSample;
    gDecimationCount = 1;
    gStoreSamples = 1;
    ResetPeakTracking();
}

// Record n brings a new code of one of the 200 channels, in turn, and a
// changing logic word; returns the channel.
int ConvertNextRecord(int64_t n) {
    const int channel = static_cast<int>(n % kRecordedChannels);
    gFifoValues[channel] = static_cast<uint16_t>(1000 + (n * 7919) % 60000);
    gRawFrame[kLogicWordIndex] = static_cast<uint16_t>(n >> 3);
    ConvertChannelSample(channel);
    return channel;
}

void BM_AcquisitionChainRecord(benchmark::State& state) {
    PrepareRun(static_cast<int32_t>(state.range(0)));
    int64_t records = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        const int channel = ConvertNextRecord(records);
        AcquisitionTick();
        BuildModbusValues();
        BuildLiveValues();
        BuildRemoteValueFrame();
        ++records;
        benchmark::DoNotOptimize(gRemoteValueFrame.Values[channel]);
    }
    ReportTickShare(state, records, start);
    gAcquisitionState = 0;
}

// Every channel in one any-of condition against S1, which no value reaches:
// the slowest condition to evaluate, on every slow pass.
ConditionRecord AnyOfAllChannels() {
    ConditionRecord rec{};
    rec.ChannelMode = 1;
    rec.Combination = 0;
    for (int c = 0; c < kRecordedChannels; ++c) ChannelSetAdd(&rec.S1Channels, c);
    return rec;
}

// The whole chain as the tick runs it for one record: the record's
// conversion, then the frame chain in its fixed order (trace ring,
// acquisition tick, value blocks, ...), and on every fifth record the slow
// pass with the start condition of the armed memory run and four alarm
// outputs on conditions over all 200 channels.
void BM_WholeFrameChain(benchmark::State& state) {
    PrepareRun(static_cast<int32_t>(state.range(0)));
    gSetup.AcquisitionModeOn = 1;
    gSetup.StartTriggerKind = 1;
    gSetup.StartCondition = AnyOfAllChannels();
    for (int k = 0; k < 4; ++k) {
        gSetup.AlarmKind[k] = kAlarmCondition;
        gSetup.AlarmCondition[k] = AnyOfAllChannels();
    }
    for (int c = 0; c < kRecordedChannels; ++c) gSetup.Thresholds[c].S1 = 1e9f;
    gTraceFrameCount = 0;
    int64_t records = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        const int channel = ConvertNextRecord(records);
        OnAcquisitionFrame();
        ++records;
        benchmark::DoNotOptimize(gRemoteValueFrame.Values[channel]);
    }
    ReportTickShare(state, records, start);
    gAcquisitionState = 0;
}

// A tick's FIFO pass as the tick runs it: the records of the time since
// the last pass (5 in a tick, 200 in a pass that catches up) read from the
// simulated FPGA, each through the whole frame chain, with the main loop's
// step of the module temperature cycle before it.
void BM_FifoPassWithTemperatureCycle(benchmark::State& state) {
    const int64_t recordsPerPass = state.range(0);
    PrepareRun(1);
    for (int c = 0; c < kRecordedChannels; ++c) {
        ChannelSetAdd(&gSetup.RecordedChannels, c);
        gRangeIndex[c] = 13;  // 10 V: one slot a channel
    }
    FpgaUseManualClockForTest(true);
    FpgaPowerOn();
    gModuleCount = 10;
    gInstalledChannels = kRecordedChannels;
    gDemoMode = 0;
    gSetupApplied = 1;
    ConfigureChannelAcquisition();
    int64_t records = 0;
    int64_t cycles = 0;
    double seconds = 0;
    for (auto _ : state) {
        FpgaAdvanceClockForTest(recordsPerPass * 1000);
        const uint64_t framesBefore = gFrameCounter;
        const uint8_t stateBefore = gTemperatureCycleState;
        const Clock::time_point start = Clock::now();
        MeasureModuleTemperature();
        AcquirePass();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        records += static_cast<int64_t>(gFrameCounter - framesBefore);
        if (stateBefore == 7 && gTemperatureCycleState == 1) ++cycles;
    }
    const double perPass = seconds / static_cast<double>(state.iterations());
    state.SetItemsProcessed(records);
    state.counters["records_per_pass"] = static_cast<double>(records) / static_cast<double>(state.iterations());
    state.counters["tick_pct"] = 100.0 * perPass / 0.005;
    state.counters["temperature_cycles"] = static_cast<double>(cycles);
    gSetupApplied = 0;
    gAcquisitionState = 0;
    FpgaUseManualClockForTest(false);
}

}  // namespace

BENCHMARK(BM_AcquisitionChainRecord)->Arg(1)->Arg(2);
BENCHMARK(BM_FifoPassWithTemperatureCycle)->Arg(5)->Arg(200);
BENCHMARK(BM_WholeFrameChain)->Arg(1)->Arg(2);
