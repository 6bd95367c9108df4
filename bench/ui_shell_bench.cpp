// The user-interface shell on a headless host: a page switch and a pop-up
// window's opening to its settled state, each laid out as the screen would
// show it; a touch from the panel's controller through its driver and the
// host window's messages to the page, against the same touch routed
// straight into the page.
#include <benchmark/benchmark.h>

#include "core/instrument_locks.h"
#include "platform/board/board_touch.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/xaml_input.h"
#include "runtime/touch_panel.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"

namespace {

constexpr XRRect kScreen{0, 0, 1024, 600};

bool BringUpShell() {
    if (gApp) return true;
    if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
    if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
    return AppCreate(0) == S_OK && AppShow() == S_OK && gApp->PrepareRun() == S_OK;
}

void LayOut() { gVisualHost->UpdateLayout(); }

void BM_PageSwitch(benchmark::State& state) {
    if (!BringUpShell()) return state.SkipWithError("no application");
    int32_t page = 3;
    for (auto _ : state) {
        ShowPage(page);
        LayOut();
        page = page == 3 ? 6 : 3;
    }
}
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMillisecond);

void BM_PopupOpenToSettled(benchmark::State& state) {
    if (!BringUpShell()) return state.SkipWithError("no application");
    ShowPage(3);
    LayOut();
    for (auto _ : state) {
        OpenWindow(10);
        HostFireTimer(gMainWindow, kTimerPopupOpen);
        HostFireTimer(gMainWindow, kTimerPopupOpen);
        LayOut();
        state.PauseTiming();
        PopPopup();
        LayOut();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PopupOpenToSettled)->Unit(benchmark::kMillisecond);

// A tap, down and up, on the middle of the page.
void BM_TouchRoutedStraight(benchmark::State& state) {
    if (!BringUpShell()) return state.SkipWithError("no application");
    ShowPage(3);
    LayOut();
    const XRPoint point{512, 300};
    for (auto _ : state) {
        XamlRouteTouch(gVisualHost->Root(), XamlTouchKind::Down, point);
        XamlRouteTouch(gVisualHost->Root(), XamlTouchKind::Up, point);
    }
}
BENCHMARK(BM_TouchRoutedStraight)->Unit(benchmark::kMicrosecond);

void BM_TouchThroughThePanel(benchmark::State& state) {
    if (!BringUpShell()) return state.SkipWithError("no application");
    ShowPage(3);
    LayOut();
    BoardSetTouchController(1);
    BoardI2cOpen(500);
    DetectTouchController();
    for (auto _ : state) {
        BoardTouch(BoardTouchPhase::Down, 512, 300);
        BoardTouch(BoardTouchPhase::Up, 512, 300);
        ReadTouchSample();
        HostDispatchPending(gMainWindow);
    }
}
BENCHMARK(BM_TouchThroughThePanel)->Unit(benchmark::kMicrosecond);

}  // namespace
