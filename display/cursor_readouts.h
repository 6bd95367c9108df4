// The cursor read-outs: the times of T1 and T2 from the trigger, their
// difference and its frequency, every displayed channel's value at T1 and
// T2 with the difference, the logic states at the active time cursor, the
// cursor channel's values at the level cursors, and the same as a block of
// paper labels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/channel_set.h"

constexpr int kReadoutChannels = 244;
constexpr size_t kReadoutLineSize = 128;
constexpr size_t kReadoutCellSize = 32;
constexpr size_t kReadoutLogicSize = 20;
// Entry of T2's first channel label; T1's start at 0.
constexpr int kReadoutT2FirstEntry = 245;

// Rebuilt completely by every ComputeCursorReadouts; cells of channels
// without a value read "_".
extern char gCursorT1Text[kReadoutLineSize];
extern char gCursorT2Text[kReadoutLineSize];
extern char gCursorDeltaText[kReadoutLineSize];
extern char gCursorNameTexts[kReadoutChannels][kReadoutCellSize];
extern char gCursorT1Values[kReadoutChannels][kReadoutCellSize];
extern char gCursorT2Values[kReadoutChannels][kReadoutCellSize];
extern char gCursorDiffTexts[kReadoutChannels][kReadoutCellSize];
extern char gCursorLogicText[kReadoutLogicSize];

// The trace-ring row read last (negative: before the first sample).
extern int16_t gLiveCursorColumn;
// Left by CursorTimeFromTrigger and FormatCursorTimeDelta (microseconds).
extern double gCursorTimeAtColumn;
extern double gCursorDeltaTime;
// 1: the read-outs read the stored run itself rather than the trace ring
// (the paper block sets it; the screen's read-outs clear it).
extern uint8_t gReadoutFromStore;

// Microseconds from the trigger of a column of the trace view.
double CursorTimeFromTrigger(int16_t column);
// "  1=1.000ms" style time line of cursor 0 or 1, or "C1:" and a sample
// count on the external clock, or the clock time with the absolute option.
void FormatCursorTime(char* out, size_t size, int cursor);
// The T2 - T1 time (" T=" form) and its frequency ("Fr=" ...).
void FormatCursorTimeDelta(char* deltaOut, char* frequencyOut, size_t size);
// Labels of every displayed channel at the trigger (which 0, stored runs
// only), T1 (1) or T2 (2) into the paper label table from *entryCounter,
// which advances by one a channel 0..243; *column drops by 4 before each
// label unless it is 0. The result holds the channels labelled; a point
// outside the stored or traced samples adds no label. Stored positions are
// 64-bit word positions.
ChannelSet ReadChannelValuesAtCursor(int which, int16_t* entryCounter, uint8_t* column);
// The F(t) page's refresh while the level cursors are not in use.
void ComputeCursorReadouts();
// The read-outs as paper label lines, from the stored run itself: with the
// saved state's cursors on the trace, the trigger's values (memory view),
// T1's and T2's time lines and values, the time difference and frequency,
// the cursor channel's name and level values; always the measurement
// read-out rows. Called when a paper chart stops.
void PrintCursorReadouts();
// "V1=" and the cursor channel's value at level cursor n + 1 (n 0 or 1).
void FormatCursorLevel(char* out, int n);
// " V=" and the signed span between the level cursors (DeltaY) or the time
// cursors taken on the X channel's axis (DeltaX).
void FormatCursorDeltaY(char* out);
void FormatCursorDeltaX(char* out);
