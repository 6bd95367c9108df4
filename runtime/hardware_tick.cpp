#include "runtime/hardware_tick.h"

#include <cstring>

#include "display/chart_run.h"
#include "acquisition/frame_chain.h"
#include "acquisition/module_bus.h"
#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_scale.h"
#include "core/device_files.h"
#include "core/instrument_locks.h"
#include "core/slow_pass_rate.h"
#include "core/instrument_threads.h"
#include "core/rtc_clock.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "display/ft_page_state.h"
#include "display/trace_view.h"
#include "storage/trace_export.h"
#include "menus/backlight.h"
#include "core/setting_actions.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_engine.h"
#include "power_analysis/epa_harmonics_file.h"
#include "power_analysis/epa_measurements.h"
#include "remote/remote_services.h"
#include "runtime/main_loop.h"
#include "runtime/melody.h"
#include "storage/data_stream.h"
#include "storage/recorder.h"

OsEvent* gTickEvent = nullptr;
SharedWord<uint8_t> gSlowPassPhase = 0;
SharedWord<uint16_t> gUsageTickDivider = 0;
SharedWord<uint64_t> gTickPassCount = 0;

// Battery monitor readings above this count as time on a high supply.
constexpr uint16_t kHighSupplyReading = 13000;

void UpdateUsageCounters() {
    UsageCounters& counters = gUsageCounters;
    counters.poweredOnSeconds += 1;
    if (gBatteryFiltered > kHighSupplyReading) counters.highSupplySeconds += 1;
    if (gChartPrintMode != 0) counters.paperChartSeconds += 1;
    if (gSetup.AnalysisMode == 1) counters.powerAnalysisSeconds += 1;
    if (gAcquisitionState == 0) return;
    if (gSetup.RecordToFile == 1) {
        counters.fileAcquisitionSeconds += 1;
    } else {
        counters.memoryAcquisitionSeconds += 1;
    }
}

namespace {

constexpr int kTickPriority = 50;
constexpr uint32_t kTickPeriodMs = 5;
// A pass runs even when neither timer signals.
constexpr uint32_t kTickWaitMs = 12;
constexpr int kAnalogChannels = 204;

OsPeriodicTimer* gMultimediaTimer = nullptr;

template <typename T>
void CountDown(SharedWord<T>& countdown) {
    if (countdown != 0) countdown = countdown - 1;
}

void CountDownEverySlowPass() {
    CountDown(gFtRefreshCountdown);
    CountDown(gTemperatureCountdown);
    if (gBacklightCountdown > 0) gBacklightCountdown = gBacklightCountdown - 1;
    SanitizeBacklightCountdown();
    CountDown(gSetupUploadCountdown);
    CountDown(gRecordingOpenCountdown);
}

void RefreshChannelValues() {
    if (gExportRunning) return;  // the export works on the channel values
    ToRaw16Channels(gRawFrame, gChannelValues, kAnalogChannels);
    ComputeFunctionChannels(gChannelValues);
    // The value texts of the screens read the converted frame.
    std::memcpy(gConvertedFrame, gChannelValues, sizeof gChannelValues[0] * 244);
    gConvertedFrame[kLogicWordIndex] = gRawFrame[kLogicWordIndex];
}

void CountUsageSeconds() {
    gUsageTickDivider = gUsageTickDivider + 1;
    if (gUsageTickDivider < kSlowPassesPerSecond) return;
    UpdateUsageCounters();
    gUsageTickDivider = 0;
}

// The 20, 40, 320 and 640 ms duties follow the low bits of the phase.
void RunPhaseDuties() {
    gSlowPassPhase = static_cast<uint8_t>(gSlowPassPhase + 1);
    const uint8_t phase = gSlowPassPhase;
    if (phase % 4 != 0) return;
    OsSetEvent(gMainLoopEvent);
    gHousekeepingRequest = 1;
    if (phase % 8 == 0) gLiveTraceCheck = 1;
    if (phase % 64 == 0) gLegacy320msFlag = 1;
    if (phase % 128 == 0) gEpaViewRefresh = 1;
}

}  // namespace

void SanitizeBacklightCountdown() {
    const int32_t countdown = gBacklightCountdown;
    if (countdown > 360000 || countdown < -2) {
        gBacklightCountdown = gSavedState.AutoDimMinutes * kSlowPassesPerMinute;
    }
}

// The processor's timer interrupt of the original board has no counterpart
// on the host: the periodic timer alone signals the tick event, every 5 ms.
// It is bound to the event, so the tick thread itself sleeps until the next
// instant: no second thread wakes to wake it.
void StartHardwareTick() {
    gTickEvent = OsCreateEvent(false, false);
    StartInstrumentThread("HardwareTick", HardwareTickThread, kTickPriority);
    gMultimediaTimer = OsStartPeriodicTimer(gTickEvent, kTickPeriodMs);
}

uint32_t HardwareTickThread(void*) {
    do {
        OsWaitForEvent(gTickEvent, kTickWaitMs);  // a time-out counts like a signal
        OsResetEvent(gTickEvent);
        OnHardwareTick();
        gTickPassCount = gTickPassCount + 1;
    } while (gQuitFlag == 0);
    return 18;
}

void OnHardwareTick() {
    StepMelody();
    // The tick never waits for a thread that is changing the settings: its
    // queue keeps the FIFO's records until a pass finds the data lock free.
    OsMutexLock hold(gDataMutex, 0);
    if (hold.held()) AcquirePass();
    if (!hold.held()) QueueSampleFifo();
    CountDown(gHardwareTickCountdown);
}

void RunFrameChain() {
    gTraceFrameCount = gTraceFrameCount + 1;
    gFrameCounter = gFrameCounter + 1;
    BufferTraceSample();
    AcquisitionTick();
    StepLearnedWaveform();
    ProcessSpecialChannels();
    OnRecordingSampleTick();
    TrackFrameEnvelope();
    UpdateChannelExtremes();
    MeasureEpaPass();
    if (gFrameCounter % 5 == 0) OnTickDivider();
}

void OnTickDivider() {
    gSlowPassCounter = gSlowPassCounter + 1;
    SelectMelody();
    CountDownEverySlowPass();
    UpdateXyPlot();
    CaptureStreamSample();
    WriteHarmonicsTextLine();
    RefreshChannelValues();
    TickTriggerEvaluation();
    UpdateAlarmOutputs();
    PublishFrameToStatusRecord();
    CountUsageSeconds();
    StepPeakHoldHistory();
    RunPhaseDuties();
    ServiceTriggerResetRequest();
    AdvanceClockMilliseconds(5);
    CountDown(gRecordingStatusCountdown);
}

void WakeMainLoop() { gMainLoopNoWait = 1; }

void RegisterTickHandlers() { RegisterTickHooks(RunFrameChain, WakeMainLoop); }

void RequestMainLoopHousekeeping() {
    gMainLoopNoWait = 1;
    gHousekeepingRequest = 1;
}
