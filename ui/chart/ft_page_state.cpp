/*
 * Defines the shared state of the chart page, all zero at start.
 */
#include "ui/chart/ft_page_state.h"

SharedWord<uint8_t> gFtRefreshCountdown = 0;
uint8_t gFtZoomView = 0;
uint8_t gFtReviewSlider = 0;
uint8_t gFtViewMode = 0;
uint8_t gChannelZoomSaved[kChannelZoomFlags] = {};
uint8_t gChartStoredView = 0;
