#include "acquisition/acquisition_states.h"

#include <algorithm>

#include "acquisition/acq_memory.h"
#include "acquisition/acquisition_tick.h"
#include "acquisition/channel_programming.h"
#include "acquisition/pulse_inputs.h"
#include "acquisition/recording_hook.h"
#include "acquisition/recording_state.h"
#include "acquisition/review_flags.h"
#include "acquisition/fpga_bringup.h"
#include "acquisition/fpga_registers.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/review_window.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/setup_hooks.h"
#include "acquisition/status_banner.h"
#include "acquisition/sweep_capture.h"
#include "acquisition/template_test.h"
#include "acquisition/trace_ring.h"
#include "acquisition/trigger_conditions.h"
#include "core/channel_scale.h"
#include "core/clock_time.h"
#include "core/remote_status.h"
#include "core/setup_record.h"
#include "core/system_utils.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "core/melody_request.h"
#include "core/instrument_locks.h"
#include "core/ui_command.h"

uint8_t gWordsPerSample = 1;
SharedWord<uint8_t> gRunChannelCount = 0;
uint8_t gInhibitPretrigger = 0;
uint8_t gUserStopped = 0;
uint8_t gStoppedBeforeTrigger = 0;
uint8_t gForcedTriggerAtStop = 0;
uint8_t gLiveTraceAtTrigger = 0;
uint8_t gLiveTraceUpdates = 0;
SharedWord<uint8_t> gAcquisitionTriggered = 0;
uint64_t gTriggerPosition = 0;
uint32_t gHwTriggerOffset = 0;
uint8_t gRunEventCode = 0;

// Trace-view commands of a run.
constexpr uint32_t kUiCommandRunTriggered = 27;
constexpr uint32_t kDefaultTraceLength = 1000;
constexpr float kExternalClockPointUs = 5000.0f;
constexpr float kShortestPointUs = 400.0f;
// Ten times the 100 ms display period: a screen's time when no live trace runs.
constexpr float kScreenPeriodUs = 1000000.0f;
constexpr uint32_t kLargeMemoryWords = 134217728;
// The remote instrument event raised when a run starts.
constexpr uint8_t kRemoteEventRunStarted = 32;
constexpr uint8_t kConditionStart = 1;  // start trigger kind: a condition

namespace {

// A file run through the acquisition memory fills the recorder's ring
// there: rows of the run's width in pairs, about 1,000,000 words from word 0.
constexpr uint64_t kFileRunBlockWords = 1000000;

void SetFileRunMemoryBounds() {
    const uint64_t words = gWordsPerSample == 0 ? 1 : gWordsPerSample;
    gAcqStartPosition = 0;
    gAcqSampleCount = 2 * (kFileRunBlockWords / (2 * words));
    gAcqEndPosition = words * gAcqSampleCount;
    gAcqWritePosition = 0;
}

// The period of one sample of the run, in microseconds.
double RunPeriodUs() { return gSamplingPeriods[gSpeedIndex]; }

void LoadStartDelay() {
    const uint8_t* time = gSetup.StartDateTime;
    gStartDelayTicks = (time[kDateTimeHour] * 3600 + time[kDateTimeMinute] * 60 + time[kDateTimeSecond]) * 200;
}

bool AnalysisRun() { return gSetup.AnalysisMode == 1; }
bool TemplateRun() { return gSetup.TemplateMode != 0; }
bool MemoryOrFileMode() { return gSetup.AcquisitionModeOn == 1; }

int64_t PostTriggerSamples(int32_t pretriggerPercent) {
    const double count = static_cast<double>(gAcqSampleCount) * (100 - pretriggerPercent) / 100.0;
    return static_cast<int64_t>(static_cast<int32_t>(count));
}

void EvaluateTriggerConditions() {
    if (gHwTriggerRowEnabled[0] == 1) return;   // the FPGA detects the trigger
    TickStartTrigger();
}

uint32_t TraceLength() { return gTraceLength != 0 ? gTraceLength : kDefaultTraceLength; }

// Time per trace point of the run.
void SetTracePeriod() {
    if (gSetup.ExternalClock == 1) {
        gSamplePeriodUs = kExternalClockPointUs;
    } else {
        gSamplePeriodUs = static_cast<float>(static_cast<double>(gAcqSampleCount) * RunPeriodUs() / TraceLength());
    }
    if (gSamplePeriodUs < kShortestPointUs) gSamplePeriodUs = kShortestPointUs;
    ResetTraceBuffer();
}

// A run slow enough is followed live by the trace view; a file run only
// from its trigger on.
void ChooseLiveTrace() {
    gLiveTraceRun = 0;
    gLiveTraceUpdates = 0;
    gLiveTraceAtTrigger = 0;
    const float threshold = gAcqMemoryWords == kLargeMemoryWords ? 200000.0f : 10000.0f;
    if (MemoryOrFileMode() && gSetup.DisplayView != 1) {
        if (!TemplateRun() && gSamplePeriodUs >= threshold) {
            gLiveTraceRun = 1;
            gLiveTraceUpdates = 1;
        }
        if (FileMode()) {
            gLiveTraceAtTrigger = 1;
            gLiveTraceRun = 0;
            gLiveTraceUpdates = 0;
        }
        if (gSetup.ExternalClock == 1) gLiveTraceAtTrigger = 0;
    }
    const float slowest = kScreenPeriodUs / static_cast<float>(TraceLength());
    if (gLiveTraceRun == 0 && gSamplePeriodUs < slowest) gSamplePeriodUs = slowest;
    if (MemoryOrFileMode()) gMemoryViewOn = gLiveTraceRun;
}

void StepArmed() {
    if (gInhibitPretrigger == 0) {
        EvaluateTriggerConditions();
        if (gAcquisitionState == kAcqPostTrigger) return;
    }
    const bool filling = gStoreSamples == 1 && RunBlockWrapped() == 0 &&
                         gAcqWritePosition < static_cast<uint64_t>(gPostTriggerCount);
    if (filling) return;
    LoadStartDelay();
    EnterRunningState();
    // Entering the running state resets the edge of the start condition;
    // its first evaluation is on this pass's values, so that the level
    // before an edge made ahead of the next pass is known. Left to the next
    // pass, an edge in between was never seen and the run waited for ever.
    if (gSetup.StartTriggerKind == kConditionStart) EvaluateTriggerConditions();
}

}  // namespace

void EnterRunningState() {
    gAcquisitionState = kAcqRunning;
    gTemplatePhase = 0;
    gPostTriggerCount = PostTriggerSamples(gPretriggerPercent);
    ArmTriggerTimers();
    gMelodyRequest = 1;   // the run-start sound
    if (gFpgaMemoryRun == 1 && gHwTriggerRowEnabled[0] == 1) {
        gTriggerControlShadow[0] |= 1;
        WriteTriggerRowControl(0);
    }
}

void EnableSampleStorage() {
    if (gStoreSamples != 0) return;
    gStoreSamples = 1;
    StampAcquisitionStartTime();
}

namespace {

// The sample clock as last written (none at power-on), and whether the
// run being set up changed it.
uint16_t gSampleClockCode = 0;
bool gSampleClockChanged = false;

void ProgramSampleClock(uint16_t code) {
    gSampleClockChanged = code != gSampleClockCode;
    gSampleClockCode = code;
    WriteFpgaRegister(kFpgaRegSampleClock, code);
}

// The run's first sample waits until every recorded input holds a value of
// the run's own: after a new scan list or a new sample clock until the list
// has gone round in its new order (twice: the pass under way ends first,
// and a tick of the clock may cut a pass short), a counter until it counts
// again after the run's restart of it.
void WaitForFreshInputs(bool reprogrammed) {
    int32_t frames = CounterRestartFrames(gSetup.RecordedChannels);
    if (reprogrammed || gSampleClockChanged) frames = std::max(frames, 2 * static_cast<int32_t>(gSlotCount) + 2);
    if (gDecimationCount < frames) gDecimationCount = frames;
    if (gRecordDecimation < frames) gRecordDecimation = frames;
}

}  // namespace

void StartAcquisition() {
    const bool reprogrammed = KeepScanListWithChannelsInUse();
    ResetSpeedLimitIndex();
    ClampSpeedIndex(static_cast<int32_t>(gSetup.SamplingSpeedIndex));
    gPeakMode = (gSpeedIndex > kOneMillisecondIndex && gSetup.PeakHysteresis == 1) ? kPeakModeHysteresis : kPeakModeOff;
    ResetPeakTracking();
    if (gEndOfRecordingStep == 1) {
        CallRecording(RecordingCall::BeginStop);
        gEndOfRecordingStep = 0;
    }
    if (gAcquisitionState != kAcqIdle) return;

    // The new run's live trace replaces a stored one under review.
    gStoredAcquisitionShown = 0;
    // The run's stored words are shown with the factors in force now, not
    // with those of a setting changed after it began.
    ResetChannelScaleCopies();
    gUserStopped = 0;
    gTemplateRepeat = gSetup.TemplateMode;
    gTemplatePhase = 0;
    StampAcquisitionStartTime();
    gLiveTraceRun = 0;
    if ((gSetup.SaveInDirectMode == 1 && gSetup.ExternalClock != 1) || FileMode()) CallRecording(RecordingCall::StartFile);
    // A file run whose file could not be made has nowhere to go: it does
    // not start, and the file's status says why.
    if (FileMode() && gFileWriterState == 0) return;
    AdvanceMemoryBlock();
    SetUpAcquisitionRun(1);
    WaitForFreshInputs(reprogrammed);
    ResetTraceLength();
    if (TemplateRun()) ResetTracePeaks(gRawFrame);
    if (AnalysisRun()) {
        gAcquisitionState = kAcqPostTrigger;
        gAcquisitionTriggered = 1;
        OnTrigger();
    }
    RaiseInstrumentEvent(kRemoteEventRunStarted);
}

void SetUpAcquisitionRun(uint8_t fromStart) {
    // A run starts from fresh special inputs, no display sweep, reads its
    // own memory and carries no marker of an earlier run into its file.
    RestartSpecialChannels();
    StopDisplayTriggerCapture();
    gReadSource = 0;
    CallRecording(RecordingCall::ResetFilePageCache);
    CallRecording(RecordingCall::ClearMarkers);
    ChannelSet recorded{};
    uint8_t words = CountRecordedChannels(&recorded);
    if (words == 0) {
        recorded = ChannelSet{};
        ChannelSetAdd(&recorded, 0);
        words = 1;
    }
    if (fromStart == 1) BuildAcquisitionDescriptor();
    const bool logicWord = RecordsLogicWord(recorded);
    SetRunRecordedChannels(recorded, logicWord ? 1 : 0);
    gWordsPerSample = words;
    gRunChannelCount = words;

    if (FileMode()) {
        gAcqWritePosition = 0;
    } else {
        SetRunMemoryBounds(gCurrentBlock, gSetup.MemoryBlocks);
        gAcqWritePosition = gAcqStartPosition;
    }
    SetAcqMemoryWriteIndex(static_cast<uint32_t>(gAcqWritePosition));
    SetAcqMemoryReadIndexRegister(static_cast<uint32_t>(gAcqWritePosition));

    if (fromStart == 1) SetTracePeriod();
    gDecimationCount = 1;
    gDecimationReload = static_cast<int32_t>(RunPeriodUs() / 1000.0);
    gStoreSamples = 1;
    gFpgaMemoryRun = (gSpeedIndex < gSpeedLimitIndex || gSetup.ExternalClock == 1) ? 1 : 0;
    ProgramSampleClock(static_cast<uint16_t>(gFpgaMemoryRun == 1 ? 0 : gSpeedIndex));
    ChooseLiveTrace();
    ClearRunBlockWrapped();
    if (gTemplateRepeat != 0) gTemplateRepeat = gSetup.ExternalClock == 1 ? 1 : 2;

    const uint8_t startKind = gSetup.StartTriggerKind;
    gPretriggerPercent = startKind == 3 ? 0 : gSetup.PreTriggerPercent;
    gInhibitPretrigger = gSetup.DisableTrigger;
    if (startKind == 2 || TemplateRun()) gInhibitPretrigger = 1;
    if (FileMode()) gInhibitPretrigger = 0;
    const int32_t fillPercent = gInhibitPretrigger == 0 ? 0 : gPretriggerPercent;
    if (gInhibitPretrigger == 0) ArmTriggerTimers();
    gPostTriggerCount = static_cast<int64_t>(gAcqStartPosition +
                                             gAcqSampleCount * gWordsPerSample * fillPercent / 100);

    gHwTriggerRowEnabled[0] = 0;
    gHwTriggerRowEnabled[1] = 0;
    if (gFpgaMemoryRun == 1 && FileMode()) SetFileRunMemoryBounds();
    if (gFpgaMemoryRun == 1) ProgramAcquisitionRegisters(recorded, logicWord);

    gAcquisitionTriggered = 0;
    gAcquisitionState = kAcqArmed;
    if (fromStart == 1) PostUiCommand(kUiCommandTracePageRefresh, nullptr);
}

void PollMemoryModeState() {
    if (gFpgaMemoryRun != 1) return;
    if (gAcquisitionState == kAcqIdle || gAcquisitionState == kAcqStopRequest) return;
    uint16_t flags = 0;
    uint32_t writePosition = 0;
    uint32_t triggerPosition = 0;
    {
        // One consistent reading of the controller's status.
        if (gAcqMemoryLock != nullptr) OsEnterCriticalSection(gAcqMemoryLock);
        flags = StatusWord(kStatusFlags);
        writePosition = StatusDword(kStatusWritePosition);
        triggerPosition = StatusDword(kStatusTriggerPosition);
        if (gAcqMemoryLock != nullptr) OsLeaveCriticalSection(gAcqMemoryLock);
    }
    if (!(flags & kFlagRunning)) gAcquisitionState = kAcqStopRequest;
    gAcqWritePosition = writePosition;
    if (flags & kFlagMemoryFull) MarkRunBlockWrapped();
    if (gAcquisitionState == kAcqPostTrigger) {
        int64_t written = (static_cast<int64_t>(gAcqWritePosition) - static_cast<int64_t>(gTriggerPosition)) /
                          gWordsPerSample;
        if (written < 0) written += static_cast<int64_t>(gAcqSampleCount);
        const int64_t left = static_cast<int64_t>(gAcqSampleCount) * (100 - gPretriggerPercent) / 100 - written;
        gPostTriggerCount = left < 0 ? 0 : left;
    }
    if ((gAcquisitionState == kAcqArmed || gAcquisitionState == kAcqRunning) && (flags & kFlagTriggered)) {
        gHwTriggerOffset = writePosition - triggerPosition;
        OnTrigger();
    }
    CallRecording(RecordingCall::BufferSample);
}

void RunAcquisitionStateMachine() {
    PollMemoryModeState();
    switch (gAcquisitionState) {
    case kAcqArmed: StepArmed(); break;
    case kAcqRunning: EvaluateTriggerConditions(); break;
    case kAcqPostTrigger: CheckStopCondition(); break;
    case kAcqStopRequest:
        gEndOfRecordingStep = 1;
        gAcquisitionState = kAcqIdle;
        break;
    default: break;
    }
}

void OnTrigger() {
    gRunEventCode = 2;
    EnableSampleStorage();
    gTriggerPosition = gAcqWritePosition;
    gBannerRequest |= kBannerTriggered;
    int32_t share = gPretriggerPercent;
    if (MemoryOrFileMode() && gSetup.StartTriggerKind == 3) share = 0;
    if (FileMode()) CallRecording(RecordingCall::MarkTrigger);
    gAcquisitionState = kAcqPostTrigger;
    gMemoryViewOn = 1;
    gShowingLiveData = 1;
    if (gTemplateRepeat == 1 && gTemplatePhase == 0) gTemplatePhase = 1;
    PostUiCommand(kUiCommandRunTriggered, nullptr);
    if (!MemoryOrFileMode() || (!TemplateRun() && gLiveTraceUpdates == 1)) {
        PostUiCommand(kUiCommandTriggerRefresh, nullptr);
    }
    gAcquisitionTriggered = 1;
    if (gHwTriggerRowEnabled[0] != 1) gPostTriggerCount = PostTriggerSamples(share);
}

void ForceTrigger() {
    EnterRunningState();
    BusyWaitOneMicrosecond();
    BusyWaitOneMicrosecond();
    gPostTriggerCount = PostTriggerSamples(gPretriggerPercent);
    StampAcquisitionStartTime();
    PulseAcqControl(kControlTriggerArm);
    gAcqControlShadow |= kControlForceTrigger;
    WriteAcqControl();
    OnTrigger();
}

void StopAcquisition() {
    const uint8_t state = gAcquisitionState;
    if (state <= kAcqRunning) gStoppedBeforeTrigger = 1;
    gUserStopped = 1;
    if (state != kAcqIdle) {
        if (state == kAcqArmed || state == kAcqRunning) {
            ForceTrigger();
            gForcedTriggerAtStop = 1;
        }
        gAcquisitionState = kAcqStopRequest;
    }
    gAcqControlShadow &= static_cast<uint16_t>(~kControlRunEnable);
    WriteAcqControl();
    OsSleep(10);
}

void StartStopAcquisition() {
    const uint8_t state = gAcquisitionState;
    if (state != kAcqIdle && (gLiveTraceRun != 0 || gMemoryScreenPending != 0)) {
        if (ShowMemoryScreenIfPending() == 0) SwitchToMemoryMode();
        return;
    }
    switch (state) {
    case kAcqIdle: StartAcquisition(); break;
    case kAcqRunning: ForceTrigger(); break;
    default: StopAcquisition(); break;
    }
}
