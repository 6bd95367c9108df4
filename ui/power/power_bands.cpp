/*
 * Answers each band request with 0 and gPlotHeight, ignoring the rank.
 */
#include "ui/power/power_bands.h"

#include "acquisition/trace_column.h"

TraceBand GetRankBand(int) { return {0, gPlotHeight}; }
