#include "display/display_refresh.h"

// 1 while the chart pages show the stored run (PAGe REPLay, the record
// keys), 0 on the live traces.
uint8_t gReplayView = 0;
uint8_t gReviewHeldSweep = 0;
uint8_t gReviewLiveRestart = 0;
