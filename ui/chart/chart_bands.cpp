/*
 * Converts the centre and height Page_Ft gives for a channel into whole rows, each rounded
 * separately.
 */
#include "ui/chart/chart_bands.h"

#include <cmath>

#include "ui/chart/ft/page_ft.h"

TraceBand GetChannelBand(int channel) {
    float height = 0.0f;
    float centre = 0.0f;
    Page_Ft::GetTraceZone(channel, &height, &centre);
    const float top = centre - height / 2.0f;
    return {static_cast<int>(std::lround(top)), static_cast<int>(std::lround(height))};
}
