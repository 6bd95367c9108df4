// The F(t) page's refresh tick at its busiest: 244 channels recorded and
// drawn by the trace step (the page shows 24 of them), 16 logic inputs,
// lines 8 pixels thick, 100 ms a division, 24 tiles and 5 read-out rows.
// One tick of timer 10 with its slow step (read-outs, trace step, tiles),
// the code-33 rebuild of the shapes and the repaint of the screen, against
// the renderer's own update of the same 30 rows in the same run; and the
// page switch to a settled screen.
#include <benchmark/benchmark.h>

#include <cstring>

#include "acquisition/module_bus.h"
#include "acquisition/trace_ring.h"
#include "core/action_queue.h"
#include "core/channel_set.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "display/display_controls.h"
#include "display/display_pages.h"
#include "display/trace_cursors.h"
#include "display/trace_bitmaps.h"
#include "display/trace_renderer.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "core/instrument_locks.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/app.h"
#include "ui/shell/host_window_hook.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"

namespace {

bool BringUpBusiestPage() {
    if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
    if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
    if (!gApp && (AppCreate(0) != S_OK || AppShow() != S_OK || gApp->PrepareRun() != S_OK)) return false;
    memset(&gSetup, 0, sizeof gSetup);
    InitLegacyScreen();
    AllocateTraceBitmaps();
    gInstalledChannels = 200;
    for (int c = 0; c < 244; ++c) {
        ChannelSetAdd(&gSetup.RecordedChannels, c);
        gSetup.thickness[c] = 8;
        gSetup.color[c] = 0x102030u * static_cast<uint32_t>(c + 1);
        gSetup.range[c] = 10.0f;
    }
    gSetup.RecordedChannels.FunctionFlag = 1;
    gSetup.LogicEnabled = 1;
    gSetup.LogicChannelCount = 16;
    gSetup.LogicTraceHeight = 20;
    gSetup.DisplayTimeBaseIndex = 25;
    gSetup.ChartLayout.BandCount = 4;
    gSetup.NumericDisplay = 1;
    gSetup.ShowBoundary = 1;
    gSetup.BoundaryMultiple = 1;
    gSetup.ReadoutCount = 5;
    for (int i = 0; i < 5; ++i) gSetup.ReadoutRows[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 4)};
    if (!gDisplayPagesMutex) gDisplayPagesMutex = OsCreateMutex();
    DisplayPage& page = gDisplayPages.Pages[kFirstModulePage];
    page = DisplayPage{};
    page.PageNumber = kFirstModulePage;
    for (int s = 0; s < 24; ++s) {
        page.SlotChannel[s] = s < 20 ? s : 204 + s - 20;
        page.SlotScreen[s] = -1;
    }
    for (int& scale : page.ScreenScaleChannel) scale = -1;
    gDisplayPages.CurrentPage = kFirstModulePage;
    if (ShowPage(10) != S_OK) return false;
    gVisualHost->UpdateLayout();
    // The trace view takes the trace area's size, as on the instrument.
    RestartDisplay();
    ApplyDisplayTimeBase();
    return LiveFtPage() != nullptr;
}

// Rows as the tick stores them: every channel moving, logic bits toggling.
void StoreRows(int n) {
    static uint16_t step = 0;
    for (int i = 0; i < n; ++i) {
        step = static_cast<uint16_t>(step + 977);
        const int w = LoadTraceRingPosition().writeIndex % kTraceRingRows;
        for (int c = 0; c < kTraceLogicWord; ++c) gTraceRing[w][c] = static_cast<uint16_t>(step + 263 * c);
        gTraceRing[w][kTraceLogicWord] = step;
        StoreTraceRow();
    }
}

// The page queues actions for the main loop, which no benchmark runs: left
// queued, they fill the queue, and a later benchmark that posts one waits
// for room until the post gives up (seconds an iteration).
void RunQueuedActions(const benchmark::State&) { RunUiActions(); }

constexpr int kRowsPerTick = 30;  // 30 ms at a row a millisecond

void BM_FtRendererAlone(benchmark::State& state) {
    if (!BringUpBusiestPage()) return state.SkipWithError("no page");
    for (auto _ : state) {
        state.PauseTiming();
        StoreRows(kRowsPerTick);
        state.ResumeTiming();
        UpdateScrollingTrace();
    }
}
BENCHMARK(BM_FtRendererAlone)->Unit(benchmark::kMillisecond)->Teardown(RunQueuedActions);

// The timer's tick with its slow step, then the rebuild the renderer asked
// for and the repaint.
void BM_FtRefreshTick(benchmark::State& state) {
    if (!BringUpBusiestPage()) return state.SkipWithError("no page");
    for (auto _ : state) {
        state.PauseTiming();
        StoreRows(kRowsPerTick);
        gFtSlowTickCount = 10;
        state.ResumeTiming();
        Page_Ft::OnRefreshTimer(gMainWindow, kTimerFtRefresh);
        DispatchUiCommand(33, nullptr);
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
    }
}
BENCHMARK(BM_FtRefreshTick)->Unit(benchmark::kMillisecond)->Teardown(RunQueuedActions);

// The parts of the tick one by one.
void BM_FtReadouts(benchmark::State& state) {
    if (!BringUpBusiestPage()) return state.SkipWithError("no page");
    for (auto _ : state) Page_Ft::RefreshValueLabels();
}
BENCHMARK(BM_FtReadouts)->Unit(benchmark::kMicrosecond)->Teardown(RunQueuedActions);

void BM_FtTiles(benchmark::State& state) {
    if (!BringUpBusiestPage()) return state.SkipWithError("no page");
    for (auto _ : state) Page_Ft::RefreshChannelTiles();
}
BENCHMARK(BM_FtTiles)->Unit(benchmark::kMicrosecond)->Teardown(RunQueuedActions);

void BM_FtShapesRebuild(benchmark::State& state) {
    if (!BringUpBusiestPage()) return state.SkipWithError("no page");
    for (auto _ : state) DispatchUiCommand(33, nullptr);
}
BENCHMARK(BM_FtShapesRebuild)->Unit(benchmark::kMicrosecond)->Teardown(RunQueuedActions);

void BM_FtRepaint(benchmark::State& state) {
    if (!BringUpBusiestPage()) return state.SkipWithError("no page");
    for (auto _ : state) {
        XamlInvalidateVisual();
        gVisualHost->PaintScreen();
    }
}
BENCHMARK(BM_FtRepaint)->Unit(benchmark::kMillisecond)->Teardown(RunQueuedActions);

void BM_FtShowPageToSettled(benchmark::State& state) {
    if (!BringUpBusiestPage()) return state.SkipWithError("no page");
    for (auto _ : state) {
        ShowPage(10);
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
    }
}
BENCHMARK(BM_FtShowPageToSettled)->Unit(benchmark::kMillisecond)->Teardown(RunQueuedActions);

// The same switch with the chart held, as a stopped recording leaves it:
// the rebuild restarts the trace and redraws the ring's rows.
void BM_FtShowHeldPageToSettled(benchmark::State& state) {
    if (!BringUpBusiestPage()) return state.SkipWithError("no page");
    StoreRows(kRowsPerTick);
    for (auto _ : state) {
        gTraceHold = 1;
        ShowPage(10);
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
    }
    gTraceHold = 0;
}
BENCHMARK(BM_FtShowHeldPageToSettled)->Unit(benchmark::kMillisecond)->Teardown(RunQueuedActions);

// The same tick with the time cursors shown: the cursor values of the 24
// tiles computed on every tick (the page does it every 250 ms at most, so
// this is the worst tick), beside BM_FtRefreshTick of the same run.
void BM_FtRefreshTickWithTimeCursors(benchmark::State& state) {
    if (!BringUpBusiestPage()) return state.SkipWithError("no page");
    Page_Ft* page = LiveFtPage();
    gFtCursorsShown = 1;
    gCursorMode = 0;
    page->RefreshCursors();
    for (auto _ : state) {
        state.PauseTiming();
        StoreRows(kRowsPerTick);
        gFtSlowTickCount = 10;
        gFtRefreshCountdown = 0;
        state.ResumeTiming();
        Page_Ft::OnRefreshTimer(gMainWindow, kTimerFtRefresh);
        DispatchUiCommand(33, nullptr);
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
    }
    gFtCursorsShown = 0;
}
BENCHMARK(BM_FtRefreshTickWithTimeCursors)->Unit(benchmark::kMillisecond)->Teardown(RunQueuedActions);

// One step of a cursor drag: the touch's move to the repainted line, arrow
// and read-outs.
void BM_FtCursorDragStep(benchmark::State& state) {
    if (!BringUpBusiestPage()) return state.SkipWithError("no page");
    Page_Ft* page = LiveFtPage();
    gFtCursorsShown = 1;
    gCursorMode = 0;
    page->RefreshCursors();
    XRPtr<IXRGrid> area = page->Get<IXRGrid>(kFt_grdVoieFt);
    XRMouseButtonEventArgs press;
    press.position = XRPoint{area->bounds.x + gFtTraceWidth * 0.1f, area->bounds.y + 20.0f};
    page->OnChartPressed(area.Get(), &press);
    float x = 0.1f;
    for (auto _ : state) {
        x = x > 0.8f ? 0.1f : x + 0.01f;
        XRMouseEventArgs move;
        move.position = XRPoint{area->bounds.x + gFtTraceWidth * x, area->bounds.y + 20.0f};
        page->OnChartMoved(area.Get(), &move);
        gVisualHost->UpdateLayout();
        gVisualHost->PaintScreen();
    }
    XRMouseButtonEventArgs release;
    page->OnChartReleased(area.Get(), &release);
    gFtCursorsShown = 0;
}
BENCHMARK(BM_FtCursorDragStep)->Unit(benchmark::kMillisecond)->Teardown(RunQueuedActions);

}  // namespace
