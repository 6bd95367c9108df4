// The XY page's timer 8 tick at its busiest: 24 recorded slots plotted as
// vectors against the X channel, the cursors and the value panel shown. A
// plain tick (the plot step, the presentation and the repaint) and a
// read-out tick (the same with the tiles and the panel's lines), each
// against the 56 ms period; BM_TraceBitmapCopy (the 2,457,600-byte copy)
// is the reference of the same run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "acquisition/frame_envelope.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "display/display_pages.h"
#include "display/ft_page_state.h"
#include "display/trace_bitmaps.h"
#include "display/trace_view.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/xy/page_xy.h"

namespace {

bool BringUpBusiestXyPage() {
    if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
    if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
    if (!gApp && (AppCreate(0) != S_OK || AppShow() != S_OK || gApp->PrepareRun() != S_OK)) return false;
    memset(&gSetup, 0, sizeof gSetup);
    InitLegacyScreen();
    AllocateTraceBitmaps();
    for (int c = 0; c < 244; ++c) {
        ChannelSetAdd(&gSetup.RecordedChannels, c);
        gSetup.color[c] = 0x102030u * static_cast<uint32_t>(c + 1);
        gSetup.range[c] = 10.0f;
    }
    gSetup.RecordedChannels.FunctionFlag = 1;
    gSetup.CursorChannel = 0;
    gSetup.CursorOption = 1;  // vectors
    gSetup.NumericDisplay = 1;
    gSetup.ShowBoundary = 1;
    gSetup.BoundaryMultiple = 1;
    if (!gDisplayPagesMutex) gDisplayPagesMutex = OsCreateMutex();
    DisplayPage& page = gDisplayPages.Pages[kFirstModulePage];
    page = DisplayPage{};
    page.PageNumber = kFirstModulePage;
    for (int s = 0; s < 24; ++s) page.SlotChannel[s] = s < 20 ? s : 204 + s - 20;
    gDisplayPages.CurrentPage = kFirstModulePage;
    gChartHasTrace = 1;
    gXyCursorsShown = 1;
    gXyTraceOn = 1;
    if (ShowPage(9) != S_OK) return false;
    gVisualHost->UpdateLayout();
    Page_XY* xy = LiveXyPage();
    if (!xy) return false;
    xy->UpdateMeasurePanel();
    gVisualHost->UpdateLayout();
    return gXyPlotSize.load() > 0;
}

// The values of one slow pass: every channel on its own Lissajous turn.
void StorePoint() {
    static uint32_t step = 0;
    step += 97;
    for (int c = 0; c < 244; ++c) gReviewFrame[c] = static_cast<uint16_t>((step * (c + 3)) & 0xFFFF);
}

void Tick(int readoutTicks) {
    // Eleven slow passes of 5 ms fall in one 56 ms tick.
    for (int i = 0; i < 11; ++i) {
        StorePoint();
        PlotXyPoints();
    }
    gXyReadoutTicks = readoutTicks;
    Page_XY::OnRefreshTimer(gMainWindow, 8);
    gVisualHost->UpdateLayout();
    gVisualHost->PaintScreen();
}

void BM_XyPlainTick(benchmark::State& state) {
    if (!BringUpBusiestXyPage()) return state.SkipWithError("no page");
    for (auto _ : state) Tick(0);
}
BENCHMARK(BM_XyPlainTick)->Unit(benchmark::kMillisecond);

void BM_XyReadoutTick(benchmark::State& state) {
    if (!BringUpBusiestXyPage()) return state.SkipWithError("no page");
    for (auto _ : state) Tick(5);
}
BENCHMARK(BM_XyReadoutTick)->Unit(benchmark::kMillisecond);

}  // namespace
