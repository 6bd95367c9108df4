#include "acquisition/trace_ring.h"

#include "acquisition/channel_programming.h"
#include "acquisition/frame_chain.h"
#include "acquisition/frame_records.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/redraw_hook.h"
#include "acquisition/review_window.h"
#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/sweep_capture.h"
#include "acquisition/template_test.h"
#include "core/setup_record.h"

TraceRow gTraceRing[kTraceRingRows] = {};
TraceRow gTraceRingCopy[kTraceRingRows] = {};

SharedWord<uint16_t> gTraceRingWriteIndex = 0;
std::atomic<uint64_t> gTraceRingPublished = 0;

namespace {

uint32_t gTraceRowsStored = 0;   // written by the tick only

void PublishTraceRing(uint16_t index) {
    gTraceRingWriteIndex = index;
    gTraceRingPublished.store(static_cast<uint64_t>(gTraceRowsStored) << 16 | index, std::memory_order_release);
}

}  // namespace

TraceRingPosition LoadTraceRingPosition() {
    const uint64_t word = gTraceRingPublished.load(std::memory_order_acquire);
    return {static_cast<uint16_t>(word & 0xFFFF), static_cast<uint32_t>(word >> 16)};
}

void SetTraceRingWriteIndex(uint16_t index) { PublishTraceRing(index); }
SharedWord<uint8_t> gTraceRingWrapped = 0;

uint16_t gColumnMax[kTracePeakChannels] = {};
uint16_t gColumnMin[kTracePeakChannels] = {};
uint8_t gColumnMaxLast[kTracePeakChannels] = {};
uint16_t gColumnLogic = 0;
uint16_t gColumnLogicChanges = 0;

const uint16_t* gTraceSource = gRawFrame;
uint8_t gTraceSourceFixed = 0;
double gTraceNextRowDue = 0;
uint32_t gTraceRowCount = 0;
uint32_t gTraceRowBase = 0;
SharedWord<uint8_t> gTraceClockMode = 0;
SharedWord<uint8_t> gTraceRowRequest = 0;
SharedWord<uint8_t> gTraceHold = 0;
SharedWord<int32_t> gDisplaySpeedIndex = 25;  // 100 ms a division
SharedWord<float> gSamplePeriodUs = 1000.0f;
SharedWord<uint8_t> gLiveTraceRun = 0;
SharedWord<uint8_t> gChartRunAcquisition = 0;

namespace {

constexpr uint8_t kAcquisitionIdle = 0;
constexpr float kFrameUs = 1000.0f;  // the time bases count one frame as 1 ms

// In analysis mode the raw codes are signed.
inline bool Above(uint16_t value, uint16_t extreme, bool isSigned) {
    if (isSigned) return static_cast<int16_t>(value) > static_cast<int16_t>(extreme);
    return value > extreme;
}

inline void TrackPeak(uint16_t value, int channel, bool isSigned) {
    if (Above(value, gColumnMax[channel], isSigned)) {
        gColumnMaxLast[channel] = 1;
        gColumnMax[channel] = value;
    } else if (Above(gColumnMin[channel], value, isSigned)) {
        gColumnMaxLast[channel] = 0;
        gColumnMin[channel] = value;
    }
}

// The extreme that came first goes into the row; the other starts the next
// column.
inline uint16_t TakePeak(int channel) {
    if (gColumnMaxLast[channel] == 1) {
        const uint16_t first = gColumnMin[channel];
        gColumnMin[channel] = gColumnMax[channel];
        return first;
    }
    const uint16_t first = gColumnMax[channel];
    gColumnMax[channel] = gColumnMin[channel];
    return first;
}

// TrackPeak and TakePeak of every channel in one pass, without branches:
// the row a frame closes takes the extreme that came first, and both of
// the next column's extremes start from the one that came last.
template <bool isSigned>
void TrackAndTakePeaksOf(const uint16_t* __restrict frame, uint16_t* __restrict row, uint16_t* __restrict maxima,
                         uint16_t* __restrict minima, uint8_t* __restrict maxLast) {
    // Unsigned codes compare as signed ones with the top bit flipped, and
    // every choice is a mask: the processor then takes many channels at a
    // time.
    constexpr uint16_t flip = isSigned ? 0 : 0x8000;
    for (int channel = 0; channel < kTracePeakChannels; ++channel) {
        const uint16_t value = frame[channel];
        const uint16_t max = maxima[channel];
        const uint16_t min = minima[channel];
        const int16_t key = static_cast<int16_t>(value ^ flip);
        const uint16_t up = static_cast<uint16_t>(-static_cast<int>(key > static_cast<int16_t>(max ^ flip)));
        const uint16_t below = static_cast<uint16_t>(-static_cast<int>(static_cast<int16_t>(min ^ flip) > key));
        const uint16_t down = static_cast<uint16_t>(below & ~up);
        const uint8_t last = static_cast<uint8_t>((maxLast[channel] & ~(up | down)) | (up & 1));
        const uint16_t lastIsMax = static_cast<uint16_t>(-static_cast<int>(last == 1));
        const uint16_t newMax = static_cast<uint16_t>((value & up) | (max & ~up));
        const uint16_t newMin = static_cast<uint16_t>((value & down) | (min & ~down));
        row[channel] = static_cast<uint16_t>((newMin & lastIsMax) | (newMax & ~lastIsMax));
        const uint16_t next = static_cast<uint16_t>((newMax & lastIsMax) | (newMin & ~lastIsMax));
        maxima[channel] = next;
        minima[channel] = next;
        maxLast[channel] = last;
    }
}

template <bool isSigned>
void TrackAndTakePeaks(const uint16_t* frame, uint16_t* row) {
    TrackAndTakePeaksOf<isSigned>(frame, row, gColumnMax, gColumnMin, gColumnMaxLast);
    TrackTraceLogicWord(frame[kTraceLogicWord]);
}

bool ReviewFeedsRing() { return gReviewLoadState == 4 || gReviewLoadState == 5; }

bool AnalysisSigned() { return gSetup.AnalysisMode == 1; }

bool TraceFollowsLiveSignal() {
    return gAcquisitionState == kAcquisitionIdle || gChartRunAcquisition == 1 || gLiveTraceRun == 1;
}

// Row period of the display time base: the screen's ten divisions over its rows.
float DisplayRowPeriodUs() {
    int index = gDisplaySpeedIndex;
    if (index < 0) index = 0;
    if (index >= kSamplingPeriodCount) index = kSamplingPeriodCount - 1;
    const float period = 10.0f * gSamplingPeriods[index] / static_cast<float>(TraceRingLength());
    return period > 0.0f ? period : kFrameUs;
}

// Rows shorter than a frame are stored together: one for each doubling of
// the period up to a frame, then one more. At 50 ms a division (500 µs rows)
// that gives two rows a frame, the 500 µs average the screen needs. No
// alternating -500/+500 µs correction is applied there: it would give a
// period of 0 on every other row, for which the doubling never ends and the
// tick hangs.
void DisplayTimeBaseStep() {
    if ((gMemoryViewOn == 1 && gSetup.AcquisitionModeOn == 1) || gTraceHold == 1) return;
    if (gTraceSourceFixed != 1) gTraceSource = gRawFrame;
    if (gTraceRowRequest == 1 && gTraceClockMode == 1) {
        gTraceRowRequest = 0;
        StoreTraceRow();
    }
    if (gTraceNextRowDue > gTraceFrameCount || gTraceClockMode == 1) {
        TrackTraceColumn(gTraceSource);
        return;
    }
    float period = DisplayRowPeriodUs();
    while (period < kFrameUs) {
        StoreTraceRow();
        period = 2.0f * period;
    }
    gTraceNextRowDue = static_cast<double>(gTraceFrameCount) + period / kFrameUs;
    StoreTraceRow();
}

// Rows are due on a fixed schedule from the start of the run, so a late
// frame is caught up, by at most kTraceCatchUpRows rows. The schedules are
// worked out in double: a float frame count is exact only up to 2^24 frames
// (4.7 hours at a frame a millisecond), after which rows would come in
// bursts and, on an instrument left on for days, at the wrong time base.
void RunTimeBaseStep() {
    if (gTraceSourceFixed != 1) gTraceSource = gRawFrame;
    if (gTraceNextRowDue > gTraceFrameCount) {
        TrackTraceColumn(gTraceSource);
        return;
    }
    if (gTraceRowCount == 0) {
        gTraceFrameCount = 0;
        gTraceRowBase = 0;
        SetTraceRingWriteIndex(0);
        gTraceHold = 0;
    }
    int stored = 0;
    do {
        gTraceRowCount = gTraceRowCount + 1;
        gTraceNextRowDue = static_cast<double>(gTraceRowCount) * gSamplePeriodUs / kFrameUs + gTraceRowBase;
        StoreTraceRow();
        ++stored;
    } while (!(gTraceNextRowDue > gTraceFrameCount) && stored < kTraceCatchUpRows);
}

}  // namespace

int TraceRingLength() {
    const uint32_t length = gTraceLength;
    return length > 0 && length <= kTraceRingRows ? static_cast<int>(length) : kTraceRingRows;
}

void TrackTracePeak(uint16_t value, uint8_t channel) {
    if (channel >= kTracePeakChannels) return;
    TrackPeak(value, channel, AnalysisSigned());
}

uint16_t TakeTracePeak(uint8_t channel) {
    if (channel >= kTracePeakChannels) return 0;
    return TakePeak(channel);
}

void TrackTraceLogicWord(uint16_t word) { gColumnLogicChanges |= static_cast<uint16_t>(gColumnLogic ^ word); }

uint16_t TakeTraceLogicChanges() {
    const uint16_t word = gColumnLogic ^ gColumnLogicChanges;
    gColumnLogic = word;
    gColumnLogicChanges = 0;
    return word;
}

void TrackTraceColumn(const uint16_t* frame) {
    const bool isSigned = AnalysisSigned();
    for (int channel = 0; channel < kTracePeakChannels; ++channel) TrackPeak(frame[channel], channel, isSigned);
    TrackTraceLogicWord(frame[kTraceLogicWord]);
}

void ResetTracePeaks(const uint16_t* frame) {
    for (int channel = 0; channel < kTracePeakChannels; ++channel) {
        gColumnMin[channel] = frame[channel];
        gColumnMax[channel] = frame[channel];
    }
    gColumnLogic = frame[kTraceLogicWord];
    gColumnLogicChanges = 0;
}

void StoreTraceRow() {
    uint16_t index = gTraceRingWriteIndex;
    if (index >= TraceRingLength()) index = 0;  // the sweep and review loaders also move it
    uint16_t* row = gTraceRing[index];
    // The review load has tracked its own column from the stored samples.
    // Each channel is tracked and taken in one go: the frame is never a
    // row of the ring.
    if (ReviewFeedsRing()) {
        for (int channel = 0; channel < kTracePeakChannels; ++channel) row[channel] = TakePeak(channel);
    } else if (AnalysisSigned()) {
        TrackAndTakePeaks<true>(gTraceSource, row);
    } else {
        TrackAndTakePeaks<false>(gTraceSource, row);
    }
    row[kTraceLogicWord] = TakeTraceLogicChanges();
    // Only a template run reads the rows' extremes: other rows are spared
    // the comparison's pass over the channels.
    if (gTemplateRepeat != 0) TemplateComparePoint(index);
    index = static_cast<uint16_t>(index + 1);
    if (index == TraceRingLength()) {
        index = 0;
        gTraceRingWrapped = 1;
    }
    ++gTraceRowsStored;
    PublishTraceRing(index);
    StepSoftwareSweepTrigger();
}

void StoreTraceRowIfLive() {
    if (TraceFollowsLiveSignal()) StoreTraceRow();
}

void RequestTraceRow() { gTraceRowRequest = 1; }

void ResetTraceBuffer() {
    SetTraceRingWriteIndex(0);
    gReviewRowsLoaded = 0;
    gTraceRowBase = 0;
    gTraceFrameCount = 0;
    gTraceNextRowDue = 0;
    gTraceRowCount = 0;
    gTraceHold = 0;
    ResetTracePeaks(gTraceSource);
    // The renderer's column history belongs to the rows just dropped.
    RequestColumnPeaksClear();
}

void ResetTraceLength() { gTraceLength = kTraceRingRows; }

void BufferTraceSample() {
    if (SweepHoldsRing()) return;
    if (TraceFollowsLiveSignal()) {
        DisplayTimeBaseStep();
    } else {
        RunTimeBaseStep();
    }
}
