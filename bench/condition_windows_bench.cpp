// The condition windows from a touch to the repainted screen: the start
// window opened on a combination (its 115-cell table filled), one page
// step of that table (about 60 texts rewritten), one logic key; against a
// full repaint of the same screen, the ceiling a page step must stay under.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/xaml_input.h"
#include "ui/conditions/condition_sections.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// Creates the shell on the first call only, then resets the setup and shows page 2. Because of
// that reset, PrepareStart has to come after this call, or its start condition would be
// overwritten.
bool ShowHome() {
    if (!gApp) {
        if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
        if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
        // A failure stops the chain, so PrepareRun is not reached unless the application was
        // created and shown.
        if (AppCreate(0) != S_OK || AppShow() != S_OK || gApp->PrepareRun() != S_OK) return false;
    }
    ResetSetupToDefaults();
    return ShowPage(2) == S_OK;
}

// Stands in for the pop-up timers with four fixed rounds of opening and closing, so a window is in
// place before its elements are looked up.
void SettleWindows() {
    for (int i = 0; i < 4; ++i) {
        HostFireTimer(gMainWindow, kTimerPopupOpen);
        HostFireTimer(gMainWindow, kTimerPopupClose);
    }
    // Forces a new layout, so that the bounds CentreOf reads afterwards are current.
    XamlInvalidateLayout();
    gVisualHost->UpdateLayout();
}

// The start condition as a combination of A1-A10's thresholds, a few of
// them used; or the logic inputs.
void PrepareStart(bool logic) {
    gSetup.AcquisitionModeOn = 1;
    gSetup.StartTriggerKind = 1;
    ConditionRecord& rec = gSetup.StartCondition;
    // Empties the record and the channel sets in it, so that the sets hold just the channels added
    // below: four in S1 and two others in S2, none in both.
    std::memset(&rec, 0, sizeof rec);
    rec.IsLogic = logic ? 1 : 0;
    rec.ChannelMode = 1;
    rec.LevelMode = 1;
    for (int c : {1, 4, 12, 17}) ChannelSetAdd(&rec.S1Channels, c);
    for (int c : {2, 15}) ChannelSetAdd(&rec.S2Channels, c);
    // The table starts on its first page whichever page an earlier benchmark left it on.
    gStartTablePage = 0;
}

// True only if OpenWindow succeeded and a window is on top of the stack once the timers have run.
bool OpenStart() {
    // As the shell's fixture does: no opening left pending by the start-up.
    gPopupOpening = 0;
    gPopupClosing = 0;
    // The result is kept while the windows settle, because the stack is checked only after the
    // opening timers have fired.
    const HRESULT hr = OpenWindow(kStartWindow);
    SettleWindows();
    return SUCCEEDED(hr) && gPopupStack[gPopupDepth];
}

// The queued actions are run last, so that those added while the windows close are also handled
// before the next opening.
void CloseWindows() {
    CloseAllPopups();
    SettleWindows();
    RunUiActions();
}

// The pointer is empty when the top of the stack holds no window, and CentreOf then reports false.
XRPtr<IXRCustomUserControlBase> TopWindow() {
    XRPtr<IXRCustomUserControlBase> top;
    if (gPopupStack[gPopupDepth]) gPopupStack[gPopupDepth]->GetRuntimeControl(&top);
    return top;
}

// On failure the caller's point is left untouched, so it must not be tapped unless this returns
// true.
bool CentreOf(const char* name, XRPoint* centre) {
    XRPtr<IXRFrameworkElement> element;
    auto top = TopWindow();
    if (!top || FAILED(top->FindName(name, &element)) || !element) return false;
    const XRRect& b = element->bounds;
    *centre = {b.x + b.width / 2, b.y + b.height / 2};
    return true;
}

// Press and release share one point, which makes a plain tap without movement.
void Tap(XRPoint point) {
    XamlRouteTouch(gVisualHost->Root(), XamlTouchKind::Down, point);
    XamlRouteTouch(gVisualHost->Root(), XamlTouchKind::Up, point);
}

void BM_StartWindowOpenedOnACombination(benchmark::State& state) {
    if (!ShowHome()) return state.SkipWithError("no page");
    PrepareStart(false);
    for (auto _ : state) {
        // The opening, the timer rounds and the forced layout inside OpenStart are all part of the
        // measured time, as is the paint after it.
        if (!OpenStart()) return state.SkipWithError("no window");
        gVisualHost->PaintScreen();
        state.PauseTiming();
        // Closed with the clock stopped, so each iteration starts without a window and pays for a
        // full opening.
        CloseWindows();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartWindowOpenedOnACombination)->Unit(benchmark::kMillisecond);

void BM_ThresholdTablePageStep(benchmark::State& state) {
    if (!ShowHome()) return state.SkipWithError("no page");
    PrepareStart(false);
    if (!OpenStart()) return state.SkipWithError("no window");
    gVisualHost->PaintScreen();
    // The arrow is located once, and the same point serves each step.
    XRPoint right{};
    if (!CentreOf("btngrdRight", &right)) return state.SkipWithError("no arrow");
    for (auto _ : state) {
        Tap(right);
        // Unlike SettleWindows, this fires no timers and invalidates nothing. Adding either would
        // hide the cost of the step itself and spoil the comparison with the full repaint.
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
        state.PauseTiming();
        // The queue is emptied outside the timing, so that one step's actions do not weigh on the
        // next.
        RunUiActions();
        state.ResumeTiming();
    }
    CloseWindows();
}
BENCHMARK(BM_ThresholdTablePageStep)->Unit(benchmark::kMillisecond);

void BM_LogicKey(benchmark::State& state) {
    if (!ShowHome()) return state.SkipWithError("no page");
    // The logic form of the condition is needed here, since the key tapped below belongs to it.
    PrepareStart(true);
    if (!OpenStart()) return state.SkipWithError("no window");
    gVisualHost->PaintScreen();
    XRPoint one{};
    if (!CentreOf("btngrdStartLogique_5", &one)) return state.SkipWithError("no key");
    for (auto _ : state) {
        // The cursor goes back to the first input before each tap, so that each iteration enters
        // the key at the same place instead of moving along the inputs.
        gLogicInputCursor = 0;
        Tap(one);
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
        state.PauseTiming();
        RunUiActions();
        state.ResumeTiming();
    }
    CloseWindows();
}
BENCHMARK(BM_LogicKey)->Unit(benchmark::kMillisecond);

// The reference: the same screen painted whole, nothing changed.
void BM_StartWindowFullRepaint(benchmark::State& state) {
    if (!ShowHome()) return state.SkipWithError("no page");
    PrepareStart(false);
    if (!OpenStart()) return state.SkipWithError("no window");
    for (auto _ : state) {
        // Nothing differs between two passes, so without the invalidation the paint could not
        // serve as the cost of a whole screen.
        XamlInvalidateLayout();
        gVisualHost->PaintScreen();
    }
    // The window was opened before the loop and has to be closed here, or it would stay open for
    // later benchmarks.
    CloseWindows();
}
BENCHMARK(BM_StartWindowFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
