// A key of the numeric keypad and of the text keyboard, from the finger's
// press to the repainted screen (layout and the whole 1024 x 600 frame
// painted, as the processing loop paints a desktop window), against the
// repaint of the same screen without a key.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/instrument_locks.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/xaml_input.h"
#include "ui/shell/app.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/text_keypad.h"

namespace {

bool BringUpShell() {
    if (gApp) return true;
    if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
    if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
    return AppCreate(0) == S_OK && AppShow() == S_OK && gApp->PrepareRun() == S_OK;
}

void Settle() {
    for (int i = 0; i < 4; ++i) {
        HostFireTimer(gMainWindow, kTimerPopupOpen);
        HostFireTimer(gMainWindow, kTimerPopupClose);
    }
    XamlInvalidateLayout();
    gVisualHost->UpdateLayout();
}

// The centre of the named element of the top window.
bool CentreOf(const char* name, XRPoint* centre) {
    XRPtr<IXRCustomUserControlBase> window;
    XRPtr<IXRFrameworkElement> element;
    if (!gPopupStack[gPopupDepth] || FAILED(gPopupStack[gPopupDepth]->GetRuntimeControl(&window)) ||
        FAILED(window->FindName(name, &element)) || !element)
        return false;
    const XRRect& b = element->bounds;
    *centre = {b.x + b.width / 2, b.y + b.height / 2};
    return true;
}

void Tap(XRPoint point) {
    XamlRouteTouch(gVisualHost->Root(), XamlTouchKind::Down, point);
    XamlRouteTouch(gVisualHost->Root(), XamlTouchKind::Up, point);
}

bool OpenKeypad() {
    CloseAllPopups();
    Settle();
    std::memset(&gNumericEntry, 0, sizeof gNumericEntry);
    gNumericEntry.value = 1.5;
    std::strcpy(gNumericEntry.sign, "+");
    std::strcpy(gNumericEntry.unit, "V");
    gNumericEntry.unitGiven = 1;
    if (FAILED(OpenNumericKeypad(nullptr))) return false;
    Settle();
    return true;
}

bool OpenKeyboard() {
    CloseAllPopups();
    Settle();
    if (FAILED(OpenTextKeypad("Nom", "Voie", 30, nullptr))) return false;
    Settle();
    return true;
}

// Each measured press types a character; the untimed one takes it back, so
// that every press meets the same text.
void KeyToRepaint(benchmark::State& state, bool (*open)(), const char* key, const char* undo) {
    if (!BringUpShell() || !open()) return state.SkipWithError("no window");
    XRPoint press{}, back{};
    if (!CentreOf(key, &press) || !CentreOf(undo, &back)) return state.SkipWithError("no key");
    for (auto _ : state) {
        Tap(press);
        gVisualHost->PaintScreen();
        state.PauseTiming();
        Tap(back);
        gVisualHost->UpdateLayout();
        state.ResumeTiming();
    }
}

void RepaintOnly(benchmark::State& state, bool (*open)()) {
    if (!BringUpShell() || !open()) return state.SkipWithError("no window");
    for (auto _ : state) {
        XamlInvalidateLayout();
        gVisualHost->PaintScreen();
    }
}

void BM_KeypadKeyToRepaintedScreen(benchmark::State& state) {
    KeyToRepaint(state, OpenKeypad, "btngrdNum_5", "btngrdNum_14");
}
BENCHMARK(BM_KeypadKeyToRepaintedScreen)->Unit(benchmark::kMillisecond);

void BM_KeypadRepaintWithoutKey(benchmark::State& state) { RepaintOnly(state, OpenKeypad); }
BENCHMARK(BM_KeypadRepaintWithoutKey)->Unit(benchmark::kMillisecond);

void BM_KeyboardKeyToRepaintedScreen(benchmark::State& state) {
    KeyToRepaint(state, OpenKeyboard, "btngrdMaj_72", "btngrdMaj_56");
}
BENCHMARK(BM_KeyboardKeyToRepaintedScreen)->Unit(benchmark::kMillisecond);

void BM_KeyboardRepaintWithoutKey(benchmark::State& state) { RepaintOnly(state, OpenKeyboard); }
BENCHMARK(BM_KeyboardRepaintWithoutKey)->Unit(benchmark::kMillisecond);

}  // namespace
