// Zoom and scroll of what the trace view shows: the review window along
// the 1-2-5 ladder of the sampling periods, to the time cursors, by scroll
// steps; a channel's scale to its level cursors.
#pragma once
#include <cstdint>

// The time axis of the trace view (gTimePerColumn, gTimePerDivision) is the
// view layout's.
#include "display/trace_column.h"

// 0 one pixel, 1 one division, 2 five divisions, 3 one page.
extern uint8_t gScrollStep;

// Direction 0 one ladder step shorter, 1 one step longer, centred on the
// active time cursor.
void ZoomTimeWindow(int direction);
void ZoomTimeBaseIn();
void ZoomTimeBaseOut();
// The window between the two time cursors, at least 10 samples.
void ZoomBetweenTimeCursors();
// steps scroll steps, negative to the left; only in memory view.
void ScrollReviewWindow(int16_t steps);
// The active channel's scale to the span between the level cursors
// (ZoomXChannelToCursors: between the time cursors, for the XY page's X
// channel). Cursors on top of each other change nothing.
void ZoomChannelToCursors();
void ZoomXChannelToCursors();
