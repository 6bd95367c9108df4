// What the display engine redoes after the whole setup has been replaced.
#pragma once
#include <cstdint>

#include "display/display_controls.h"
#include "display/display_pages.h"

// 1 while the replay (stored acquisition) view is selected.
extern uint8_t gReplayView;
// The trace view's review state that leaving file playback puts back: no
// sweep held, the live trace restarted.
extern uint8_t gReviewHeldSweep;
extern uint8_t gReviewLiveRestart;

