// The cursors of the trace views and the review window over a stored run.
// Cursor positions are thousandths: of the plot width from its left edge
// (T1, T2) and of the cursor channel's band from its top (the two level
// cursors). The review window is a start and a length in review units, the
// whole stored run spanning gReviewScale (1e9) of them.
#pragma once
#include <cstdint>

#include "acquisition/review_window.h"
#include "core/channel_set.h"

constexpr uint16_t kCursorPositionsDefault[4] = {100, 200, 333, 666};

// Plain state of the user-interface thread and of the main-loop steps that
// end a run or load one for review.
extern uint16_t gCursorPositions[4];  // T1, T2, level 1, level 2; 0..1000
extern uint8_t gActiveCursor;         // 0 T1, 1 T2, 2 level 1, 3 level 2
extern uint8_t gCursorMode;           // 0 time, 1 level, 2 scroll
extern uint8_t gCursorPairIndex;
extern uint8_t gSavedCursorMode;
extern uint8_t gCursorChannel;        // 0..243
extern uint8_t gLastCursorChannel;
extern uint8_t gCursorAxisSwap;       // XY display with the X channel as cursor channel
extern uint16_t gTimeCursorColumns[2];

// gRecordDuration: acquisition/review_window.h.
// Width of the trace view in columns.
extern uint16_t gTraceViewWidth;
// The drawn screen's review scroll under way, and its touch state
// (0 idle, 1 scrolling, 2 dragging a cursor, 3 repeated scroll).
extern uint8_t gReviewScrollInProgress;
extern uint8_t gCursorDragState;

// Applies the window written into gReviewWindowStart / gReviewWindowLength:
// cut to the record, clamped to the scale, then shown. A position above 0
// (review units) puts the active time cursor on it when it falls inside
// the window; a window below one unit places no cursor.
void SetReviewWindow(int32_t position);
// The window becomes the whole record.
void ResetReviewWindow();
// The chart page's whole-record action.
void ShowWholeRecord();
// The next channel of set, from gLastCursorChannel towards gCursorChannel's
// side, up to maxChannel (204 or 244); channel 0 when the set holds no
// channel below 204 or none is found in 100 steps. It becomes the cursor
// and active channel; the result is its label (a static buffer).
const char* SelectNextCursorChannel(int maxChannel, ChannelSet set);
