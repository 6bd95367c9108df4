#include "ui/shell/page_timers.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "ui/channels/page_voie_analogique.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/dmm/bargraph_dmm.h"
#include "ui/power/bargraph_epa.h"
#include "ui/power/page_visualisation_epa.h"
#include "ui/shell/app.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/page_garde.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/status_bar.h"
#include "ui/system/page_config.h"

int32_t gPausedPageTimers[kPausedPageTimerCount] = {};

namespace {

// Timers set before the host window is shown; the HTTP service's thread
// sets one too, so the list has a lock of its own.
struct WaitingTimer {
    uint32_t id;
    uint32_t periodMs;
    HostTimerProc proc;
};
std::mutex gWaitingLock;
std::vector<WaitingTimer> gWaitingTimers;

// The pages that carry a timer's owner, or the window class that owns it.
struct TimerOwner {
    uint32_t id;
    const char* windowClass;  // a window's timer: alive while the window is open
    int pageCount;            // a page's or control's: alive while one of these is shown
    int pages[16];
};

// Status stands on every page but the cover, adjustment and test-pattern
// pages; the multimeter bargraphs on six pages, the power-analysis one on
// five; the cover page's timer runs from before the first switch.
const TimerOwner kTimerOwners[] = {
    {2, nullptr, 15, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17}},
    {3, nullptr, 6, {7, 3, 2, 4, 14, 5}},
    {4, nullptr, 1, {3}},
    {5, "Wnd_Reglage", 0, {}},
    {6, "Wnd_Etalonnage", 0, {}},
    {7, nullptr, 1, {11}},
    {8, nullptr, 1, {9}},
    {9, nullptr, 2, {0, 1}},
    {10, nullptr, 2, {10, 17}},
    {11, nullptr, 1, {14}},
    {13, nullptr, 6, {13, 16, 3, 2, 15, 5}},
    {14, nullptr, 6, {13, 16, 3, 2, 15, 5}},
    {16, "Wnd_Suppl", 0, {}},
    {16, "Wnd_Verrouillage", 0, {}},
    {19, nullptr, 1, {18}},
    {21, "Wnd_SSID", 0, {}},
    {25, nullptr, 6, {7, 3, 2, 4, 14, 5}},
    {26, "Wnd_Time", 0, {}},
};

bool OwnerShown(const TimerOwner& owner) {
    if (owner.windowClass) return IsWindowClassOpen(owner.windowClass);
    const int page = gCurrentPageId;
    for (int i = 0; i < owner.pageCount; ++i)
        if (owner.pages[i] == page) return true;
    return false;
}

// The procedure of every owner not built yet: it has nothing to refresh and
// stops its timer once its page or window is gone.
void UnbuiltOwnerTimer(HostWindow*, uint32_t id) {
    bool shown = false;
    for (const TimerOwner& owner : kTimerOwners) shown = shown || (owner.id == id && OwnerShown(owner));
    if (!shown) KillUiTimer(id);
}

struct PausedTimer {
    uint32_t id;
    uint32_t resumePeriodMs;
};
// The order of the flags; the F(t) page's timer comes back at 30 ms.
const PausedTimer kPausedTimers[kPausedPageTimerCount] = {
    {2, 500}, {3, 500}, {4, 25}, {11, 330}, {10, 30}, {13, 50}, {14, 300}, {8, 56}, {25, 500},
};

}  // namespace

bool SetUiTimer(uint32_t id, uint32_t periodMs, HostTimerProc proc) {
    std::lock_guard<std::mutex> guard(gWaitingLock);
    if (HostWindow* window = gMainWindow) return HostSetTimer(window, id, periodMs, proc);
    for (WaitingTimer& waiting : gWaitingTimers) {
        if (waiting.id != id) continue;
        waiting = {id, periodMs, proc};
        return true;
    }
    gWaitingTimers.push_back({id, periodMs, proc});
    return true;
}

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
        if (KillUiTimer(kPausedTimers[i].id)) gPausedPageTimers[i] = 1;
    }
}

void ResumePageTimers() {
    for (int i = 0; i < kPausedPageTimerCount; ++i) {
        if (gPausedPageTimers[i] == 1) {
            const PausedTimer& timer = kPausedTimers[i];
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
    };
    for (const BuiltTimer& built : kBuiltTimers)
        if (built.id == id) return built.proc;
    // Ids 13 and 14 serve the live power-analysis page when it is shown and
    // its strip elsewhere.
    if (id == kTimerEpaPhasors)
        return gCurrentPageId == kVisuEpaPageId ? Page_VisualisationEPA::OnPhasorTimer : BargraphEPA::OnPhasorTimer;
    if (id == kTimerEpaValues)
        return gCurrentPageId == kVisuEpaPageId ? Page_VisualisationEPA::OnValuesTimer : BargraphEPA::OnValuesTimer;
    for (const TimerOwner& owner : kTimerOwners)
        if (owner.id == id) return UnbuiltOwnerTimer;
    return nullptr;
}
