// Feeds arbitrary descriptor bytes, a review window and a step count to the
// block load and the review of a stored run: whatever a stored block or a
// file's descriptor brings, the review stays inside the block, the ring,
// the chunk and the source, and every number it derives stays defined.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "acquisition/acq_memory.h"
#include "acquisition/acquisition_states.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "acquisition/stored_run_texts.h"
#include "acquisition/trace_ring.h"
#include "core/setup_record.h"
#include "display/display_pages.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    fprintf(stderr, "%s\n", what);
    abort();
}

// The control bytes that follow the descriptor.
struct Controls {
    double start;
    double length;
    uint8_t blockCode;
    uint8_t block;
    uint8_t source;
    uint8_t steps;
    uint8_t applyScales;
    uint8_t wrapped;
};

uint64_t sSourceWords = 0;

// A stand-in recording source of sSourceWords words: a read past it is a
// read outside the source.
uint16_t SourceWord(uint8_t, uint64_t index) {
    if (index >= sSourceWords) Fail("read past the recording source");
    return static_cast<uint16_t>(index * 2654435761u >> 16);
}

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    gAcqMemoryWords = 1024;
    AllocateAcqStatusRecord();
    AllocateAcqMemoryWindow();
    SetRecordingWordReader(SourceWord);
    gTraceLength = 1000;
    gReviewScale = 1e9;
}

void CheckInside() {
    if (gReadSource == 0) {
        if (gStoredFirst < gAcqStartPosition || gStoredFirst > gAcqEndPosition) Fail("first sample outside the block");
        if (gStoredLast < gAcqStartPosition || gStoredLast > gAcqEndPosition) Fail("last sample outside the block");
    }
    if (!std::isfinite(gSamplePeriodUs) || !std::isfinite(gTriggerTimeInWindow)) Fail("a window time is not finite");
    if (!(gReviewWindowStart >= 0.0) || gReviewWindowStart + gReviewWindowLength > gReviewScale) Fail("window outside the scale");
    if (gTraceRingWriteIndex >= kTraceRingRows) Fail("write index outside the ring");
    if (gWordsPerSample == 0 || gWordsPerSample > 205) Fail("words per sample out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup();
    // The controls first, then the descriptor's run fields (recorded set,
    // logic flag, positions, period, start time, memory state), then the
    // per-channel tables from the descriptor's start: short inputs reach
    // the fields that place the run.
    Controls c{};
    AcqDescriptor d{};
    constexpr size_t kRunFields = offsetof(AcqDescriptor, RecordedChannels);
    size_t at = std::min(sizeof c, size);
    memcpy(&c, data, at);
    const size_t tail = std::min(sizeof d - kRunFields, size - at);
    memcpy(reinterpret_cast<uint8_t*>(&d) + kRunFields, data + at, tail);
    at += tail;
    memcpy(&d, data + at, std::min(kRunFields, size - at));
    gBlockTable.Blocks[0] = d;
    gSetup = SetupRecord{};
    gSetup.AcquisitionModeOn = 1;
    gAcquisitionState = 0;
    gBlockTable.Mark = kBlockMarkRun;
    gBlockCountCode = c.blockCode & 7;
    const uint8_t block = static_cast<uint8_t>(c.block & ((1u << gBlockCountCode) - 1));
    gBlockTable.Blocks[block] = gBlockTable.Blocks[0];
    gCurrentBlock = block;
    gLastBlockIndex = block;
    gShownBlockCount = block;
    gAllBlocksUsed = c.wrapped & 1;
    gReadSource = c.source % 3 == 1 ? 1 : 0;
    gLoadedFileDescriptor = gBlockTable.Blocks[0];
    // A file's sample count is the file loader's; its end position is the
    // descriptor's: the source holds exactly those words.
    sSourceWords = gLoadedFileDescriptor.EndPosition;
    gAcqSampleCount = sSourceWords / (DescriptorWordsPerSample(gLoadedFileDescriptor));
    gReviewWindowStart = c.start;
    gReviewWindowLength = c.length;
    gReviewLoaded = 0;
    gCurrentScreen = kTraceScreen;

    SelectMemoryBlock(c.applyScales & 1);
    CheckInside();
    ComputeStoredRunBounds();
    RebuildReviewTrace(0);
    CheckInside();
    RequestReviewLoad();
    for (int step = 0; step < c.steps && gReviewLoadState != 0; ++step) {
        StepReviewLoad();
        CheckInside();
    }
    char line0[kBannerLineSize] = {};
    char line1[kBannerLineSize] = {};
    FormatStoredRunBanner(1, line0, line1);
    if (memchr(line0, 0, sizeof line0) == nullptr || memchr(line1, 0, sizeof line1) == nullptr) Fail("banner line unterminated");
    DrawPositionBar(static_cast<int16_t>(c.steps * 7 - 300), 8, c.blockCode & 3, 1);
    return 0;
}
