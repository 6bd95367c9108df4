// The scrolling trace renderer at its busiest: all 244 channels shown with
// 16 logic traces, lines 8 pixels thick, 100 ms a division (a row a
// millisecond). One tick's rows (5), one page tick's (30 rows, compose,
// present) and a full redraw (1,000 rows), on the horizontal and the
// vertical chart; beside them the whole-bitmap copy that every page tick
// makes (2,457,600 bytes). Argument: 0 horizontal, 1 vertical chart.
// And the rebuild of a held chart, beside the same copy.
// And the five read-out rows of the page, each computed over the whole
// screen of 999 rows and formatted.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "acquisition/module_bus.h"
#include "acquisition/trace_ring.h"
#include "core/channel_set.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "display/display_controls.h"
#include "display/display_pages.h"
#include "display/readout_rows.h"
#include "display/trace_bitmaps.h"
#include "display/trace_column.h"
#include "display/trace_renderer.h"
#include "display/trace_view.h"

namespace {

void PrepareBusiestView(int vertical) {
    memset(&gSetup, 0, sizeof gSetup);
    InitLegacyScreen();
    AllocateTraceBitmaps();
    gInstalledChannels = 200;
    for (int c = 0; c < 244; ++c) {
        ChannelSetAdd(&gSetup.RecordedChannels, c);
        gSetup.thickness[c] = 8;
        gSetup.color[c] = 0x102030u * static_cast<uint32_t>(c + 1);
    }
    gSetup.RecordedChannels.FunctionFlag = 1;
    gSetup.LogicEnabled = 1;
    gSetup.LogicChannelCount = 16;
    gSetup.LogicTraceHeight = 20;
    gSetup.ViewOption = static_cast<uint8_t>(vertical);
    gSetup.DisplayTimeBaseIndex = 25;
    RestartDisplay();
    ApplyDisplayTimeBase();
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

void RunRows(benchmark::State& state, int rows) {
    PrepareBusiestView(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        StoreRows(rows);
        state.ResumeTiming();
        UpdateScrollingTrace();
        benchmark::DoNotOptimize(gTraceShowBitmap[0]);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_TraceTickRows(benchmark::State& state) { RunRows(state, 5); }
void BM_TracePageTick(benchmark::State& state) { RunRows(state, 30); }
void BM_TraceFullRedraw(benchmark::State& state) { RunRows(state, 999); }
BENCHMARK(BM_TraceTickRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TracePageTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TraceFullRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Five read-out rows over a full ring: peak to peak, mean, RMS, frequency
// and the longest kind, on five channels.
void BM_ReadoutRows(benchmark::State& state) {
    PrepareBusiestView(0);
    StoreRows(kTraceRingRows - 1);
    const uint8_t kinds[kReadoutRowCount] = {0, 4, 6, 9, 18};
    gSetup.ReadoutCount = kReadoutRowCount;
    for (int row = 0; row < kReadoutRowCount; ++row) {
        gSetup.ReadoutRows[row].Channel = static_cast<uint8_t>(row);
        gSetup.ReadoutRows[row].MeasurementKind = kinds[row];
    }
    SetShownReadoutCount();
    for (auto _ : state) {
        DrawReadoutRows();
        benchmark::DoNotOptimize(gReadoutValueTexts[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kReadoutRowCount);
}
BENCHMARK(BM_ReadoutRows)->Unit(benchmark::kMicrosecond);

// The rebuild of a held chart (a stopped recording's): the screen laid out
// again, the trace restarted and its rows redrawn. The copy below is its
// reference: a rebuild costs a few whole-bitmap passes.
void BM_HeldChartRebuild(benchmark::State& state) {
    PrepareBusiestView(0);
    StoreRows(30);
    for (auto _ : state) {
        gTraceHold = 1;
        RebuildDisplay();
        benchmark::DoNotOptimize(gTraceShowBitmap[0]);
    }
    gTraceHold = 0;
}
BENCHMARK(BM_HeldChartRebuild)->Unit(benchmark::kMicrosecond);

// The reference: the draw bitmap copied whole to the show bitmap.
void BM_TraceBitmapCopy(benchmark::State& state) {
    std::vector<uint32_t> from(1024 * 600, 0xFF102030u);
    std::vector<uint32_t> to(1024 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_TraceBitmapCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
