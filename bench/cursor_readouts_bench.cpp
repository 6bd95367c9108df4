// The F(t) page's cursor read-outs with every channel shown: 204 inputs
// recorded and the 40 function channels, both cursors on traced rows. The
// page calls it on its 30 ms refresh timer; the counter "share_of_30ms" is
// the call's time as a fraction of that tick.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "acquisition/acq_descriptor.h"
#include "acquisition/run_control.h"
#include "acquisition/trace_ring.h"
#include "core/channel_print_format.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "display/cursor_readouts.h"
#include "display/display_pages.h"
#include "display/trace_cursors.h"

namespace {

constexpr double kPageTickSeconds = 0.030;

void SetUpEveryChannel() {
    memset(&gSetup, 0, sizeof gSetup);
    memset(&gAcqDescriptor, 0, sizeof gAcqDescriptor);
    for (int c = 0; c < kReadoutChannels; ++c) {
        gScaleBottom[c] = -10.0f;
        gScaleTop[c] = 10.0f;
        gScaleDecimals[c] = 3;
        gCodeScale[c] = 20.0f / 65536;
        gCodeOffset[c] = 32768.0f;
        ChannelSetAdd(&gSetup.DisplayedChannels, c);
    }
    for (int w = 0; w < 8; ++w) gAcqDescriptor.RecordedChannels.Words[w] = 0xFFFFFFFFu;
    gAcqDescriptor.RecordedChannels.FunctionFlag = 1;
    gSetup.DisplayedChannels.FunctionFlag = 1;
    gSetup.LogicChannelCount = 16;
    gMemoryViewOn = 0;
    gTraceLength = 1000;
    gTraceRingWriteIndex = 999;
    for (int r = 0; r < kTraceRingRows; ++r)
        for (int c = 0; c < kTraceRowWords; ++c) gTraceRing[r][c] = static_cast<uint16_t>(r * 61 + c * 257);
    gCursorPositions[0] = 250;
    gCursorPositions[1] = 750;
}

void BM_ComputeCursorReadouts244(benchmark::State& state) {
    SetUpEveryChannel();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ComputeCursorReadouts();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(gCursorDiffTexts[243][0]);
    }
    state.counters["share_of_30ms"] = seconds / static_cast<double>(state.iterations()) / kPageTickSeconds;
    state.SetItemsProcessed(state.iterations() * kReadoutChannels);
}
BENCHMARK(BM_ComputeCursorReadouts244)->Unit(benchmark::kMicrosecond);

// Reference: only printing the 2 x 244 values and 244 differences with one
// snprintf each, no lookup, no scale, no label table.
void BM_PlainPrintOf244Pairs(benchmark::State& state) {
    char cells[3][kReadoutChannels][kReadoutCellSize];
    for (auto _ : state) {
        for (int c = 0; c < kReadoutChannels; ++c) {
            const float v1 = static_cast<float>(c) * 0.013f;
            const float v2 = static_cast<float>(c) * 0.007f;
            snprintf(cells[0][c], kReadoutCellSize, "%7.3f", static_cast<double>(v1));
            snprintf(cells[1][c], kReadoutCellSize, "%7.3f", static_cast<double>(v2));
            snprintf(cells[2][c], kReadoutCellSize, "%+5.3f", static_cast<double>(v1 - v2));
        }
        benchmark::DoNotOptimize(cells[2][243][0]);
    }
    state.SetItemsProcessed(state.iterations() * kReadoutChannels);
}
BENCHMARK(BM_PlainPrintOf244Pairs)->Unit(benchmark::kMicrosecond);

}  // namespace
