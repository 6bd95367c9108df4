// The display page table and the trace view state the runtime sets up.
#pragma once
#include <cstdint>

// Length of the displayed trace in points.
extern uint32_t gTraceLength;
// Points at the trace layout field of the setup.
extern uint8_t* gCurrentTraceLayout;
// The review window over a stored run, in review units.
extern double gReviewScale;
extern double gReviewWindowStart;
extern double gReviewWindowLength;

void InitDisplayPages();
