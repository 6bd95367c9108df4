// The trace ring's share of the per-frame chain: the column peaks of the
// 204 channels and the logic word on every frame, and a row stored every
// frame (100 ms a division) or every tenth frame (1 s a division).
// Argument: the display speed index.
#include <benchmark/benchmark.h>

#include <cstring>

#include "acquisition/frame_records.h"
#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/trace_ring.h"
#include "core/setup_record.h"

namespace {

void BM_BufferTraceSample(benchmark::State& state) {
    memset(&gSetup, 0, sizeof gSetup);
    gAcquisitionState = 0;
    gTraceSourceFixed = 0;
    gDisplaySpeedIndex = static_cast<int32_t>(state.range(0));
    ResetTraceBuffer();
    uint16_t step = 0;
    for (auto _ : state) {
        step = static_cast<uint16_t>(step + 977);
        for (int c = 0; c < kTracePeakChannels; ++c) gRawFrame[c] = static_cast<uint16_t>(step + 31 * c);
        gRawFrame[kLogicWordIndex] = step & 0x0FFF;
        gTraceFrameCount = gTraceFrameCount + 1;
        BufferTraceSample();
        benchmark::DoNotOptimize(gTraceRingWriteIndex);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BufferTraceSample)->Arg(25)->Arg(28);

}  // namespace
