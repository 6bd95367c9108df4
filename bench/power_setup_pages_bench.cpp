// The power-analysis set-up screens: pages 16 and 15 shown and painted,
// page 15's whole repaint alone, one item tick on page 15 (the move, the apply and the fourteen rows) to the
// repainted screen, and one choice in the measured-quantity window with its
// apply round trip through a main loop of 20 ms passes. The reference is one
// 20 ms main-loop pass, timed in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "power_analysis/epa_items.h"
#include "ui/power/power_setup_pages.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr auto kMainLoopPass = std::chrono::milliseconds(20);

bool StartShell() {
    if (gApp) return true;
    if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
    if (!gDataMutex) gDataMutex = OsCreateMutex();
    if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
    return AppCreate(0) == S_OK && AppShow() == S_OK && gApp->PrepareRun() == S_OK;
}

void Settle() {
    for (int i = 0; i < 10; ++i) {
        HostFireTimer(gMainWindow, kTimerPopupOpen);
        HostFireTimer(gMainWindow, kTimerPopupClose);
    }
    HostDispatchPending(gMainWindow);
    XamlInvalidateLayout();
    gVisualHost->UpdateLayout();
}

template <class T>
XRPtr<T> Named(const char* owner, const char* name, bool window) {
    XRPtr<T> found;
    if (window) {
        XRPtr<IXRCustomUserControlBase> top;
        if (gPopupStack[gPopupDepth] && SUCCEEDED(gPopupStack[gPopupDepth]->GetRuntimeControl(&top)))
            top->FindName(name, &found);
        return found;
    }
    XRPtr<IXRUIElementCollection> children;
    if (FAILED(GetRootGridChildren(&children)) || !children) return found;
    int count = 0;
    children->GetCount(&count);
    for (int i = 0; i < count && !found; ++i) {
        XRPtr<IXRUIElement> child;
        children->GetItem(i, &child);
        if (auto* control = dynamic_cast<IXRCustomUserControlBase*>(child.Get()))
            if (std::string(control->TypeName()) == owner) control->FindName(name, &found);
    }
    return found;
}

void ThreePhaseItems() {
    ResetSetupToDefaults();
    gSetup.NetworkType = 2;
    gSetup.AnalysisItemCount = 13;
    for (int i = 0; i < 14; ++i) gSetup.ItemDescriptors[i] = MakeEpaItem(kEpaItemVoltage, i % 7, i % 3);
}

void ShowAndPaint(int page) {
    ShowPage(page);
    HostDispatchPending(gMainWindow);
    XamlInvalidateLayout();
    gVisualHost->UpdateLayout();
    gVisualHost->PaintScreen();
    RunUiActions();
}

void BM_NetworkPageShownAndPainted(benchmark::State& state) {
    if (!StartShell()) return state.SkipWithError("no shell");
    ThreePhaseItems();
    for (auto _ : state) ShowAndPaint(kNetworkSetupPage);
}
BENCHMARK(BM_NetworkPageShownAndPainted)->Unit(benchmark::kMillisecond);

void BM_AnalysisRecordingPageShownAndPainted(benchmark::State& state) {
    if (!StartShell()) return state.SkipWithError("no shell");
    ThreePhaseItems();
    for (auto _ : state) ShowAndPaint(kAnalysisRecordingPage);
}
BENCHMARK(BM_AnalysisRecordingPageShownAndPainted)->Unit(benchmark::kMillisecond);

// The same page's whole paint alone, shown and laid out once: what a whole
// repaint of it costs, without building the page from its markup.
void BM_AnalysisRecordingPageWholeRepaint(benchmark::State& state) {
    if (!StartShell()) return state.SkipWithError("no shell");
    ThreePhaseItems();
    ShowAndPaint(kAnalysisRecordingPage);
    for (auto _ : state) {
        XamlInvalidateVisual();
        gVisualHost->PaintScreen();
    }
}
BENCHMARK(BM_AnalysisRecordingPageWholeRepaint)->Unit(benchmark::kMillisecond);

// The last row's box ticked and unticked in turn: each tick moves the item,
// applies the set-up, redraws the fourteen rows and repaints what the tick
// changed, as the window's frame does (nothing asks for a whole repaint).
void BM_ItemTickToRepaint(benchmark::State& state) {
    if (!StartShell()) return state.SkipWithError("no shell");
    ThreePhaseItems();
    ShowPage(kAnalysisRecordingPage);
    Settle();
    gVisualHost->PaintScreen();
    for (auto _ : state) {
        XRPtr<IXRCheckBox> box = Named<IXRCheckBox>("Page_TriggerEPA", gSetup.AnalysisItemCount == 13 ? "chkgrdParamEPA_69"
                                                                                               : "chkgrdParamEPA_64",
                                                    false);
        if (!box) return state.SkipWithError("no check box");
        box->OnClick();
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
        RunUiActions();
    }
}
BENCHMARK(BM_ItemTickToRepaint)->Unit(benchmark::kMillisecond);

// A measure-type choice waits for the main loop to apply the set-up: a
// thread runs the queue once per 20 ms pass as the main loop does.
void BM_QuantityChoiceWithApplyRoundTrip(benchmark::State& state) {
    if (!StartShell()) return state.SkipWithError("no shell");
    ThreePhaseItems();
    gSetup.AnalysisMode = 1;
    ShowPage(kAnalysisRecordingPage);
    Settle();
    gEpaEditedItem = 0;
    OpenWindow(kQuantityWindow);
    Settle();
    std::atomic<bool> running{true};
    std::thread loop([&] {
        while (running) {
            RunUiActions();
            std::this_thread::sleep_for(kMainLoopPass);
        }
    });
    gUiActionWorstWait = 0;
    int type = 0;
    for (auto _ : state) {
        type = 1 - type;
        char name[40];
        std::snprintf(name, sizeof name, "rbtgrdTypeEPATension_%d", type);
        XRPtr<IXRRadioButton> radio = Named<IXRRadioButton>("", name, true);
        if (!radio) break;
        radio->OnClick();
        XamlInvalidateLayout();
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
    }
    running = false;
    loop.join();
    state.counters["worst_wait_polls"] = static_cast<double>(gUiActionWorstWait.load());
    gSetup.AnalysisMode = 0;
    CloseAllPopups();
    Settle();
}
BENCHMARK(BM_QuantityChoiceWithApplyRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(50);

// The reference: one pass of the main loop's 20 ms period.
void BM_MainLoopPassReference(benchmark::State& state) {
    for (auto _ : state) std::this_thread::sleep_for(kMainLoopPass);
}
BENCHMARK(BM_MainLoopPassReference)->Unit(benchmark::kMillisecond);

}  // namespace
