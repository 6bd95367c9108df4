// The raw levels of each channel's thresholds S1 and S2 against its
// displayed range, and the screen rows of their lines on the trace.
#pragma once
#include <cstdint>

// 0xFFFF: no line drawn for that threshold.
extern uint16_t gThresholdRows[245][2];

// Recomputes both thresholds of a channel from the setup and its scale; a
// threshold on or outside the range takes no part (0xFFFF).
void UpdateChannelThresholdMarks(int channel);

// 1 only in a customer edition's panel mode, which validation keeps off.
extern uint8_t gTraceAnnotationFlag;
void UpdateAnnotationFlag();

// The full redraw of the trace view's grid columns after a redraw request,
// over the show bitmap: with the template band while the template is shown
// (not over a live trace, which takes the stored run's grid phases instead),
// and with the dotted threshold lines of the cursor channel in XY display.
void DrawChannelTraces();
