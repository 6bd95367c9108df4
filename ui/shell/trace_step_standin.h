// PLACEHOLDER until the F(t) page exists: its timer's trace step, run on
// the user-interface thread every 30 ms whatever page is shown. Its first
// tick returns to the live trace as the page does when it opens (memory
// view off, RestartDisplay, ApplyDisplayTimeBase); every tick then runs the
// page's trace step: the scrolling trace, then the sweep capture.
#pragma once
#include <cstdint>

constexpr uint32_t kTraceStepPeriodMs = 30;

// An id of its own: the F(t) page's id is stopped with that page, while
// this step runs on every page until the page exists.
constexpr uint32_t kTimerTraceStepStandIn = 40;

void StartTraceStepStandIn();
// One tick of the timer, for tests.
void RunTraceStepStandIn();
