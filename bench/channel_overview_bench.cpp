// The channel overview's answer to a keypad: from the touch on the
// keypad's OK to the repainted screen (the value stored, the channel
// validated, the 110 cells rewritten, layout and the whole frame painted),
// against the repaint of the same page without an entry.
#include <benchmark/benchmark.h>

#include <string>

#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/xaml_input.h"
#include "ui/channels/page_voie.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// The shell is brought up once for the whole program: a later call finds gApp set and only resets
// the setup and shows the page again. It returns false as soon as one step fails.
bool ShowOverview() {
    if (!gApp) {
        if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
        if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
        // The || chain stops at the first failure, so gApp is dereferenced only after AppCreate
        // has returned S_OK.
        if (AppCreate(0) != S_OK || AppShow() != S_OK || gApp->PrepareRun() != S_OK) return false;
    }
    // Values typed by an earlier benchmark would otherwise still be in gSetup when the page is
    // shown.
    ResetSetupToDefaults();
    return ShowPage(kChannelOverviewPage) == S_OK;
}

// Fires the pop-up timers directly instead of waiting for them. The four rounds are a fixed count,
// not a test of the pop-up state, so a transition needing more firings would need a larger count.
void Settle() {
    for (int i = 0; i < 4; ++i) {
        HostFireTimer(gMainWindow, kTimerPopupOpen);
        HostFireTimer(gMainWindow, kTimerPopupClose);
    }
    // Settle also runs in the timed part after OK, so this forced layout belongs to the measured
    // answer.
    XamlInvalidateLayout();
    gVisualHost->UpdateLayout();
}

// The centre of the named element of the control (the page, or a window).
bool CentreOf(IXRCustomUserControlBase* control, const char* name, XRPoint* centre) {
    XRPtr<IXRFrameworkElement> element;
    if (!control || FAILED(control->FindName(name, &element)) || !element) return false;
    // The bounds are those of the last layout, so Settle has to run before this. A cell at (100,
    // 50) of 40 by 20 gives the point (120, 60).
    const XRRect& b = element->bounds;
    *centre = {b.x + b.width / 2, b.y + b.height / 2};
    return true;
}

// Returns null when the page is not among the root grid's children, which CentreOf accepts and
// turns into false. The pointer carries no reference of its own: it holds only as long as the grid
// keeps the page.
IXRCustomUserControlBase* ShownPage() {
    XRPtr<IXRUIElementCollection> children;
    int count = 0;
    if (FAILED(GetRootGridChildren(&children)) || !children) return nullptr;
    children->GetCount(&count);
    for (int i = 0; i < count; ++i) {
        XRPtr<IXRUIElement> child;
        children->GetItem(i, &child);
        // The cast gives null for a child that is not a user control, and the loop passes over it.
        if (auto* control = dynamic_cast<IXRCustomUserControlBase*>(child.Get()))
            if (std::string(control->TypeName()) == "Page_Voie") return control;
    }
    return nullptr;
}

// Both events go to the same point through the visual root, so the touch takes the routing path
// rather than calling a handler directly.
void Tap(XRPoint point) {
    XamlRouteTouch(gVisualHost->Root(), XamlTouchKind::Down, point);
    XamlRouteTouch(gVisualHost->Root(), XamlTouchKind::Up, point);
}

void BM_OverviewKeypadOkToRepaintedScreen(benchmark::State& state) {
    if (!ShowOverview()) return state.SkipWithError("no page");
    Settle();
    // The cell's centre is read once and reused, which relies on the page keeping its layout after
    // an entry.
    XRPoint rangeCell{};
    if (!CentreOf(ShownPage(), "btngrdVoies_130", &rangeCell)) return state.SkipWithError("no cell");
    for (auto _ : state) {
        // Opening the keypad and finding its OK key are preparation and stay outside the measured
        // time.
        state.PauseTiming();
        Tap(rangeCell);
        Settle();
        XRPoint ok{};
        XRPtr<IXRCustomUserControlBase> keypad;
        // With no pop-up on top, keypad stays empty, CentreOf returns false and the run ends with
        // an error instead of a tap at (0, 0).
        if (gPopupStack[gPopupDepth]) gPopupStack[gPopupDepth]->GetRuntimeControl(&keypad);
        const bool found = CentreOf(keypad.Get(), "btngrdNum_18", &ok);
        state.ResumeTiming();
        if (!found) return state.SkipWithError("no keypad");
        Tap(ok);
        Settle();
        gVisualHost->PaintScreen();
        state.PauseTiming();
        // Runs the actions left in the queue untimed, so that they do not pile up from one
        // iteration to the next.
        RunUiActions();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OverviewKeypadOkToRepaintedScreen)->Unit(benchmark::kMillisecond);

void BM_OverviewRepaintWithoutEntry(benchmark::State& state) {
    if (!ShowOverview()) return state.SkipWithError("no page");
    Settle();
    for (auto _ : state) {
        // No value changes in this loop, so the invalidation is what gives each pass a layout to
        // do.
        XamlInvalidateLayout();
        gVisualHost->PaintScreen();
    }
}
BENCHMARK(BM_OverviewRepaintWithoutEntry)->Unit(benchmark::kMillisecond);

}  // namespace
