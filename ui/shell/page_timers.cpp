/*
 * Sets, kills and parks the timers of the user interface. A timer goes straight to gMainWindow
 * when there is one; until then it sits in a locked list that ArmWaitingUiTimers empties onto the
 * window. Around a pop-up transition, PausePageTimers kills the page timers it finds running and
 * flags them, and ResumePageTimers sets the flagged ones again, with the table's period and the
 * procedure PageTimerProcedure gives for the page then shown.
 */
#include "ui/shell/page_timers.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "ui/channels/page_voie_analogique.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/dmm/bargraph_dmm.h"
#include "ui/power/bargraph_epa.h"
#include "ui/power/page_visualisation_epa.h"
#include "ui/service/page_damier.h"
#include "ui/service/service_windows.h"
#include "ui/shell/app.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/page_garde.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/status_bar.h"
#include "ui/system/page_config.h"
#include "ui/system/wnd_ssid.h"
#include "ui/system/wnd_time.h"
#include "ui/xy/page_xy.h"

// A 1 means that a pause killed the timer at the same index of kPausedTimers and that a resume
// owes it back.
int32_t gPausedPageTimers[kPausedPageTimerCount] = {};

namespace {

// Timers set before the host window is shown; the HTTP service's thread
// sets one too, so the list has a lock of its own.
struct WaitingTimer {
    uint32_t id;
    uint32_t periodMs;
    HostTimerProc proc;
};
// Held during the host calls too. It is not recursive, so nothing run inside such a call may come
// back here on the same thread.
std::mutex gWaitingLock;
std::vector<WaitingTimer> gWaitingTimers;

struct PausedTimer {
    uint32_t id;
    uint32_t resumePeriodMs;
};
// The order of the flags; the F(t) page's timer comes back at 30 ms.
const PausedTimer kPausedTimers[kPausedPageTimerCount] = {
    {2, 500}, {3, 500}, {4, 25}, {11, 330}, {10, 30}, {13, 50}, {14, 300}, {8, 56}, {25, 500},
};

}  // namespace

// The window is read under the lock: a timer that finds none is in the list before
// ArmWaitingUiTimers can go through it.
bool SetUiTimer(uint32_t id, uint32_t periodMs, HostTimerProc proc) {
    std::lock_guard<std::mutex> guard(gWaitingLock);
    if (HostWindow* window = gMainWindow) return HostSetTimer(window, id, periodMs, proc);
    for (WaitingTimer& waiting : gWaitingTimers) {
        if (waiting.id != id) continue;
        // One entry per id: id 2 set at 500 ms and then at 250 ms waits once, at 250.
        waiting = {id, periodMs, proc};
        return true;
    }
    gWaitingTimers.push_back({id, periodMs, proc});
    return true;
}

// Callers act on the result: PausePageTimers flags only what was running, and ClosePopup learns
// from it that a transition was pending.
bool KillUiTimer(uint32_t id) {
    std::lock_guard<std::mutex> guard(gWaitingLock);
    if (HostWindow* window = gMainWindow) return HostKillTimer(window, id);
    for (auto it = gWaitingTimers.begin(); it != gWaitingTimers.end(); ++it) {
        if (it->id != id) continue;
        gWaitingTimers.erase(it);
        return true;
    }
    return false;
}

void ArmWaitingUiTimers() {
    std::lock_guard<std::mutex> guard(gWaitingLock);
    HostWindow* window = gMainWindow;
    if (!window) return;
    for (const WaitingTimer& waiting : gWaitingTimers) HostSetTimer(window, waiting.id, waiting.periodMs, waiting.proc);
    gWaitingTimers.clear();
}

void PausePageTimers() {
    for (int i = 0; i < kPausedPageTimerCount; ++i) {
        // Flags are raised here and not lowered: a second pause before the resume finds the timers
        // already dead and must not forget them.
        if (KillUiTimer(kPausedTimers[i].id)) gPausedPageTimers[i] = 1;
    }
}

void ResumePageTimers() {
    for (int i = 0; i < kPausedPageTimerCount; ++i) {
        if (gPausedPageTimers[i] == 1) {
            const PausedTimer& timer = kPausedTimers[i];
            // Timer 11, flagged at index 3, comes back at 330 ms whatever period it had before.
            SetUiTimer(timer.id, timer.resumePeriodMs, PageTimerProcedure(timer.id));
        }
        gPausedPageTimers[i] = 0;
    }
}

HostTimerProc PageTimerProcedure(uint32_t id) {
    struct BuiltTimer {
        uint32_t id;
        HostTimerProc proc;
    };
    static const BuiltTimer kBuiltTimers[] = {
        {kTimerProgress, OnProgressTimer},
        {kTimerAttentionCountdown, OnAttentionCountdownTimer},
        {kTimerStatusRefresh, OnStatusRefreshTimer},
        {kTimerGardeStartup, OnGardeStartupTimer},
        {kTimerFtRefresh, Page_Ft::OnRefreshTimer},
        {kTimerAnalogChannelRefresh, OnAnalogChannelRefreshTimer},
        {kTimerConfigClock, OnConfigClockTimer},
        {kTimerBargraphDmm, OnBargraphDmmTimer},
        {kTimerBargraphDmm10, OnBargraphDmm10Timer},
        {5, OnReglageBatteryTimer},
        {6, OnEtalonnageProgressTimer},
        {8, Page_XY::OnRefreshTimer},
        {19, OnDamierTimer},
        {kTimerSsidScan, OnSsidScanTimer},
        {kTimerTimeWindowClock, OnTimeWindowClockTimer},
    };
    for (const BuiltTimer& built : kBuiltTimers)
        if (built.id == id) return built.proc;
    // Ids 13 and 14 serve the live power-analysis page when it is shown and
    // its strip elsewhere.
    if (id == kTimerEpaPhasors)
        return gCurrentPageId == kVisuEpaPageId ? Page_VisualisationEPA::OnPhasorTimer : BargraphEPA::OnPhasorTimer;
    if (id == kTimerEpaValues)
        return gCurrentPageId == kVisuEpaPageId ? Page_VisualisationEPA::OnValuesTimer : BargraphEPA::OnValuesTimer;
    return nullptr;
}
