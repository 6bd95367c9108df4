#include "display/display_controls.h"

#include <algorithm>
#include <cstring>

#include "acquisition/acq_descriptor.h"
#include "acquisition/acquisition_states.h"
#include "acquisition/channel_programming.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/pulse_inputs.h"
#include "acquisition/record_header_channels.h"
#include "acquisition/redraw_hook.h"
#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/sweep_capture.h"
#include "acquisition/trace_ring.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/clock_time.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "display/channel_display_names.h"
#include "display/display_pages.h"
#include "display/shown_page.h"
#include "display/threshold_marks.h"
#include "display/time_texts.h"
#include "display/trace_column.h"
#include "display/trace_renderer.h"
#include "display/trace_view.h"
#include "core/setting_actions.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_views.h"

SharedWord<uint8_t> gShownReadoutCount = 0;
uint8_t gDisplayKindMemory = 0;
uint8_t gNumericDisplayMode = 0;
SharedWord<uint8_t> gScrollRestartRequest = 0;
SharedWord<uint8_t> gDisplayRebuilding = 0;
SharedWord<uint8_t> gTraceFullRedraw = 0;

namespace {

constexpr uint8_t kTraceMenuScreen = 11;
constexpr uint16_t kMenuStateRunning = 8;
constexpr int32_t kWorkingIndexCeiling = 68;
constexpr int kFtPage = 10;
constexpr uint8_t kKindFt = 0;
constexpr uint8_t kKindXy = 1;
constexpr uint8_t kKindNumeric = 2;
constexpr uint8_t kKindNumericAlone = 3;
constexpr uint32_t kDataWaitMs = 5000;

// When the frozen screen became the stored acquisition.
ClockTime gFreezeTime{};
uint8_t gBitmapsClearedOnce = 0;

bool StoredView() { return gMemoryViewOn == 1; }
bool RunActiveOrArmed() { return gAcquisitionState != kAcqIdle || gChartRunState != 0; }

// Every entry holds the data lock (re-entrant) for its whole sequence: the
// tick stores rows and moves the ring under it, and the trigger arming and
// the ring resets here move the ring too.

// The renderer's elapsed time restarts with the view.
void RestartRendererClock() {
    RendererLock lock;
    gTraceSampleTime = 0.0f;
    gTraceColumnEnd = 0.0f;
}

}  // namespace

void InitDisplayTimeBase() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    int32_t index = static_cast<int32_t>(gSetup.DisplayTimeBaseIndex);
    if (!StoredView()) {
        if (AnalysisMode()) {
            index = kAnalysisTimeBaseMin;
        } else if (RunActiveOrArmed() && index < kDisplayTimeBaseMin) {
            index = kDisplayTimeBaseMin;
        }
    }
    gDisplaySpeedIndex = index;
}

void ApplyDisplayTimeBase() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    const int32_t minimum = AnalysisMode() ? kAnalysisTimeBaseMin : kDisplayTimeBaseMin;
    int32_t index = gDisplaySpeedIndex;
    if (index > kWorkingIndexCeiling) index = minimum;
    if (index > kDisplayTimeBaseMax) index = kDisplayTimeBaseMax;
    if (index < minimum) index = minimum;
    gDisplaySpeedIndex = index;
    const bool free = gTraceHold == 0 && gTraceClockMode == 0;
    if (gSetup.AcquisitionView == 1) {
        gSweepMode = 1;
        ArmSingleDisplayTrigger();
    } else if (index < kDisplayTimeBaseMin && free) {
        gSweepMode = 1;
        ArmDisplayTrigger();
    } else {
        gSweepCaptured = 0;
        gSingleSweepCaptured = 0;
        gSweepMode = 0;
        if (free) ArmDisplayTrigger();
    }
    const float length = static_cast<float>(std::max<uint32_t>(gTraceLength, 1));
    gSamplePeriodUs = gTraceClockMode != 0 ? 1000.0f : 10.0f * gSamplingPeriods[index] / length;
    // The columns' time follows the rows' period. The chart page's loading
    // lays the screen out (RestartDisplay) before it applies the time base,
    // while the period still holds what the memory view last set (a tenth
    // of a microsecond for the empty memory at start): without this the
    // screen spanned a tenth of a millisecond, every row drawn across it.
    RendererLock lock;
    UpdateTimeAxisScale();
}

void ApplyDisplayTimeBaseSetting() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    gTraceFullRedraw = 1;
    ResetTraceView();
    ApplyDisplayTimeBase();
    // The setup is shared with the tick and the remote commands: written
    // under the data lock only.
    if (data.held()) gSetup.DisplayTimeBaseIndex = static_cast<uint32_t>(gDisplaySpeedIndex.load());
    if (gCurrentPageId.load() == kFtPage) RefreshDisplay();
    gScrollRestartRequest = 0;
}

void UnrollDisplayRing() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    const int length = TraceRingLength();
    const int w = LoadTraceRingPosition().writeIndex % length;
    for (int j = 0; j < length; ++j) {
        std::memcpy(gTraceRingCopy[j], gTraceRing[(w + 1 + j) % length], sizeof(TraceRow));
    }
    std::memcpy(gTraceRing, gTraceRingCopy, sizeof(TraceRow) * static_cast<size_t>(length));
    gTraceRingWrapped = 0;
    SetTraceRingWriteIndex(static_cast<uint16_t>(length - 1));
}

void ToggleDisplayHold() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    ResetChannelScaleCopies();
    if (gTraceHold != 0) {
        gScrollRestartRequest = 0;
        gTraceHold = 0;
        ResetTraceView();
    } else {
        gTraceHold = 1;
        if (gTraceRingWrapped == 1 && gSweepMode == 0) UnrollDisplayRing();
        RestoreLastSweep();
        if (gAcquisitionState == kAcqIdle) {
            // With no run the frozen screen is what the memory view shows.
            GetClockTime(&gFreezeTime);
            BuildRecordHeaderChannels();
            ChannelSet all{};
            ChannelSetSelectAllAnalog(&all);
            std::memcpy(&gAcqDescriptor.RecordedChannels, &all, sizeof(gAcqDescriptor.RecordedChannels));
            gAcqDescriptor.RunFlag = 1;
            gAcqDescriptor.EndPosition = LoadTraceRingPosition().writeIndex + 1u;
            gAcqDescriptor.TriggerPosition = 0;
            gAcqDescriptor.SamplePeriodUs = gTraceClockMode != 0 ? 0.0f : gSamplePeriodUs.load();
        }
    }
    RestartRendererClock();
    ResetTracePeaks(gTraceSource);
    RebuildDisplay();
}

void SetShownReadoutCount() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    uint8_t count = std::min<uint8_t>(gSetup.ReadoutCount, 5);
    if ((AnalysisMode() && !StoredView()) || gSetup.DisplayView != kKindFt) count = 0;
    gShownReadoutCount = count;
}

namespace {

void EnterTraceScreen(bool clearPixels) {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    gMenuScreen = kTraceMenuScreen;
    if (AnalysisMode()) ApplyDisplayTimeBase();
    if (gSetup.DisplayView == kKindNumeric || gSetup.DisplayView == kKindNumericAlone) return;
    if (clearPixels) {
        ClearAndRedrawTrace();
    } else {
        RedrawTraceBeforeClear();
    }
}

}  // namespace

void ShowTraceScreen() { EnterTraceScreen(true); }

void RebuildDisplay() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    gDisplayRebuilding = 1;
    ResetEpaDisplayState();
    InitDisplayTimeBase();
    SelectDisplaySource();
    SetShownReadoutCount();
    // A held chart is cleared by the restart that redraws it, right before
    // the redraw: the two clears of the screen before it (2.4 MB twice
    // each) would only be cleared over. The hold is read once, so that the
    // clears skipped are those of the branch taken.
    const bool held = gTraceHold != 0;
    const bool heldChart = held && gSetup.DisplayView == kKindFt;
    EnterTraceScreen(!heldChart);
    ResetTraceLength();
    if (gTemplateShown == 0) ClearTemplateModeFlags();
    if (held) {
        if (heldChart) {
            RedrawTraceBeforeClear();
            RestartScrollingTrace();
        }
    } else {
        ResetTraceScroll();
    }
    if (AnalysisMode()) ClearEpaPendingState();
    gDisplayRebuilding = 0;
}

void RestartDisplay() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    gTemplateShown = 0;
    gNumericDisplayMode = gSetup.NumericDisplay;
    if (gSetup.NumericDisplay == 1 && gSetup.NewWindow == 0) gNumericDisplayMode = 2;
    ResetXyPoints();
    if (gDisplayKindMemory != 0) {
        gSetup.DisplayView = static_cast<uint8_t>(gDisplayKindMemory - 1);
        gDisplayKindMemory = 0;
    }
    if (gBitmapsClearedOnce == 0) {
        ClearTraceBitmaps();
        gBitmapsClearedOnce = 1;
    }
    SelectDisplaySource();
    if (StoredView()) {
        ResetTracePeaks(gTraceSource);
        ResetTraceView();
        gTraceHold = 0;
        gTemplateShown = 0;
        gMenuUiState = 0;
    }
    RebuildDisplay();
}

void RefreshDisplay() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    ResetXyPoints();
    if (!StoredView()) RebuildDisplay();
}

void ApplyDisplayKind() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    ResetXyPoints();
    if (data.held() && gSetup.DisplayView <= kKindNumeric) gSetup.DisplayKind = gSetup.DisplayView == kKindXy ? 1 : 0;
    RefreshDisplay();
}

void SelectXyDisplay() {
    {
        OsMutexLock data(gDataMutex, kDataWaitMs);
        if (!data.held()) return;
        gSetup.DisplayView = kKindXy;
    }
    ClearTraceBitmaps();
    ApplyDisplayKind();
}

void ShowStoredTraceScreen() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    gMenuScreen = kTraceMenuScreen;
    SetTraceRingWriteIndex(0);
    gTraceRingWrapped = 0;
    if (gSetup.DisplayView == kKindNumeric) gSetup.DisplayView = kKindFt;
    gShownReadoutCount = AnalysisMode() ? 0 : std::min<uint8_t>(gSetup.ReadoutCount, 5);
    ClearAndRedrawTrace();
    // After the redraw, which loads the whole recorded set: only channels
    // the stored run holds are drawn, never rows it has no samples for.
    gDisplayChannelSet = gSetup.RecordedChannels;
    if (AnalysisMode()) gDisplayChannelSet = GetDisplayedChannelSet();
    ChannelSet recorded{};
    std::memcpy(&recorded, &gAcqDescriptor.RecordedChannels, sizeof(gAcqDescriptor.RecordedChannels));
    ChannelSetIntersect(&gDisplayChannelSet, recorded);
    gTraceHold = 1;
}

void ShowStoredTraceScreenAfterReset() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    ResetTraceView();
    ApplyDisplayTimeBase();
    gSweepCaptured = 0;
    ShowStoredTraceScreen();
    gMenuUiState = kMenuStateRunning;
}

void RedrawTraceNoRebuild() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    gScrollRestartRequest = 0;
    // The legacy review bar and position marks of the other kinds draw
    // nothing in this system.
    if (gSetup.DisplayView == kKindFt) RestartScrollingTrace();
    RequestTracePageRefresh();
}

void ResetSpecialChannelView() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    ResetSpecialChannels();
    ClearTraceBitmaps();
    RefreshDisplay();
}

void RegisterDisplayRedrawHandlers() {
    static const DisplayRedraws kRedraws = {RedrawTraceView, ShowStoredTraceScreen, RestartScrollingTrace,
                                            ClearColumnPeaks, UpdateChannelThresholdMarks};
    RegisterDisplayRedraws(&kRedraws);
}
