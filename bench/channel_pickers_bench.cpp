// The channel pickers on a headless host, on both models: pop-ups 64 and 59
// opened to a settled, painted screen, and a tab switch (twenty captions,
// font sizes and opacities) to the repainted screen, against one changed
// text of the same window repainted.
#include <benchmark/benchmark.h>

#include "core/module_record.h"
#include "core/instrument_locks.h"
#include "display/display_pages.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/xaml_input.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/shell/app.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"

namespace {

// Returns at once when an earlier benchmark has already created the shell. Otherwise the && chain
// stops at the first failure, and gApp is used only after AppCreate has succeeded.
bool BringUpShell() {
    if (gApp) return true;
    // The locks may already exist without the shell, so each is created only while its pointer is
    // null.
    if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
    if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
    return AppCreate(0) == S_OK && AppShow() == S_OK && gApp->PrepareRun() == S_OK;
}

// Drives the opening and closing timers by hand for a fixed four rounds, then updates the layout.
// It does not invalidate the layout first, so none is forced on a screen that has not changed.
void Settle() {
    for (int i = 0; i < 4; ++i) {
        HostFireTimer(gMainWindow, kTimerPopupOpen);
        HostFireTimer(gMainWindow, kTimerPopupClose);
    }
    gVisualHost->UpdateLayout();
}

// range(0): 0 the QES580 with ten modules, 1 the QES560.
bool UseModel(const benchmark::State& state) {
    if (!BringUpShell()) return false;
    // The name refers to ten channels, not ten modules: argument 1 sets the variant flag with one
    // module, argument 0 clears it with ten modules.
    const bool ten = state.range(0) == 1;
    gTenChannelVariant = ten ? 1 : 0;
    gModuleCount = ten ? 1 : 10;
    // The model globals are set before the pages are initialised and shown. Closing the pop-ups
    // then removes any window still open from the previous run, which may have used the other
    // model.
    InitDisplayPages();
    CloseAllPopups();
    Settle();
    ShowPage(2);
    Settle();
    // Painting now keeps the page's own repaint out of the first timed paint.
    gVisualHost->PaintScreen();
    return true;
}

// Argument 0 keeps the id. Argument 1 swaps it for the ten-input window, and an id other than
// kChannelChoiceWindow becomes the acquisition one, so only the two picker ids may be passed.
int32_t WindowOf(int32_t id, const benchmark::State& state) {
    if (state.range(0) == 0) return id;
    return id == kChannelChoiceWindow ? kChannelChoiceWindowTenInputs : kAcquisitionChannelsWindowTenInputs;
}

// Gives an empty pointer when no pop-up is open or the window has no element of that name. Callers
// have to test the result, since Tap dereferences it.
XRPtr<IXRFrameworkElement> TopElement(const char* name) {
    XRPtr<IXRCustomUserControlBase> window;
    XRPtr<IXRFrameworkElement> element;
    if (gPopupStack[gPopupDepth] && SUCCEEDED(gPopupStack[gPopupDepth]->GetRuntimeControl(&window)))
        window->FindName(name, &element);
    return element;
}

// The bounds are read at each tap, so a held element is still hit after a layout has moved it. It
// must have been laid out at least once.
void Tap(const XRPtr<IXRFrameworkElement>& element) {
    const XRRect& b = element->bounds;
    const XRPoint centre{b.x + b.width / 2, b.y + b.height / 2};
    XamlRouteTouch(gVisualHost->Root(), XamlTouchKind::Down, centre);
    XamlRouteTouch(gVisualHost->Root(), XamlTouchKind::Up, centre);
}

void OpenToSettledScreen(benchmark::State& state, int32_t id) {
    if (!UseModel(state)) return state.SkipWithError("no application");
    // Both models' current and result values are cleared, so each run opens the window on the same
    // selection whatever ran before.
    gChannelChoiceCurrent = gChannelChoiceResult = gChannelChoiceCurrent10 = gChannelChoiceResult10 = 0;
    for (auto _ : state) {
        OpenWindow(WindowOf(id, state));
        Settle();
        gVisualHost->PaintScreen();
        // Closing and repainting are untimed and bring back the bare page. Without this paint, the
        // next timed one would also include wiping the old window.
        state.PauseTiming();
        CloseAllPopups();
        Settle();
        gVisualHost->PaintScreen();
        state.ResumeTiming();
    }
}

void BM_ChannelChoiceOpenToSettledScreen(benchmark::State& state) { OpenToSettledScreen(state, kChannelChoiceWindow); }
BENCHMARK(BM_ChannelChoiceOpenToSettledScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RecordedChannelsOpenToSettledScreen(benchmark::State& state) {
    OpenToSettledScreen(state, kAcquisitionChannelsWindow);
}
BENCHMARK(BM_RecordedChannelsOpenToSettledScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Module A's tab and the special inputs' tab by turns: every caption, size
// and opacity of the channel elements changes.
void BM_ChannelChoiceTabSwitchToRepaintedScreen(benchmark::State& state) {
    if (!UseModel(state)) return state.SkipWithError("no application");
    gChannelChoiceCurrent = gChannelChoiceResult = gChannelChoiceCurrent10 = gChannelChoiceResult10 = 0;
    // The window is opened once, before the loop, so only the tab switch and its repaint are
    // timed.
    OpenWindow(WindowOf(kChannelChoiceWindow, state));
    Settle();
    gVisualHost->PaintScreen();
    const auto first = TopElement("btngrdAcquisitionGroupe_0");
    const auto special = TopElement("btngrdAcquisitionGroupe_Spe_10");
    if (!first || !special) return state.SkipWithError("no tab");
    // The first tap goes to the special tab, the next to the first tab, and so on. Tapping the
    // same tab twice would not switch anything, and the mean would then mix switches with idle
    // taps.
    bool onFirst = true;
    for (auto _ : state) {
        Tap(onFirst ? special : first);
        gVisualHost->PaintScreen();
        onFirst = !onFirst;
    }
    // Leaves no window open for the benchmark that follows in the same program.
    CloseAllPopups();
    Settle();
}
BENCHMARK(BM_ChannelChoiceTabSwitchToRepaintedScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference: one text of the same window changed and repainted.
void BM_ChannelChoiceOneChangedTextRepaint(benchmark::State& state) {
    if (!UseModel(state)) return state.SkipWithError("no application");
    gChannelChoiceCurrent = gChannelChoiceResult = gChannelChoiceCurrent10 = gChannelChoiceResult10 = 0;
    OpenWindow(WindowOf(kChannelChoiceWindow, state));
    Settle();
    gVisualHost->PaintScreen();
    XRPtr<IXRGrid> bar;
    // A missing element and one that is not a grid both leave bar empty, so the single test below
    // covers the two cases.
    if (auto element = TopElement("grdGroupeOngletVoie")) XRQuery<IXRGrid>(element.Get(), &bar);
    if (!bar) return state.SkipWithError("no tab bar");
    bool flip = false;
    for (auto _ : state) {
        // The two words alternate, \"Groups\" first and then \"Groupes\", so the text differs from
        // the shown one in each iteration and there is always something to repaint.
        SetChildText(bar, 0, flip ? "Groupes" : "Groups", nullptr);
        gVisualHost->PaintScreen();
        flip = !flip;
    }
    CloseAllPopups();
    Settle();
}
BENCHMARK(BM_ChannelChoiceOneChangedTextRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
