#include "display/display_refresh.h"

// The replay view's keys are not built yet, so it is never selected.
uint8_t gReplayView = 0;
uint8_t gReviewHeldSweep = 0;
uint8_t gReviewLiveRestart = 0;
