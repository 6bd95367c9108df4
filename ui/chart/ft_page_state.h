// State of the F(t) chart page that the core reads and counts down.
#pragma once
// The plot width is the chart bands' (chart_bands.h).
#include "ui/chart/chart_bands.h"
#include <cstdint>

#include "platform/os/os_shared_word.h"

// Loaded by the page's timer, decremented every slow pass.
extern SharedWord<uint8_t> gFtRefreshCountdown;

// Set by the page's zoom-in button and toggled by its zoom button.
extern uint8_t gFtZoomView;
// Set while the page's review slider is in use.
extern uint8_t gFtReviewSlider;
// Width in pixels of the page's plot area. Until the page sets it from its
// plot element it is the stand-in plot's full width.

// Cleared by the status bar's and the home page's record and view keys.
extern uint8_t gFtViewMode;
// One flag per channel of a zoom the chart pages keep; cleared when a
// recording starts.
constexpr int kChannelZoomFlags = 244;
extern uint8_t gChannelZoomSaved[kChannelZoomFlags];
// 1 while the chart page shows a stored acquisition.
extern uint8_t gChartStoredView;
