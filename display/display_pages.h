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

struct DisplayPage;

// Number of channel slots the chart labels cover.
extern int gChartSlotCount;
// Empties custom pages 0 and 1 (every slot empty and shown, automatic
// screens, the page flag set) into pages[0] and pages[1].
void ResetCustomDisplayPages(DisplayPage pages[2]);
// Rebuilds the chart channel order and empties the plotted-channel list.
void ResetChartLabelOrder();
