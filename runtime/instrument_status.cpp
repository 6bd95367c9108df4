#include "runtime/instrument_status.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"
#include "core/console_report.h"
#include "core/instrument_locks.h"
#include "platform/board/board_socket.h"
#include "platform/os/os_sync.h"
#include "core/rtc_clock.h"
#include "runtime/hardware_tick.h"
#include "runtime/main_loop.h"
#include "runtime/melody.h"

namespace {

std::atomic<bool> gStartupComplete{false};

// Started, and every server has bound its port or given up: the start line
// waits for a slow server only a few seconds, a client acting on `ready`
// must find the ports served however long the threads took.
bool Ready() { return gStartupComplete.load() && ConsoleServersSettled(); }

void AppendStatus(std::string* out) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);  // the run states live in the saved state
    char text[256];
    snprintf(text, sizeof text,
             "ready=%d model=%s tick_passes=%llu frames=%llu slow_passes=%u acq_state=%u "
             "chart_state=%u setup_applied=%u demo=%u loop_passes=%llu",
             Ready() ? 1 : 0, gTenChannelVariant ? "560" : "580",
             static_cast<unsigned long long>(gTickPassCount),
             static_cast<unsigned long long>(gFrameCounter), static_cast<unsigned>(gSlowPassCounter),
             static_cast<unsigned>(gAcquisitionState), static_cast<unsigned>(gChartRunState),
             static_cast<unsigned>(gSetupApplied), static_cast<unsigned>(gDemoMode),
             static_cast<unsigned long long>(gMainLoopPasses));
    out->append(text);
}

}  // namespace

void RegisterInstrumentStatus() {
    BoardAddStatusProvider(AppendStatus);
    RegisterMelodyStatus();
    RegisterClockStatus();
}

void MarkStartupComplete() { gStartupComplete = true; }

bool StartupComplete() { return gStartupComplete.load(); }
