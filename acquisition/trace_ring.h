// The live trace ring: one row per display column, filled by the per-frame
// chain, with each channel's smallest and largest value between two rows
// kept so that no peak between two columns is lost.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr int kTraceRingRows = 1000;
constexpr int kTraceRowWords = 245;
constexpr int kTracePeakChannels = 204;  // analog and special channels
constexpr int kTraceLogicWord = 244;
// Rows the run time base catches up at most in one frame.
constexpr int kTraceCatchUpRows = 11;

using TraceRow = uint16_t[kTraceRowWords];

extern TraceRow gTraceRing[kTraceRingRows];
// The kept copy of the last sweep.
extern TraceRow gTraceRingCopy[kTraceRingRows];

// Rows per screen (gTraceLength, of the display pages) is always 1,000.
// The row written next; readers draw the rows below it.
extern SharedWord<uint16_t> gTraceRingWriteIndex;
// The write index and a running count of the rows stored, published
// together after each row (release): a reader that takes them with acquire
// reads only rows below that index, all of them whole, and counts the rows
// it missed even when they lapped the ring.
extern std::atomic<uint64_t> gTraceRingPublished;
struct TraceRingPosition {
    uint16_t writeIndex;
    uint32_t rowsStored;
};
TraceRingPosition LoadTraceRingPosition();
// Moves the write index (a reset, a loader) and publishes it.
void SetTraceRingWriteIndex(uint16_t index);
extern SharedWord<uint8_t> gTraceRingWrapped;

// Column peaks: the extremes of each channel since the last stored row.
extern uint16_t gColumnMax[kTracePeakChannels];
extern uint16_t gColumnMin[kTracePeakChannels];
// 1 when the last extreme reached in the column was a new maximum.
extern uint8_t gColumnMaxLast[kTracePeakChannels];
// The logic word stored in the previous row, and the bits changed since.
extern uint16_t gColumnLogic;
extern uint16_t gColumnLogicChanges;

// The frame that feeds the ring (gRawFrame unless a view fixes another).
extern const uint16_t* gTraceSource;
extern uint8_t gTraceSourceFixed;
// Frame count at or after which the next row is stored (one frame counts
// as one millisecond).
extern double gTraceNextRowDue;
// Rows stored since the run started, and the frame count it counts from.
extern uint32_t gTraceRowCount;
extern uint32_t gTraceRowBase;
// 0 rows paced by the display time base; 1 rows stored only on request.
extern SharedWord<uint8_t> gTraceClockMode;
extern SharedWord<uint8_t> gTraceRowRequest;
// While 1 the display time base stores no row.
extern SharedWord<uint8_t> gTraceHold;
// Index into gSamplingPeriods of the display time base (time of one of the
// ten divisions of a screen).
extern SharedWord<int32_t> gDisplaySpeedIndex;
// Microseconds per trace row of a run.
extern SharedWord<float> gSamplePeriodUs;
// 1 while a run is slow enough for the trace view to follow it live, set by
// the run set-up; 1 while a chart run also runs an acquisition. Either makes
// the ring follow the display time base during a run.
extern SharedWord<uint8_t> gLiveTraceRun;
extern SharedWord<uint8_t> gChartRunAcquisition;

// Rows of the ring in use: gTraceLength, kept within the ring.
int TraceRingLength();
void TrackTracePeak(uint16_t value, uint8_t channel);
// The extreme of the column that came first; the one that came last opens
// the next column as both its minimum and maximum.
uint16_t TakeTracePeak(uint8_t channel);
void TrackTraceLogicWord(uint16_t word);
// The logic word of the row: a bit that changed at least once in the column
// is stored flipped against the previous row.
uint16_t TakeTraceLogicChanges();
void TrackTraceColumn(const uint16_t* frame);
void ResetTracePeaks(const uint16_t* frame);
void StoreTraceRow();
// Stores a row when the trace follows the live signal (no run, or a run
// that shows its trace live).
void StoreTraceRowIfLive();
void RequestTraceRow();
void ResetTraceBuffer();
void ResetTraceLength();
// The per-frame entry: decides whether a row is due and stores it.
void BufferTraceSample();
