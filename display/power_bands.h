// The band of a drawn channel on the pages other than the chart pages.
#pragma once

#include <cstdint>

#include "display/chart_bands.h"
#include "platform/os/os_shared_word.h"

constexpr int32_t kEpaLiveViewPageId = 13;

// Actual width and height of the live view's scope, measured by the page on
// the user-interface thread and read by the trace layout.
extern SharedWord<float> gEpaScopeWidth;
extern SharedWord<float> gEpaScopeHeight;

// The live view's scope: every trace has its whole height.
TraceBand GetEpaTraceBand(int rank);
// Page 13 hands out the scope's band. No other page outside the chart pages
// has a trace view of its own: they give every rank the whole analog area.
TraceBand GetRankBand(int rank);
