// The multimeter page at its busiest setting: every input and function
// channel in use, module A's page on the 24 tiles. One tick of timer 7 with
// the repaint it causes, with every text changed and with nothing changed,
// to set against the timer's 200 ms; the home page's strip tick with its
// repaint against its 500 ms; the page switch to a settled screen; and the
// full repaint of the page as the reference of the same run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "acquisition/frame_records.h"
#include "acquisition/module_bus.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "display/display_pages.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "ui/dmm/bargraph_dmm.h"
#include "ui/dmm/page_dmm580.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/ui_action_queue.h"

namespace {

bool Prepare() {
    if (!gApp) {
        if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
        if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
        if (!gDisplayPagesMutex) gDisplayPagesMutex = OsCreateMutex();
        if (AppCreate(0) != S_OK || AppShow() != S_OK || gApp->PrepareRun() != S_OK) return false;
    }
    ResetSetupToDefaults();
    gInstalledChannels = 200;
    for (int c = 0; c < 244; ++c) ChannelSetAdd(&gSetup.RecordedChannels, c);
    gSetup.RecordedChannels.FunctionFlag = 1;
    DisplayPage& page = gDisplayPages.Pages[kFirstModulePage];
    page = DisplayPage{};
    page.PageNumber = kFirstModulePage;
    for (int s = 0; s < 24; ++s) page.SlotChannel[s] = s < 20 ? s : 204 + s - 20;
    gDisplayPages.CurrentPage = kFirstModulePage;
    return true;
}

void Settle() {
    XamlInvalidateLayout();
    gVisualHost->UpdateLayout();
    gVisualHost->PaintScreen();
}

void Vary(uint16_t raw) {
    for (int c = 0; c < 245; ++c) gConvertedFrame[c] = raw;
    for (int c = 0; c < 244; ++c) {
        gChannelMinima[c] = static_cast<uint16_t>(raw - 1000);
        gChannelMaxima[c] = static_cast<uint16_t>(raw + 1000);
    }
}

void BM_DmmTickEveryTextChanged(benchmark::State& state) {
    if (!Prepare() || ShowPage(11) != S_OK) return state.SkipWithError("no page");
    Settle();
    uint16_t raw = 20000;
    for (auto _ : state) {
        raw = static_cast<uint16_t>(raw == 20000 ? 40000 : 20000);
        Vary(raw);
        HostFireTimer(gMainWindow, kTimerDmmRefresh);
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
    }
}
BENCHMARK(BM_DmmTickEveryTextChanged)->Unit(benchmark::kMillisecond);

void BM_DmmTickNothingChanged(benchmark::State& state) {
    if (!Prepare() || ShowPage(11) != S_OK) return state.SkipWithError("no page");
    Vary(30000);
    Settle();
    for (auto _ : state) {
        HostFireTimer(gMainWindow, kTimerDmmRefresh);
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
    }
}
BENCHMARK(BM_DmmTickNothingChanged)->Unit(benchmark::kMillisecond);

void BM_DmmFullRepaintReference(benchmark::State& state) {
    if (!Prepare() || ShowPage(11) != S_OK) return state.SkipWithError("no page");
    Settle();
    for (auto _ : state) {
        XamlInvalidateLayout();
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
    }
}
BENCHMARK(BM_DmmFullRepaintReference)->Unit(benchmark::kMillisecond);

void BM_DmmStripTickEveryTextChanged(benchmark::State& state) {
    if (!Prepare() || ShowPage(2) != S_OK) return state.SkipWithError("no page");
    Settle();
    uint16_t raw = 20000;
    for (auto _ : state) {
        raw = static_cast<uint16_t>(raw == 20000 ? 40000 : 20000);
        Vary(raw);
        OnBargraphDmmTimer(gMainWindow, kTimerBargraphDmm);
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
    }
}
BENCHMARK(BM_DmmStripTickEveryTextChanged)->Unit(benchmark::kMillisecond);

void BM_DmmPageSwitchToSettled(benchmark::State& state) {
    if (!Prepare()) return state.SkipWithError("no application");
    for (auto _ : state) {
        ShowPage(11);
        Settle();
    }
}
BENCHMARK(BM_DmmPageSwitchToSettled)->Unit(benchmark::kMillisecond);

// The part of the switch that lets the settled page go: what the page
// published released, the root grid's children cleared, the page and its elements destroyed, their extents noted
// for the next paint. The page is built and settled outside the timing.
void BM_DmmPageRelease(benchmark::State& state) {
    if (!Prepare()) return state.SkipWithError("no application");
    for (auto _ : state) {
        state.PauseTiming();
        XRPtr<IXRUIElementCollection> children;
        if (ShowPage(11) != S_OK || GetRootGridChildren(&children) != S_OK) return state.SkipWithError("no page");
        Settle();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        ReleasePageObjects();
        children->Clear();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_DmmPageRelease)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
