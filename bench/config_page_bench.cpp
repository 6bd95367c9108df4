// The configuration page's 25 ms clock tick with its repaint: a tick inside
// the same second (nothing to show) and a tick that brings a new second,
// beside a full repaint of the same screen as the reference.
#include <benchmark/benchmark.h>

#include "core/clock_time.h"
#include "core/instrument_locks.h"
#include "platform/os/os_sync.h"
#include "platform/screen/screen.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/xaml_render.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/system/page_config.h"

namespace {

bool ConfigPageShown() {
    if (!gApp) {
        if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
        if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
        if (AppCreate(0) != S_OK || AppShow() != S_OK || gApp->PrepareRun() != S_OK) return false;
    }
    if (gCurrentPageId.load() != 3 && ShowPage(3) != S_OK) return false;
    gVisualHost->UpdateLayout();
    ScreenPaintNow();
    return true;
}

void StepClockSecond() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    gClockTime.seconds = (gClockTime.seconds + 1) % 60;
}

void BM_ConfigClockTickSameSecond(benchmark::State& state) {
    if (!ConfigPageShown()) return state.SkipWithError("no configuration page");
    HostFireTimer(gMainWindow, kTimerConfigClock);
    ScreenPaintNow();
    for (auto _ : state) {
        HostFireTimer(gMainWindow, kTimerConfigClock);
        ScreenPaintNow();
    }
    state.counters["period_ms"] = kConfigClockPeriodMs;
}
BENCHMARK(BM_ConfigClockTickSameSecond)->Unit(benchmark::kMicrosecond);

void BM_ConfigClockTickNewSecond(benchmark::State& state) {
    if (!ConfigPageShown()) return state.SkipWithError("no configuration page");
    for (auto _ : state) {
        state.PauseTiming();
        StepClockSecond();
        state.ResumeTiming();
        HostFireTimer(gMainWindow, kTimerConfigClock);
        ScreenPaintNow();
    }
    state.counters["period_ms"] = kConfigClockPeriodMs;
}
BENCHMARK(BM_ConfigClockTickNewSecond)->Unit(benchmark::kMicrosecond);

// The reference: the whole page painted again.
void BM_ConfigPageFullRepaint(benchmark::State& state) {
    if (!ConfigPageShown()) return state.SkipWithError("no configuration page");
    for (auto _ : state) {
        XamlInvalidateVisual();
        ScreenPaintNow();
    }
}
BENCHMARK(BM_ConfigPageFullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
