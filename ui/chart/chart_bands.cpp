#include "ui/chart/chart_bands.h"

#include "acquisition/trace_column.h"
#include "core/setup_record.h"

float gFtPlotWidth = 1024.0f;

TraceBand GetChannelBand(int channel) {
    const int bands = gSetup.ChartLayout.BandCount > 0 ? gSetup.ChartLayout.BandCount : 1;
    int band = channel >= 0 && channel < kChannelSlots ? gSetup.ChartLayout.Band[channel] : 1;
    if (band < 1 || band > bands) band = 1;
    const int height = gPlotHeight / bands;
    return {(band - 1) * height, height};
}
