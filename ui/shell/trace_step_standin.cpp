#include "ui/shell/trace_step_standin.h"

#include <atomic>

#include "acquisition/run_control.h"
#include "acquisition/sweep_capture.h"
#include "core/setup_record.h"
#include "display/display_controls.h"
#include "display/trace_renderer.h"
#include "platform/os/os_sync.h"
#include "runtime/program_entry.h"
#include "ui/shell/page_timers.h"

namespace {

constexpr uint32_t kStepDataWaitMs = 20;

// User-interface thread only; atomic because a test may run ticks from
// another thread than the one that set the timer.
std::atomic<bool> gOpened{false};

void OnTraceStepTimer(HostWindow*, uint32_t) { RunTraceStepStandIn(); }

}  // namespace

void RunTraceStepStandIn() {
    // The step reads the setup and the ring the main loop and the tick
    // change: it runs under their data lock (taken before the renderer's),
    // and a tick that cannot have it waits for the next one.
    OsMutexLock data(gDataMutex, kStepDataWaitMs);
    if (!data.held()) return;
    if (!gOpened.exchange(true)) {
        gMemoryViewOn = 0;
        RestartDisplay();
        ApplyDisplayTimeBase();
    }
    // The page's sequence: a sweep shown while storing only loads its
    // capture; otherwise the scrolling trace comes first.
    if (!(gSweepMode == 1 && gSetup.AcquisitionModeOn != 0)) UpdateScrollingTrace();
    // The sweep capture is stepped only while a sweep is shown and no run
    // goes: stepped beside a file run at the fastest rates it disturbed the
    // run's rows (mid-scale rows, samples running back).
    if (gSweepMode == 1 && gAcquisitionState == 0) {
        LoadCapturedSweep();
        PollSweepCapture();
    }
}

void StartTraceStepStandIn() { SetUiTimer(kTimerTraceStepStandIn, kTraceStepPeriodMs, OnTraceStepTimer); }
