// One step of the stored-run review at its bound: 16,000 words read from an
// in-memory source (a recording's words through the recording source) and
// tracked into the column peaks. The main loop's
// pass is 20 ms; BM_CopyReviewWords is the plain copy of the same words.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "acquisition/acq_memory.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "acquisition/trace_ring.h"
#include "core/setup_record.h"
#include "display/display_pages.h"
#include "storage/recording_calls.h"

namespace {

constexpr uint64_t kSourceWords = 1ull << 22;
std::vector<uint16_t> sSource(kSourceWords);

uint16_t SourceWord(uint8_t, uint64_t index) { return sSource[index & (kSourceWords - 1)]; }

// A window so long that every step is a full 16,000-word step: two words a
// sample, 2^40 words over the 1,000 rows. (A block of the acquisition
// memory holds at most 1,048 words a row, so its steps never reach the
// bound: the recording source is the one that does.)
void StartLongReview() {
    memset(&gSetup, 0, sizeof gSetup);
    for (uint64_t i = 0; i < kSourceWords; ++i) sSource[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    gAcquisitionState = 0;
    gTraceLength = 1000;
    gReviewScale = 1e9;
    gReviewWindowStart = 0;
    gReviewWindowLength = 1e9;
    gCurrentScreen = kTraceScreen;
    gReadSource = 1;
    SetRecordingWordReader(SourceWord);
    AcqDescriptor d{};
    d.RecordedChannels.Words[0] = 0x3;
    d.EndPosition = 1ull << 40;
    gLoadedFileDescriptor = d;
    gAcqSampleCount = 1ull << 39;
    SelectMemoryBlock(0);
    ResetTraceBuffer();
    RequestReviewLoad();
    StepReviewLoad();
    StepReviewLoad();
}

void BM_ReviewStep(benchmark::State& state) {
    StartLongReview();
    for (auto _ : state) {
        const uint64_t before = gReviewWordsLoaded;
        StepReviewLoad();
        if (gReviewWordsLoaded - before != kReviewChunkWords) {
            state.SkipWithError("a step below its bound");
            break;
        }
        benchmark::DoNotOptimize(gColumnMax);
    }
    state.SetItemsProcessed(state.iterations() * kReviewChunkWords);
    SetRecordingWordReader(RecordingSourceWord);
    gReadSource = 0;
}
BENCHMARK(BM_ReviewStep);

void BM_CopyReviewWords(benchmark::State& state) {
    std::vector<uint16_t> to(kReviewChunkWords);
    uint64_t at = 0;
    for (auto _ : state) {
        memcpy(to.data(), sSource.data() + at, kReviewChunkWords * sizeof(uint16_t));
        at = (at + kReviewChunkWords) % (kSourceWords - kReviewChunkWords);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kReviewChunkWords);
}
BENCHMARK(BM_CopyReviewWords);

}  // namespace
